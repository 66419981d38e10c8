#include "KaDbArc.h"
#include "KaDbAuditInfo.h"
#include "KaDbCircle.h"
#include "KaDbEllipse.h"
#include "KaDbLine.h"
#include "KaDbObjectNames.h"
#include "KaDbRay.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDxfFiler.h"

#include <numbers>

namespace
{
class EntityGeometry : public KaEntityClassTest
{
};

class ReadNormals : public KaEntityClassDbTest
{
};

constexpr double kPi = std::numbers::pi;

// Hand-worked boxes.
TEST_F(EntityGeometry, ExtentsOfHandWorkedCases)
{
  KaGeExtents3d box;
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setStartPoint({0, 0, 0});
  pLine->setEndPoint({3, -1, 0});
  pLine->setThickness(2.0);
  ASSERT_EQ(pLine->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, -1, 0}) && kaNear(box.maxPoint(), {3, 0, 2}));

  // A quarter arc from 0 to 90 degrees of radius 2 about (1, 1): x from 1 to 3, y from 1 to 3.
  KaDbArcPtr pArc = KaDbArc::createObject();
  pArc->setCenter({1, 1, 0});
  pArc->setRadius(2.0);
  pArc->setStartAngle(0.0);
  pArc->setEndAngle(kPi / 2);
  ASSERT_EQ(pArc->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {1, 1, 0}) && kaNear(box.maxPoint(), {3, 3, 0}));
  // Across 180 degrees it reaches x = -1.
  pArc->setStartAngle(kPi / 2);
  pArc->setEndAngle(3 * kPi / 2);
  ASSERT_EQ(pArc->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {-1, -1, 0}) && kaNear(box.maxPoint(), {1, 3, 0}));

  // A circle in the plane x = 0 (normal along x) spans y and z.
  KaDbCirclePtr pCircle = KaDbCircle::createObject();
  ASSERT_EQ(pCircle->setNormal({1, 0, 0}), eOk);
  pCircle->setCenter({5, 0, 0});
  pCircle->setRadius(1.0);
  ASSERT_EQ(pCircle->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {5, -1, -1}) && kaNear(box.maxPoint(), {5, 1, 1}));

  KaDbEllipsePtr pEllipse = KaDbEllipse::createObject();
  ASSERT_EQ(pEllipse->set({0, 0, 0}, {0, 0, 1}, {4, 0, 0}, 0.5), eOk);
  ASSERT_EQ(pEllipse->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {-4, -2, 0}) && kaNear(box.maxPoint(), {4, 2, 0}));

  EXPECT_EQ(KaDbRay::createObject()->getGeomExtents(box), eInvalidExtents);
}

