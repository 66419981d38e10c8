#include "KaEntityFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbStub.h"

#include <functional>
#include <vector>

// Each problem: the report's texts, and the repair only when fixing.
TEST_F(KaEntityTest, AuditReportsAndRepairsTheCommonPart)
{
  struct Case
  {
    const char* name;
    std::function<void(KaDbEntityImpl*)> spoil;
    const wchar_t* value;
    const wchar_t* fix;
    std::function<bool(KaDbEntityImpl*)> repaired;
  };
  const Case cases[] = {
      {"colour index 300", [](KaDbEntityImpl* p) { p->m_color.setColor(0xC3000000u | 300); }, L"Color index 300",
       L"Set to ByLayer", [](KaDbEntityImpl* p) { return p->m_color.colorIndex() == 256; }},
      {"linetype scale 0", [](KaDbEntityImpl* p) { p->storeLinetypeScale(0.0); }, L"LinetypeScale - 0", L"Set to 1",
       [](KaDbEntityImpl* p) { return p->linetypeScale() == 1.0; }},
      {"linetype scale -1", [](KaDbEntityImpl* p) { p->storeLinetypeScale(-1.0); }, L"LinetypeScale - -1", L"Set to 1",
       [](KaDbEntityImpl* p) { return p->linetypeScale() == 1.0; }},
  };
  for (const Case& c : cases)
    for (bool fix : {false, true})
    {
      SCOPED_TRACE(testing::Message() << c.name << (fix ? " fixed" : " reported"));
      KaDbEntityPtr p = residentEntity();
      c.spoil(impl(p.get()));
      const KaUInt32 before = impl(p.get())->m_color.color();
      KaRecordingAudit audit;
      audit.setFixErrors(fix);
      p->audit(&audit);
      ASSERT_FALSE(audit.lines.empty());
      EXPECT_EQ(audit.lines[0].value, KaString(c.value));
      EXPECT_EQ(audit.lines[0].fix, KaString(c.fix));
      EXPECT_EQ(audit.numErrors(), 1);
      EXPECT_EQ(audit.numFixes(), fix ? 1 : 0);
      EXPECT_EQ(c.repaired(impl(p.get())), fix);
      if (!fix) // reported only: the colour is left exactly as it was
        EXPECT_EQ(impl(p.get())->m_color.color(), before);
    }
}

TEST_F(KaEntityTest, AuditLeavesAValidEntityAlone)
{
  KaDbEntityPtr p = residentEntity();
  p->setLayer(KaString(L"A"));
  p->setColorIndex(0);
  KaRecordingAudit audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_TRUE(audit.lines.empty());
  EXPECT_EQ(audit.numErrors(), 0);
}

TEST_F(KaEntityTest, AuditGivesLayerZeroForALayerIdThatIsNoLayer)
{
  KaDbEntityPtr p = residentEntity();
  impl(p.get())->m_layerId = addLayer(L"Gone")->objectId();
  impl(p.get())->setLayerId(m_pDb->getNamedObjectsDictionaryId());
  KaRecordingAudit audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(p->layer(), KaString(L"0"));
  EXPECT_EQ(audit.numFixes(), 1);
}

// One audit looks at a shared layer once, yet a layer erased since is still found by the next entity.
TEST_F(KaEntityTest, AuditRemembersSoundRecordsUntilErased)
{
  KaDbEntityPtr first = residentEntity();
  KaDbEntityPtr second = residentEntity();
  first->setLayer(KaString(L"A"));
  second->setLayer(KaString(L"A"));
  KaRecordingAudit audit;
  first->audit(&audit);
  second->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 0);

  second->layerId().openObject(KaDb::kForWrite)->erase();
  second->audit(&audit);
  ASSERT_EQ(audit.lines.size(), 1u);
  EXPECT_EQ(audit.numErrors(), 1);
}

// Entities going round several layers: each layer is looked at once, and a layer erased since is found for
// each of its entities and for no other.
TEST_F(KaEntityTest, AuditRemembersSeveralLayersEachUntilErased)
{
  const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E"}; // A is the fixture's
  for (const wchar_t* name : {L"B", L"C", L"D", L"E"})
    addLayer(name).release();
  std::vector<KaDbEntityPtr> entities;
  for (int round = 0; round < 3; ++round)
    for (const wchar_t* name : names)
    {
      entities.push_back(residentEntity());
      entities.back()->setLayer(KaString(name));
    }
  KaRecordingAudit audit;
  for (const KaDbEntityPtr& p : entities)
    p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 0);

  entities[1]->layerId().openObject(KaDb::kForWrite)->erase();
  for (const KaDbEntityPtr& p : entities)
    p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 3); // the three entities on B
  EXPECT_EQ(audit.lines.size(), 3u);
}

// A null linetype stands for the drawing's ByLayer: the audit keeps that record in the field, and one
// found once is taken for the next entity only while it stays unerased (then it is looked up again, as a
// new audit would).
TEST_F(KaEntityTest, AuditTakesTheByLayerLinetypeOnlyWhileItHolds)
{
  KaDbLinetypeTablePtr pTable = KaDbLinetypeTable::createObject();
  KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kLinetypeTable) = m_pDb->addKaDbObject(pTable.get());
  KaDbLinetypeTableRecordPtr pByLayer = KaDbLinetypeTableRecord::createObject();
  pByLayer->setName(L"ByLayer");
  pTable->add(pByLayer.get());
  pByLayer.release();
  pTable.release();
  const KaDbObjectId byLayer = m_pDb->getLinetypeByLayerId();
  ASSERT_FALSE(byLayer.isNull());
  auto byLayerEntity = [&] {
    KaDbEntityPtr p = residentEntity();
    impl(p.get())->setLinetype(KaDbObjectId());
    return p;
  };
  KaRecordingAudit audit;
  for (int i = 0; i < 2; ++i)
  {
    KaDbEntityPtr p = byLayerEntity();
    p->audit(&audit);
    EXPECT_EQ(impl(p.get())->storedLinetypeId(), byLayer);
  }
  EXPECT_EQ(audit.numErrors(), 0);

  // Standard records refuse an erase: erased as a damaged drawing may have it.
  static_cast<KaDbStub*>(byLayer)->setFlags(kStubErased, true);
  KaDbEntityPtr inSameAudit = byLayerEntity();
  inSameAudit->audit(&audit);
  KaDbEntityPtr inNewAudit = byLayerEntity();
  KaRecordingAudit fresh;
  inNewAudit->audit(&fresh);
  EXPECT_EQ(impl(inSameAudit.get())->storedLinetypeId(), impl(inNewAudit.get())->storedLinetypeId());
  EXPECT_EQ(fresh.numErrors(), 1); // the erased record is reported
  EXPECT_EQ(audit.numErrors(), fresh.numErrors());
  EXPECT_EQ(audit.lines.size(), fresh.lines.size());
}
