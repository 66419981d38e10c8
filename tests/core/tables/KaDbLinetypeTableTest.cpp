/*
 * Checks the linetype table, where ByBlock and ByLayer sit in two slots apart from the indexed
 * named records. The fixture puts an empty table into the database before each test; standard()
 * fills it and leaves the ids that later assertions compare with. Damage is done partly through
 * the Impl classes, behind the public calls, and an audit must then report it and, when fixing,
 * repair it. Further tests take the table and its records through DWG and DXF, where the slots or
 * the upright flags are stored differently by version.
 */
#include "KaTablesFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableImpl.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbLinetypeTableRecordImpl.h"
#include "KaDbDictionary.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaError_DuplicateRecordName.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaDbRegAppTableRecord.h"

#include <functional>
#include <utility>
#include <vector>

namespace
{
// An audit that keeps its lines, set to fix or only to check.
class Audit : public KaJoinedAudit
{
public:
  explicit Audit(bool fix) { setFixErrors(fix); }
};

class LinetypeTable : public KaTablesTest
{
protected:
  // The new table's id is written over the database's own linetype table entry, so a test begins
  // with both slots null and no Continuous record. The walk and audit tests count on that empty
  // start.
  void SetUp() override
  {
    KaTablesTest::SetUp();
    KaDbLinetypeTablePtr pTable = KaDbLinetypeTable::createObject();
    KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kLinetypeTable) = m_pDb->addKaDbObject(pTable.get());
  }
  KaDbLinetypeTablePtr table(KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbLinetypeTable::cast(m_pDb->getLinetypeTableId().openObject(mode).get());
  }
  // The table chooses the place by name: ByBlock and ByLayer go to their slots, the other names
  // used here to the index.
  KaDbObjectId add(const wchar_t* name)
  {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
    p->setName(name);
    return table(KaDb::kForWrite)->add(p.get());
  }
  // The standard three and one more, as a drawing holds them.
  void standard()
  {
    // The order of these calls matters: Continuous lands at index 0 and Dashed at index 1, and
    // forward walks are compared with this same sequence.
    m_byBlock = add(L"ByBlock");
    m_byLayer = add(L"ByLayer");
    m_continuous = add(L"Continuous");
    m_dashed = add(L"Dashed");
  }
  // Lists names in the iterator's order, with a marker where a slot's id is null. Direction and
  // skipping are arguments of each step as well as of newIterator, so both must be passed on
  // alike.
  std::vector<KaString> walk(bool forward, bool skipErased = true)
  {
    std::vector<KaString> names;
    KaDbLinetypeTablePtr p = table();
    for (KaDbSymbolTableIteratorPtr it = p->newIterator(forward, skipErased); !it->done(); it->step(forward, skipErased))
    {
      // With true, erased records open too; walks that yield them still need their names.
      KaDbSymbolTableRecordPtr r = it->getRecord(KaDb::kForRead, true);
      names.push_back(r.isNull() ? KaString(L"(null)") : r->getName());
    }
    return names;
  }
  static std::vector<KaString> names(std::initializer_list<const wchar_t*> list)
  {
    return std::vector<KaString>(list.begin(), list.end());
  }
  // A failure can arrive in two ways: thrown, which codeOf turns into a code, or returned by
  // erase() and kept in res. The thrown code is looked at first, because res is then still its
  // initial eOk.
  KaResult erase(const KaDbObjectId& id)
  {
    KaResult res = eOk;
    const KaResult opened = codeOf([&] { res = id.openObject(KaDb::kForWrite, true)->erase(true); });
    return opened != eOk ? opened : res;
  }

  // Null until standard() runs, so a test that skips it has to ask the table for ids instead.
  KaDbObjectId m_byBlock, m_byLayer, m_continuous, m_dashed;
};
} // namespace

