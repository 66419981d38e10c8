#include "KaEntityFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbEntityAudit.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbStub.h"

#include <functional>
#include <limits>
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

// A material id must name a material: one naming a layer is reported and, when fixing, becomes ByLayer.
TEST_F(KaEntityTest, AuditRefusesAMaterialIdThatIsNoMaterial)
{
  for (bool fix : {false, true})
  {
    SCOPED_TRACE(fix ? "fixed" : "reported");
    KaDbEntityPtr p = residentEntity();
    impl(p.get())->setMaterialId(m_pLayer->objectId());
    KaRecordingAudit audit;
    audit.setFixErrors(fix);
    p->audit(&audit);
    ASSERT_EQ(audit.lines.size(), 1u);
    EXPECT_EQ(audit.lines[0].value.left(11), KaString(L"Material Id"));
    EXPECT_EQ(audit.lines[0].fix, KaString(L"Set to ByLayer"));
    EXPECT_EQ(impl(p.get())->storedMaterialId().isNull(), fix);
  }
}

TEST_F(KaEntityTest, CheckNormalMakesTheNormalValid)
{
  struct Case
  {
    const char* name;
    KaGeVector3d given, expected;
    const wchar_t* value; // null: no report
    const wchar_t* fix;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"unit", {0, 0, 1}, {0, 0, 1}, nullptr, nullptr},
      {"unit within tolerance", {0, 0, 1.00000001}, {0, 0, 1}, nullptr, nullptr},
      {"twice unit", {0, 0, 2}, {0, 0, 1}, L"Normal direction (0 0 2)", L"Normalized"},
      {"zero", {0, 0, 0}, {0, 0, 1}, L"Normal direction (0 0 0)", L"Set to (0 0 1)"},
      {"huge", {1e300, 0, 0}, {1, 0, 0}, L"Normal direction (1e+300 0 0)", L"Normalized"},
      {"not a number", {nan, 0, 0}, {0, 0, 1}, L"Normal direction (nan 0 0)", L"Set to (0 0 1)"},
  };
  KaDbEntityPtr p = residentEntity();
  for (const Case& c : cases)
    for (bool fix : {false, true})
    {
      SCOPED_TRACE(testing::Message() << c.name << (fix ? " fixed" : " reported"));
      KaRecordingAudit audit;
      audit.setFixErrors(fix);
      const KaGeVector3d result = kaDbCheckNormal(c.given, &audit, p->objectId());
      EXPECT_TRUE(result.isEqualTo(c.expected)) << result.x << " " << result.y << " " << result.z;
      if (!c.value)
      {
        EXPECT_TRUE(audit.lines.empty());
        continue;
      }
      ASSERT_EQ(audit.lines.size(), 1u);
      EXPECT_EQ(audit.lines[0].value, KaString(c.value));
      EXPECT_EQ(audit.lines[0].fix, KaString(c.fix));
      EXPECT_EQ(audit.numErrors(), 1);
      EXPECT_EQ(audit.numFixes(), fix ? 1 : 0);
    }
  // Without an id nothing is reported, yet the normal still comes back repaired.
  KaRecordingAudit audit;
  EXPECT_TRUE(kaDbCheckNormal({0, 0, 3}, &audit, KaDbObjectId()).isEqualTo(KaGeVector3d::kZAxis));
  EXPECT_EQ(audit.numErrors(), 0);
}

TEST_F(KaEntityTest, PlanarAuditRefusesANegativeThickness)
{
  KaDbEntityPtr p = residentEntity();
  for (bool fix : {false, true})
  {
    SCOPED_TRACE(fix ? "fixed" : "reported");
    KaGeVector3d normal(0, 0, 2);
    double thickness = -0.5;
    KaRecordingAudit audit;
    audit.setFixErrors(fix);
    kaDbAuditPlanar(&audit, p->objectId(), normal, thickness);
    ASSERT_EQ(audit.lines.size(), 2u);
    EXPECT_EQ(audit.lines[1].value, KaString(L"Invalid Thickness"));
    EXPECT_EQ(audit.lines[1].validation, KaString(L"Not >=0"));
    EXPECT_EQ(audit.lines[1].fix, KaString(L"Set to 0"));
    EXPECT_EQ(audit.numErrors(), 2);
    EXPECT_EQ(thickness, fix ? 0.0 : -0.5);
    EXPECT_EQ(normal.z, fix ? 1.0 : 2.0);
  }
}