TEST_F(EntityGeometry, TransformByMovesScalesAndMirrors)
{
  // An arc from 0 to 90 degrees mirrored in the y axis runs from 90 to 180 degrees.
  KaDbArcPtr pArc = KaDbArc::createObject();
  pArc->setRadius(1.0);
  pArc->setEndAngle(kPi / 2);
  KaGeMatrix3d mirror;
  mirror(0, 0) = -1.0;
  ASSERT_EQ(pArc->transformBy(mirror), eOk);
  EXPECT_TRUE(kaNear(pArc->startAngle(), kPi / 2) && kaNear(pArc->endAngle(), kPi)) << pArc->startAngle();
  EXPECT_TRUE(kaNear(pArc->normal(), {0, 0, 1}));

  // Scaled by 2 about the origin and moved: radius, thickness and centre follow.
  KaDbCirclePtr pCircle = KaDbCircle::createObject();
  pCircle->setCenter({1, 0, 0});
  pCircle->setRadius(1.5);
  pCircle->setThickness(1.0);
  ASSERT_EQ(pCircle->transformBy(KaGeMatrix3d::translation({0, 0, 3}) * KaGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_TRUE(kaNear(pCircle->center(), {2, 0, 3}) && kaNear(pCircle->radius(), 3.0) && kaNear(pCircle->thickness(), 2.0));
  // Turned a quarter about the x axis: its normal lies along -y.
  ASSERT_EQ(pCircle->transformBy(KaGeMatrix3d::rotation(kPi / 2, {1, 0, 0})), eOk);
  EXPECT_TRUE(kaNear(pCircle->normal(), {0, -1, 0})) << pCircle->normal().x << " " << pCircle->normal().y;
  EXPECT_TRUE(kaNear(pCircle->center(), {2, -3, 0}));
  // Not uniformly: refused, unchanged.
  KaGeMatrix3d squash;
  squash(1, 1) = 0.5;
  EXPECT_EQ(pCircle->transformBy(squash), eInvalidInput);
  EXPECT_TRUE(kaNear(pCircle->radius(), 3.0));

  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setEndPoint({1, 0, 0});
  ASSERT_EQ(pLine->transformBy(squash * KaGeMatrix3d::rotation(kPi / 2, {0, 0, 1})), eOk);
  EXPECT_TRUE(kaNear(pLine->endPoint(), {0, 0.5, 0}));

  KaDbEllipsePtr pEllipse = KaDbEllipse::createObject();
  ASSERT_EQ(pEllipse->set({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5, 0.0, kPi / 2), eOk);
  const KaGePoint3d end = pEllipse->pointAtParam(kPi / 2);
  ASSERT_EQ(pEllipse->transformBy(mirror), eOk);
  // A mirror keeps each parameter's point the mirrored one.
  KaGePoint3d mirrored = end;
  mirrored.transformBy(mirror);
  EXPECT_TRUE(kaNear(pEllipse->pointAtParam(kPi / 2), mirrored));
}

// What the audit finds in each class's own fields, and how it repairs them.
TEST_F(EntityGeometry, AuditFindsAndRepairsOwnFields)
{
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  KaDbCirclePtr pCircle = KaDbCircle::createObject();
  // Through DXF, as a damaged file gives them: a negative radius and a zero normal.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbCircle"));
  dxf.wrDouble(40, -2.0, -1);
  dxf.wrVector3d(210, KaGeVector3d(0, 0, 0), -1);
  ASSERT_EQ(pCircle->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(pCircle);
  EXPECT_TRUE(kaNear(pCircle->normal(), {0, 0, 1})); // a zero normal reads as the Z axis
  pCircle->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 1);
  EXPECT_TRUE(kaNear(pCircle->radius(), 2.0));

  KaDbAuditInfo again;
  again.setFixErrors(true);
  pCircle->audit(&again);
  EXPECT_EQ(again.numErrors(), 0);
}

// The R12 form: no markers, the version gates of 210 (R10 on).
TEST_F(EntityGeometry, R12FormAndItsVersionGates)
{
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setEndPoint({1, 2, 3});
  ASSERT_EQ(pLine->setNormal({0, 1, 0}), eOk);
  for (KaDb::DwgVersion version : {KaDb::kDHL_R9, KaDb::kDHL_R12})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    pLine->dxfOutFields_R12(&dxf);
    std::vector<int> codes;
    for (const auto& g : dxf.groups)
      codes.push_back(g.code);
    const std::vector<int> r9 = {8, 10, 11}, r12 = {8, 10, 11, 210};
    EXPECT_EQ(codes, version == KaDb::kDHL_R9 ? r9 : r12) << version;
  }
}
} // namespace

// A normal read from a file is made valid, and the log names each one made so: none for a unit normal.
TEST_F(ReadNormals, ANormalReadIsMadeValidAndNamedInTheLog)
{
  struct Case
  {
    KaGeVector3d read, kept;
    bool logged;
  };
  const Case cases[] = {{{0, 0, 1}, {0, 0, 1}, false},
                        {{0, 0, 2}, {0, 0, 1}, true},
                        {{0, 0, 0}, {0, 0, 1}, true},
                        {{0, 3, 4}, {0, 0.6, 0.8}, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.read.x << " " << c.read.y << " " << c.read.z);
    m_host.lines.clear();
    KaDbCirclePtr pCircle = KaDbCircle::createObject();
    m_pDb->addKaDbObject(pCircle);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbCircle"));
    dxf.wrDouble(40, 2.0, -1);
    dxf.wrVector3d(210, c.read, -1);
    ASSERT_EQ(pCircle->dxfInFields(&dxf), eOk);
    EXPECT_TRUE(kaNear(pCircle->normal(), c.kept));
    // The test host knows no message texts: the line names the object and the message (777) alone.
    EXPECT_EQ(m_host.lines.size(), c.logged ? 1u : 0u);
    if (c.logged)
      EXPECT_TRUE(logged(pCircle->isA()->name() + kaDbGetObjectIdName(pCircle->objectId())));
  }
}