// Names are matched without regard to case, and the database's getters must agree with the
// table's, both at the start and after a slot has changed hands.
TEST_F(LinetypeTable, ReservedRecordsLiveInTheirSlots)
{
  standard();
  KaDbLinetypeTablePtr p = table();
  EXPECT_EQ(p->getLinetypeByBlockId(), m_byBlock);
  EXPECT_EQ(p->getLinetypeByLayerId(), m_byLayer);
  EXPECT_EQ(m_pDb->getLinetypeByBlockId(), m_byBlock);
  EXPECT_EQ(m_pDb->getLinetypeByLayerId(), m_byLayer);
  EXPECT_EQ(m_pDb->getLinetypeContinuousId(), m_continuous);
  EXPECT_EQ(p->getAt(L"bylayer"), m_byLayer);
  EXPECT_EQ(p->getAt(L"BYBLOCK", KaDb::kForRead)->objectId(), m_byBlock);
  EXPECT_EQ(p->getAt(L"dashed"), m_dashed);
  EXPECT_TRUE(p->has(L"ByLayer"));
  EXPECT_TRUE(p->has(m_byBlock));
  EXPECT_FALSE(p->has(KaDbObjectId()));
  // Outside the index: the base's positions are the named records only.
  const auto* pImpl = KaDbLinetypeTableImpl::getImpl(p.get());
  // Four records were added and two of them went to slots, which leaves 4 - 2 = 2 in the base's
  // list.
  EXPECT_EQ(pImpl->size(), 2u);
  EXPECT_EQ(pImpl->getIndexById(m_byLayer), KaDbLinetypeTableImpl::kByLayerIndex);
  // A null id answers with the ByLayer index although that slot holds a real id here. The index
  // alone therefore doesn't show that an id belongs to the table; has() does.
  EXPECT_EQ(pImpl->getIndexById(KaDbObjectId()), KaDbLinetypeTableImpl::kByLayerIndex);
  EXPECT_EQ(pImpl->getByIndex(KaDbLinetypeTableImpl::kByBlockIndex), m_byBlock);
  EXPECT_EQ(pImpl->getIndexByName(KaString(L"BYBLOCK")), KaDbLinetypeTableImpl::kByBlockIndex);
  EXPECT_EQ(pImpl->getNameByIndex(KaDbLinetypeTableImpl::kByLayerIndex), KaString(L"ByLayer"));
  // Slots take no position in the list, so Dashed, added fourth, is at 1 after Continuous at 0.
  EXPECT_EQ(pImpl->getIndexById(m_dashed), 1);
  p.release();

  // A second live ByBlock is refused with the holder's id; an erased one gives its slot up.
  KaDbLinetypeTableRecordPtr second = KaDbLinetypeTableRecord::createObject();
  // Spelt in capitals, so the refusal also shows that the duplicate check ignores case.
  second->setName(L"BYBLOCK");
  try
  {
    table(KaDb::kForWrite)->add(second.get());
    ADD_FAILURE() << "a second ByBlock was taken";
  }
  catch (const KaError_DuplicateRecordName& e)
  {
    EXPECT_EQ(e.existingRecordId(), m_byBlock);
  }
  // The reserved records refuse erasing; an erased one comes from elsewhere (here: put in the slot).
  EXPECT_EQ(erase(m_byBlock), eCannotBeErasedByCaller);
  // This record gets the table as its owner without passing through the table's add(). No slot
  // holds it yet, so it can be erased like an ordinary record before its id is put in place.
  KaDbLinetypeTableRecordPtr old = KaDbLinetypeTableRecord::createObject();
  old->setName(L"ByBlock");
  const KaDbObjectId oldId = m_pDb->addKaDbObject(old.get(), m_pDb->getLinetypeTableId());
  old.release();
  EXPECT_EQ(erase(oldId), eOk);
  // The slot now names an erased record, and the first ByBlock, though still live, is no longer
  // reached through it.
  KaDbLinetypeTableImpl::getImpl(table(KaDb::kForWrite).get())->m_byBlockId = oldId;
  EXPECT_EQ(walk(true), names({L"ByBlock", L"ByLayer", L"Continuous", L"Dashed"})); // erased slots still walk
  // The very record refused above is taken now. Only the state of the slot's holder has changed,
  // not the name.
  const KaDbObjectId taken = table(KaDb::kForWrite)->add(second.get());
  EXPECT_EQ(table()->getLinetypeByBlockId(), taken);
  EXPECT_EQ(m_pDb->getLinetypeByBlockId(), taken);
  // Other kinds of record are refused before anything changes.
  KaDbRegAppTableRecordPtr app = KaDbRegAppTableRecord::createObject();
  // The name belongs to a slot that is already filled, so the expected code also shows that the
  // class is checked ahead of the duplicate name.
  app->setName(L"ByLayer");
  EXPECT_EQ(codeOf([&] { table(KaDb::kForWrite)->add(app.get()); }), eNotThatKindOfClass);
}

