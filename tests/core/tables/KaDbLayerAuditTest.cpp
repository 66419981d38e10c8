/*
 * Puts wrong values into layers and layer tables, audits them and compares the messages, the error
 * and fix counts and the state left behind. An audit without fixing reports the same repair text
 * but changes nothing; one with fixing must leave a value that passes. The later tests turn to the
 * table's other services: which record classes it accepts, which layers are unreconciled, and
 * which are in use. The last needs its own host, whose header gives the ids from which references
 * are followed.
 */
#include "KaDbAuditInfo.h"
#include "KaDbLayerTableImpl.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbObjectNames.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbKey.h"
#include "KaDbXrecord.h"
#include "KaLayerFixture.h"

#include <vector>

namespace
{
class LayerAudit : public KaLayerTest
{
protected:
  KaDbLayerTableRecordImpl* impl() { return KaDbLayerTableRecordImpl::getImpl(m_pLayer.get()); }
  // Audits the fixture's layer and returns one line per error, its parts joined by a bar. The
  // counts are left in found and fixed, which each call overwrites, so they must be read before
  // the next audit.
  std::vector<KaString> audit(bool fix)
  {
    KaJoinedAudit info(L" | ");
    info.setFixErrors(fix);
    impl()->audit(&info);
    found = info.numErrors();
    fixed = info.numFixes();
    return info.lines;
  }
  int found = 0;
  int fixed = 0;
};
} // namespace

TEST_F(LayerAudit, Colours)
{
  struct Case
  {
    // The high byte is the colour method: 0xC0 is the 192 of the message, 0xC8 is 200 and 0xD0 is
    // 208. With 0xC3, ByACI, the low byte is the index, and 0 is out of range. A null line marks a
    // value that is accepted.
    KaUInt32 value;
    const wchar_t* line;
  } cases[] = {
      {0xC5000007, nullptr},
      {0xC2102030, nullptr},
      {0xC3000000, L"Color index 0 | Not 1..255 | Set to 7"},
      {0xC0000000, L"Color method 192 | Not ByPen, Foreground, ByColor, or ByACI | Set to ByACI"},
      {0xC8000000, L"Color method 200 | Not ByPen, Foreground, ByColor, or ByACI | Set to ByACI"},
      {0xD0000000,
       L"Color method 208 | Not ByLayer, ByBlock, ByPen, Foreground, LayerOff, LayerFrozen, None, ByColor, or ByACI | "
       L"Set to ByACI"},
  };
  for (const Case& c : cases)
  {
    // Set on the stored colour itself, past the layer's own setter, so that a wrong value gets in
    // as it could from a file.
    impl()->m_color.setColor(c.value);
    const std::vector<KaString> lines = audit(false);
    if (!c.line)
    {
      EXPECT_TRUE(lines.empty()) << std::hex << c.value;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << std::hex << c.value;
    EXPECT_EQ(lines[0], KaString(c.line));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(fixed, 0);
    EXPECT_EQ(impl()->m_color.color(), c.value); // unchanged without fixing
    // The first pass left the wrong value in place, so this one meets the same error and repairs
    // it: whatever the fault, the result is index 7 by ACI.
    audit(true);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(m_pLayer->colorIndex(), 7);
    EXPECT_EQ(impl()->m_color.colorMethod(), KaCmEntityColor::kByACI);
  }
}

TEST_F(LayerAudit, ByLayerLinetypeBecomesContinuous)
{
  // Without a ByLayer linetype there is no id to set wrongly, so the test cannot be made.
  if (kadbStandardIdOrNull(m_pDb.get(), &KaDbDatabase::getLinetypeByLayerId).isNull())
    GTEST_SKIP() << "the drawing has no linetype table of the core";
  impl()->setLinetype(m_pDb->getLinetypeByLayerId());
  const std::vector<KaString> lines = audit(true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], KaString(L"LineType Id ") + kaDbGetObjectIdName(m_pDb->getLinetypeByLayerId()) +
                          L" | Invalid | Set to default LineType \"Continuous\"");
  EXPECT_EQ(m_pLayer->linetypeObjectId(), m_pDb->getLinetypeContinuousId());
  // A second audit finds nothing, which shows that the repair itself is valid.
  EXPECT_TRUE(audit(true).empty());
}