TEST_F(LinetypeTable, WalksSlotsThenNamedRecords)
{
  EXPECT_EQ(walk(true), names({L"(null)", L"(null)"})); // null slots are yielded too
  EXPECT_EQ(walk(false), names({L"(null)", L"(null)"}));
  standard();
  EXPECT_EQ(walk(true), names({L"ByBlock", L"ByLayer", L"Continuous", L"Dashed"}));
  // Backwards is the exact mirror: the index from its end first, then ByLayer, then ByBlock.
  EXPECT_EQ(walk(false), names({L"Dashed", L"Continuous", L"ByLayer", L"ByBlock"}));
  EXPECT_EQ(erase(m_dashed), eOk);
  EXPECT_EQ(walk(true), names({L"ByBlock", L"ByLayer", L"Continuous"}));
  // Without skipping, the erased Dashed returns at its old position, so erasing doesn't take a
  // record out of the index.
  EXPECT_EQ(walk(true, false), names({L"ByBlock", L"ByLayer", L"Continuous", L"Dashed"}));
  KaDbSymbolTableIteratorPtr it = table()->newIterator();
  EXPECT_TRUE(it->seek(m_byLayer));
  EXPECT_EQ(it->getRecordId(), m_byLayer);
  EXPECT_TRUE(it->seek(m_continuous));
  // Continuous is index 0, so one step back leaves the named records and enters the slots at
  // ByLayer, the nearer of the two.
  it->step(false);
  EXPECT_EQ(it->getRecordId(), m_byLayer);
  EXPECT_FALSE(it->seek(KaDbObjectId()));
}

TEST_F(LinetypeTable, ReservedRecordsRefuseErasingAndRenaming)
{
  standard();
  const KaDbObjectId current = add(L"Current");
  // Being the header's current linetype is all that protects this record; Dashed, just as
  // ordinary, can be erased below.
  KaDbDatabaseFiling(m_pDb.get()).header().setCELTYPE(current);
  for (const KaDbObjectId& id : {m_byBlock, m_byLayer, m_continuous, current})
    EXPECT_EQ(erase(id), eCannotBeErasedByCaller);
  EXPECT_EQ(erase(m_dashed), eOk);
  // Brings Dashed back, because the rename helper opens records without asking for erased ones.
  EXPECT_EQ(m_dashed.openObject(KaDb::kForWrite, true)->erase(false), eOk);

  const auto rename = [&](const KaDbObjectId& id, const wchar_t* name) {
    return codeOf([&] { KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForWrite).get())->setName(name); });
  };
  // A change of case alone keeps the reserved name, so it is accepted; a different name is not.
  EXPECT_EQ(rename(m_byLayer, L"BYLAYER"), eOk);
  EXPECT_EQ(rename(m_byLayer, L"Other"), eInvalidInput);
  EXPECT_EQ(rename(m_continuous, L"CONTINUOUS"), eOk);
  EXPECT_EQ(rename(m_continuous, L"Solid"), eInvalidInput);
  EXPECT_EQ(rename(m_dashed, L"Dashed2"), eOk);
}