TEST_F(LayerAudit, PlotStyleOutsideTheDictionaryIsCleared)
{
  // The placeholder is a plot style object by class, but it is added straight to the database and
  // not to the plot style dictionary, and that is what makes it invalid.
  const KaDbObjectId stray = m_pDb->addKaDbObject(KaDbPlaceHolder::createObject());
  impl()->setPlotStyleId(stray);
  const std::vector<KaString> lines = audit(true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(L"| Invalid | Set to Null"), -1);
  EXPECT_NE(impl()->storedPlotStyleId(), stray);
  EXPECT_TRUE(audit(false).empty());
}

TEST_F(LayerAudit, MaterialNamingNoObject)
{
  // The handle gives an id with no object behind it, so the id is not null and yet cannot be
  // opened.
  impl()->setMaterialId(m_pDb->getKaDbObjectId(KaDbHandle(0xFFFF0), true));
  const std::vector<KaString> lines = audit(false);
  ASSERT_EQ(lines.size(), 1u);
  const KaDbObjectId global = kadbStandardIdOrNull(m_pDb.get(), &KaDbDatabase::globalMaterialId);
  // The repair depends on the drawing: the global material if it can be used, otherwise null. The
  // expected text is chosen by the same condition.
  const bool globalGone = global.isNull() || global.isErased();
  EXPECT_NE(lines[0].find(globalGone ? L"Set to Null" : L"Set to Global"), -1) << lines[0].c_str();
  audit(true);
  EXPECT_EQ(impl()->storedMaterialId(), global);
}

TEST_F(LayerAudit, TableWithoutLayerZero)
{
  // A second table is built beside the drawing's own, as that one already has its layer 0.
  KaDbLayerTablePtr pTable = KaDbLayerTable::createObject();
  m_pDb->addKaDbObject(pTable);
  for (const wchar_t* name : {L"A", L"B"})
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    p->setName(KaString(name));
    pTable->add(p.get());
  }
  pTable->downgradeOpen();
  KaJoinedAudit info(L" | ");
  info.setFixErrors(true);
  KaDbLayerTableImpl::getImpl(pTable.get())->audit(&info);
  // A has index 0 and B index 1, so the layer 0 created by the first repair lands at index 2. That
  // is the second error, and its repair moves the record to the front.
  EXPECT_EQ(info.numErrors(), 2); // missing, then not first
  EXPECT_EQ(info.numFixes(), 2);
  ASSERT_EQ(info.lines.size(), 2u);
  EXPECT_EQ(info.lines[0], KaString(L"Layer 0 missing | Invalid | Created"));
  EXPECT_EQ(info.lines[1], KaString(L"Layer 0 has invalid index 2 | Not 0 | Set to 0"));
  EXPECT_EQ(KaDbLayerTableImpl::getImpl(pTable.get())->getIndexById(pTable->getAt(KaString(L"0"))), 0);
}

TEST_F(LayerAudit, LayerZeroSecondWithoutFixing)
{
  KaDbLayerTablePtr pTable = KaDbLayerTable::createObject();
  m_pDb->addKaDbObject(pTable);
  for (const wchar_t* name : {L"A", L"0"})
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    p->setName(KaString(name));
    pTable->add(p.get());
  }
  pTable->downgradeOpen();
  KaJoinedAudit info(L" | ");
  KaDbLayerTableImpl::getImpl(pTable.get())->audit(&info);
  ASSERT_EQ(info.lines.size(), 1u);
  // The text names the repair even when fixing is off; the fix count and the index, still 1, show
  // that nothing moved.
  EXPECT_EQ(info.lines[0], KaString(L"Layer 0 has invalid index 1 | Not 0 | Set to 0"));
  EXPECT_EQ(info.numFixes(), 0);
  EXPECT_EQ(KaDbLayerTableImpl::getImpl(pTable.get())->getIndexById(pTable->getAt(KaString(L"0"))), 1);
}