TEST_F(LinetypeTable, SlotsInDwgAndRecordsInDxf)
{
  standard();
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  table()->dwgOutFields(&dwg);
  // The copy is never added to the database. Its slots and names can only come from what the filer
  // gives back.
  KaDbLinetypeTablePtr copy = KaDbLinetypeTable::createObject();
  dwg.rewind();
  EXPECT_EQ(copy->dwgInFields(&dwg), eOk);
  // Reading must end exactly where writing did; a field read too much or too little would shift
  // everything stored after the table.
  EXPECT_EQ(dwg.tell(), dwg.bytes().size());
  EXPECT_EQ(copy->getLinetypeByBlockId(), m_byBlock);
  EXPECT_EQ(copy->getLinetypeByLayerId(), m_byLayer);
  EXPECT_EQ(copy->getAt(L"Dashed"), m_dashed);

  // A file save writes the slots first from R13 on; R12 has neither.
  KaMemoryDxfFiler r12;
  r12.setVersion(KaDb::kDHL_R12);
  // Of the four records only the two indexed ones are listed for R12, in index order.
  EXPECT_EQ(KaDbLinetypeTableImpl::getImpl(table().get())->dxfRecordIds(&r12, false),
            (std::vector<KaDbObjectId>{m_continuous, m_dashed}));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setFilerType(KaDb::kFileFiler);
  dxf.setDatabase(m_pDb.get());
  table()->dxfOut(&dxf);
  std::vector<KaString> written;
  // Group 0 opens a record and the first group 2 after it is its name. The table's own name is
  // also LTYPE, but under group 2, so testing for code 0 keeps it out. The inner search ends at
  // the next group 0, so a record without a name can't borrow one from its neighbour.
  for (std::size_t i = 0; i + 1 < dxf.groups.size(); ++i)
    if (dxf.groups[i].code == 0 && dxf.groups[i].text == L"LTYPE")
      for (std::size_t j = i + 1; j < dxf.groups.size() && dxf.groups[j].code != 0; ++j)
        if (dxf.groups[j].code == 2)
        {
          written.push_back(dxf.groups[j].text);
          break;
        }
  EXPECT_EQ(written, names({L"ByBlock", L"ByLayer", L"Continuous", L"Dashed"}));
  EXPECT_EQ(dxf.groups.back().text, KaString(L"ENDTAB"));
}

TEST_F(LinetypeTable, AuditReportsAndRepairsTheReservedRecords)
{
  // Null slots and no Continuous: reported, never thrown; filled when fixing.
  {
    Audit check(false);
    KaDbLinetypeTableImpl::getImpl(table().get())->audit(&check);
    EXPECT_EQ(check.lines, names({L"LineType ByBlock missing / Invalid / Created", L"LineType ByLayer missing / Invalid / Created",
                                  L"LineType Continuous missing / Invalid / Created"}));
    // The check-only pass reports the records as created yet must leave the slots null, so the
    // fixing pass finds the same three errors.
    EXPECT_TRUE(table()->getLinetypeByBlockId().isNull());
    Audit fix(true);
    KaDbLinetypeTableImpl::getImpl(table().get())->audit(&fix);
    EXPECT_EQ(fix.lines.size(), 3u);
    EXPECT_FALSE(table()->getLinetypeByBlockId().isNull());
    EXPECT_EQ(m_pDb->getLinetypeByLayerId(), table()->getLinetypeByLayerId());
    EXPECT_FALSE(table()->getAt(L"Continuous").isNull());
    Audit again(true);
    KaDbLinetypeTableImpl::getImpl(table().get())->audit(&again);
    // A repair has to satisfy the audit that made it: a further pass over the same table reports
    // nothing.
    EXPECT_TRUE(again.lines.empty());
  }
}