TEST_F(LayerAudit, OnlyLayerRecordsJoinTheTable)
{
  KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
  // The base record class is refused: a record must be a layer, not just any symbol table record.
  EXPECT_FALSE(KaDbLayerTableImpl::getImpl(pTable.get())->isValidRecordClass(KaDbSymbolTableRecord::desc()));
  EXPECT_TRUE(KaDbLayerTableImpl::getImpl(pTable.get())->isValidRecordClass(KaDbLayerTableRecord::desc()));
}

TEST_F(LayerAudit, UnreconciledLayers)
{
  KaDbLayerTableRecordPtr pB = addLayer(L"B");
  pB->setIsReconciled(true);
  KaDbLayerTableRecordPtr pC = addLayer(L"C");
  pC->erase();
  KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
  KaArray<KaDbObjectId> ids;
  // B is put in beforehand to show that the array is replaced and not added to. B is reconciled
  // and C erased, so neither may be in the result.
  ids.append(pB->objectId());
  EXPECT_EQ(pTable->getUnreconciledLayers(ids), eOk);
  ASSERT_EQ(ids.length(), 2); // "0" and A
  EXPECT_EQ(ids[0], m_pDb->getLayerZeroId());
  EXPECT_EQ(ids[1], m_pLayer->objectId());
  EXPECT_TRUE(pTable->hasUnreconciledLayers());
}

namespace
{
// A host whose header names the layer table and one object standing for an entity.
class HeaderHost : public KaRoundTripHost
{
public:
  // Stands in for the header when a database is filed. Reading does nothing and succeeds; writing
  // gives out the owned ids, and the search for references starts from these.
  class Key : public KaDbKey
  {
  public:
    KaResult KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl*, KaDbDwgFiler*, KaDbHeaderLoadInfo*) const override
    {
      return eOk;
    }
    void KaDbDatabase_dwgOutFields(const KaDbDatabase*, KaDbDwgFiler* pFiler) const override
    {
      for (const KaDbObjectId& id : owned)
        pFiler->wrHardOwnershipId(id);
    }
    // Filled by the test before usage is generated. An object not reachable from these ids counts
    // for nothing.
    std::vector<KaDbObjectId> owned;
  };
  KaDbKey* key() override { return &header; }
  Key header;
};

class LayerUsage : public KaCoreTest
{
};
} // namespace

TEST_F(LayerUsage, LayersNothingReferencesAreNotInUse)
{
  // Declared before the database, so it is destroyed after it.
  KaStaticRxObject<HeaderHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  KaDbLayerTablePtr pTable = KaDbLayerTable::createObject();
  const KaDbObjectId tableId = pDb->addKaDbObject(pTable);
  KaDbDatabaseFiling(pDb.get()).tableId(KaDbDatabaseFiling::kLayerTable) = tableId;
  std::vector<KaDbObjectId> ids;
  for (const wchar_t* name : {L"0", L"A", L"B"})
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    p->setName(KaString(name));
    ids.push_back(pTable->add(p.get()));
    // Cleared by hand, so a flag found set later can only come from generateUsageData.
    KaDbLayerTableRecordImpl::getImpl(p.get())->setInUse(false);
  }
  pTable->downgradeOpen();
  // An xrecord pointing at B stands for an entity on it.
  KaDbXrecordPtr pUser = KaDbXrecord::createObject();
  const KaDbObjectId userId = pDb->addKaDbObject(pUser);
  // Group 340 holds a hard pointer, here to the third layer, B. Nothing refers to A except the
  // table that owns it, and that does not count as use.
  pUser->setFromRbChain(KaResBuf::newRb(340, ids[2]).get());
  pUser.release();
  // The table and the xrecord are both named: without the second the reference to B would not be
  // met.
  host.header.owned = {tableId, userId};
  pTable->generateUsageData();
  const auto inUse = [&](const KaDbObjectId& id) {
    return KaDbLayerTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get())->isInUse();
  };
  EXPECT_FALSE(inUse(ids[0])); // the first record is left as it was
  EXPECT_FALSE(inUse(ids[1]));
  EXPECT_TRUE(inUse(ids[2]));
  pTable.release();
}