TEST_F(LinetypeTable, AuditMovesAWrongRecordOutOfItsSlot)
{
  standard();
  KaDbLinetypeTableRecordPtr wrong = KaDbLinetypeTableRecord::createObject();
  wrong->setName(L"Solid");
  // Owned by the table but absent from its index, so once the slot is corrected only the audit can
  // make this record findable by name.
  const KaDbObjectId wrongId = m_pDb->addKaDbObject(wrong.get(), m_pDb->getLinetypeTableId());
  wrong.release();
  KaDbLinetypeTableImpl::getImpl(table(KaDb::kForWrite).get())->m_byBlockId = wrongId;
  // Continuous not first either.
  KaDbLinetypeTableImpl::getImpl(table(KaDb::kForWrite).get())->makeRecordFirst(m_dashed);
  Audit fix(true);
  KaDbLinetypeTableImpl::getImpl(table().get())->audit(&fix);
  // Moving Dashed to the front turns the order Continuous 0, Dashed 1 into Dashed 0, Continuous 1,
  // which is the index 1 in the second line.
  EXPECT_EQ(fix.lines, names({L"LineType ByBlock has invalid name \"Solid\" / ByBlock / ByBlock",
                              L"LineType Continuous has invalid index 1 / Not 0 / Set to 0"}));
  KaDbLinetypeTablePtr p = table();
  EXPECT_EQ(p->getAt(L"Solid"), wrongId); // an ordinary record now
  // The test asks only for some other, non-null ByBlock, not for the one standard() made.
  EXPECT_NE(p->getLinetypeByBlockId(), wrongId);
  EXPECT_FALSE(p->getLinetypeByBlockId().isNull());
  EXPECT_EQ(m_pDb->getLinetypeByBlockId(), p->getLinetypeByBlockId());
  EXPECT_EQ(KaDbLinetypeTableImpl::getImpl(p.get())->items().front(), m_continuous);
}

TEST_F(LinetypeTable, RecordAudit)
{
  // One damage per case, each of which must give exactly one audit line and leave the record as
  // the last function demands.
  struct Case
  {
    std::function<void(KaDbLinetypeTableRecord*)> damage;
    // In the description case the literal is split after its first escape, because the letters e
    // and d are hex digits and would be read as part of it. Two control characters go and "Dashed"
    // is left.
    const wchar_t* line;
    std::function<bool(const KaDbLinetypeTableRecord*)> repaired;
  } const cases[] = {
      {[](KaDbLinetypeTableRecord* p) {
         // One dash is below the minimum of two, so the whole pattern is dropped: no dashes and a
         // length of 0, even though the dash had a length of 0.5.
         p->setNumDashes(1);
         p->setDashLengthAt(0, 0.5);
       },
       L"Dash count less than 2 / Invalid / Continuous",
       [](const KaDbLinetypeTableRecord* p) { return p->numDashes() == 0 && p->patternLength() == 0.0; }},
      {[](KaDbLinetypeTableRecord* p) {
         p->setNumDashes(2);
         p->setDashLengthAt(0, 0.5);
         // Written straight into the stored dash. 16 is the first value above the permitted 15,
         // and the repair must keep both dashes.
         KaDbLinetypeTableRecordImpl::getImpl(p)->m_pattern.dashes()[1].flags = 16;
       },
       L"Bad complex LineType element type / Not <= 15 / Set to 0",
       [](const KaDbLinetypeTableRecord* p) { return p->numDashes() == 2 && p->dashLengthAt(1) == 0.0; }},
      {[](KaDbLinetypeTableRecord* p) { p->setPatternLength(1.5); },
       L"Continuous pattern length is not zero / Not 0 / Set to 0",
       [](const KaDbLinetypeTableRecord* p) { return p->patternLength() == 0.0; }},
      {[](KaDbLinetypeTableRecord* p) { p->setComments(L"Dash\x01" L"ed\x1f"); },
       L"Description unprintable / Dashed / ",
       [](const KaDbLinetypeTableRecord* p) { return p->comments() == KaString(L"Dashed"); }},
  };
  for (const Case& c : cases)
  {
    const KaDbObjectId id = add(L"Damaged");
    c.damage(KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForWrite).get()).get());
    Audit fix(true);
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    p->audit(&fix);
    EXPECT_EQ(fix.lines, names({c.line})) << (fix.lines.empty() ? std::string() : fix.lines[0].toUtf8());
    EXPECT_TRUE(c.repaired(p.get())) << c.line;
    // Frees the name, since the next case adds another record called Damaged.
    EXPECT_EQ(p->erase(true), eOk);
  }
}

// DXF before 2013 keeps the upright flags in an xrecord; reading them back restores the flags.
TEST_F(LinetypeTable, UprightFlagsTravelInARoundTripRecord)
{
  const KaDbObjectId id = add(L"Upright");
  {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    // Three dashes with only the middle one marked, so that the stored data shows which dash each
    // value belongs to.
    p->setNumDashes(3);
    p->setTextAt(1, L"T");
    p->setShapeIsUprightAt(1, true);
  }
  const auto flagsOf = [&](int i) {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForRead).get());
    return KaDbLinetypeTableRecordImpl::getImpl(p.get())->m_pattern.dashes()[static_cast<unsigned>(i)].flags;
  };
  // Neither of these saves needs the detour: DXF from 2013 on and DWG 2010 must leave the flags as
  // they are and make no extension dictionary.
  for (auto [type, version] : {std::pair(KaDb::kDxf, KaDb::kDHL_2013), std::pair(KaDb::kDwg, KaDb::kDHL_2010)})
  {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    KaDbObjectId replacement;
    bool exchange = true;
    p->decomposeForSave(type, version, replacement, exchange);
    EXPECT_TRUE(p->extensionDictionary().isNull());
  }
  // Text accounts for 0x02 and upright for 0x08, together 0x0A.
  EXPECT_EQ(flagsOf(1), 0x0A);
  {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    KaDbObjectId replacement;
    bool exchange = true;
    p->decomposeForSave(KaDb::kDxf, KaDb::kDHL_2010, replacement, exchange);
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(p->extensionDictionary().openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pDict.isNull());
    KaDbXrecordPtr pXrec = KaDbXrecord::cast(pDict->getAt(L"ACAD_XREC_ROUNDTRIP", KaDb::kForRead).get());
    ASSERT_FALSE(pXrec.isNull());
    KaResBufPtr pChain = pXrec->rbChain();
    ASSERT_FALSE(pChain.isNull());
    EXPECT_EQ(pChain->restype(), 102);
    EXPECT_EQ(pChain->getString(), KaString(L"ACAD_ROUNDTRIP_2011_LINETYPE"));
    ASSERT_FALSE(pChain->next().isNull());
    const KaBinaryData& data = pChain->next()->getBinaryChunk();
    // Four little-endian 32-bit numbers. The last three are the flags of dashes 0, 1 and 2: 0,
    // 0x0A and 0.
    const KaUInt8 expected[] = {4, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0};
    // Must stop the test on a mismatch, because the loop below indexes the data by the expected
    // length.
    ASSERT_EQ(data.length(), sizeof expected);
    for (unsigned i = 0; i < sizeof expected; ++i)
      EXPECT_EQ(data[i], expected[i]) << i;
  }
  // The save takes the upright bit off the record itself: 0x0A - 0x08 = 0x02. Loading has to put
  // it back from the xrecord.
  EXPECT_EQ(flagsOf(1), 0x02);
  {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    // As a load finds it: not composed yet (objects added in a session count as composed).
    static_cast<KaDbStub*>(id)->setFlags(kStubComposedForLoad, false);
    p->composeForLoad(KaDb::kDxf, KaDb::kDHL_2010, nullptr);
    EXPECT_TRUE(p->extensionDictionary().isNull()); // the emptied record and dictionary are gone
  }
  EXPECT_EQ(flagsOf(1), 0x0A);
}

// The database's repair of a missing standard linetype makes the record with its comment and counts the fix.
TEST_F(LinetypeTable, MissingLinetypeMadeByTheDatabase)
{
  KaDbAuditInfo audit;
  KaDbLinetypeTablePtr pTable = table();
  // The table is handed over open for read, and the new record must still be found in it by name
  // afterwards.
  const KaDbObjectId id = KaDbDatabase::missingLineType(&audit, true, nullptr, pTable.get(), KaString(L"Continuous"),
                                                        KaString(L"Solid line"));
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 1);
  EXPECT_EQ(table()->getAt(L"Continuous"), id);
  KaDbLinetypeTableRecordPtr pMade = KaDbLinetypeTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pMade.isNull());
  EXPECT_EQ(pMade->comments(), KaString(L"Solid line"));
  // No table: refused before anything is counted.
  EXPECT_EQ(codeOf([&] { KaDbDatabase::missingLineType(&audit, true, nullptr, nullptr, KaString(L"x"), KaString()); }),
            eNullObjectPointer);
  // Still the one error from the first call, so the refused call added nothing.
  EXPECT_EQ(audit.numErrors(), 1);
}
