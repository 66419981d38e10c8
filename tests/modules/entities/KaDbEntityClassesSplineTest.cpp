#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbSpline.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <functional>

// SPLINE: its forms in every version, the audit of its fields, its geometry and its R12 form.
namespace
{
class SplineClass : public KaEntityClassTest
{
protected:
  // The model space of a drawing with its standard tables.
  KaDbObjectId modelSpace()
  {
    kadbCreateStandardTables(m_pDb.get());
    if (!m_pDb->getModelSpaceId().isNull())
      return m_pDb->getModelSpaceId();
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
    pSpace->setName(KaString(L"*Model_Space"));
    return pTable->add(pSpace.get());
  }
};

// A rational cubic with the fit data it came from.
KaDbSplinePtr rationalWithFitData()
{
  KaDbSplinePtr p = KaDbSpline::createObject();
  EXPECT_EQ(p->setNurbsData(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 1, 0}, {4, 0, 0}},
                            {1, 0.5, 2, 1, 1}),
            eOk);
  EXPECT_EQ(p->setFitData({{0, 0, 0}, {2, 0.5, 0}, {4, 0, 0}}, {1, 1, 0}, {1, -1, 0}, 1e-4), eOk);
  p->setTolerances(1e-9, 1e-8);
  return p;
}

KaDbSplinePtr fitOnly()
{
  KaDbSplinePtr p = KaDbSpline::createObject();
  EXPECT_EQ(p->setFitData({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {3, -1, 1}}, KaGeVector3d(), KaGeVector3d()), eOk);
  return p;
}

bool sameControl(const KaDbSpline* a, const KaDbSpline* b)
{
  return a->degree() == b->degree() && a->knots() == b->knots() && a->controlPoints().size() == b->controlPoints().size() &&
         std::equal(a->controlPoints().begin(), a->controlPoints().end(), b->controlPoints().begin(),
                    [](const KaGePoint3d& x, const KaGePoint3d& y) { return kaNear(x, y, 0.0); }) &&
         a->weights() == b->weights() && (a->flags() & 7) == (b->flags() & 7) && kaNear(a->normal(), b->normal()) &&
         a->knotTolerance() == b->knotTolerance() && a->controlPointTolerance() == b->controlPointTolerance();
}

bool sameFit(const KaDbSpline* a, const KaDbSpline* b)
{
  return a->fitPoints().size() == b->fitPoints().size() &&
         std::equal(a->fitPoints().begin(), a->fitPoints().end(), b->fitPoints().begin(),
                    [](const KaGePoint3d& x, const KaGePoint3d& y) { return kaNear(x, y, 0.0); }) &&
         kaNear(a->startFitTangent(), b->startFitTangent()) && kaNear(a->endFitTangent(), b->endFitTangent()) &&
         a->fitTolerance() == b->fitTolerance();
}

TEST_F(SplineClass, RoundTripInEveryVersionAndBothForms)
{
  const std::pair<const char*, std::function<KaDbSplinePtr()>> rows[] = {{"rational with fit data", rationalWithFitData},
                                                                         {"fit points only", fitOnly}};
  for (const auto& [name, make] : rows)
    for (KaDb::DwgVersion version : {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                     KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(version));
      KaDbSplinePtr pSource = make();
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      pSource->dxfOutFields(&dxf);
      KaDbSplinePtr pDxf = KaDbSpline::createObject();
      ASSERT_EQ(pDxf->dxfInFields(&dxf), eOk);
      EXPECT_TRUE(dxf.atEOF());
      EXPECT_TRUE(sameControl(pSource.get(), pDxf.get()) && sameFit(pSource.get(), pDxf.get()));
      EXPECT_EQ(pDxf->flags(), pSource->flags());
      for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
      {
        KaMemoryDwgFiler dwg;
        dwg.setVersion(version);
        dwg.setFilerType(type);
        pSource->dwgOutFields(&dwg);
        KaDbSplinePtr pDwg = KaDbSpline::createObject();
        dwg.rewind();
        ASSERT_EQ(pDwg->dwgInFields(&dwg), eOk);
        EXPECT_EQ(dwg.tell(), dwg.bytes().size());
        // Files hold the control points where there are any (the fit data is named as left out), copies both.
        const bool control = !pSource->controlPoints().empty();
        EXPECT_TRUE(sameControl(pSource.get(), pDwg.get()) || !control);
        EXPECT_EQ(sameFit(pSource.get(), pDwg.get()), type == KaDb::kCopyFiler || !control) << type;
      }
    }
}

// The groups of a file, in their order: counts, tolerances, knots, weights, points.
TEST_F(SplineClass, ReadsTheGroupsOfAFile)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbSpline"));
  dxf.wrVector3d(210, KaGeVector3d(0, 0, 1), -1);
  dxf.wrInt16(70, 12);
  dxf.wrInt32(71, 2);
  dxf.wrInt32(72, 6);
  dxf.wrInt32(73, 3);
  dxf.wrInt32(74, 0);
  dxf.wrDouble(42, 1e-10, -1);
  dxf.wrDouble(43, 1e-10, -1);
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    dxf.wrDouble(40, k, -1);
  for (double w : {1.0, 0.5, 1.0})
    dxf.wrDouble(41, w, -1);
  for (const KaGePoint3d& p : {KaGePoint3d(0, 0, 0), KaGePoint3d(1, 2, 0), KaGePoint3d(2, 0, 0)})
    dxf.wrPoint3d(10, p, -1);
  KaDbSplinePtr p = KaDbSpline::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->degree(), 2);
  EXPECT_EQ(p->flags(), 12);
  EXPECT_EQ(p->knots().size(), 6u);
  EXPECT_EQ(p->weights(), (std::vector<double>{1.0, 0.5, 1.0}));
  // The rational quadratic (weights 1, 1/2, 1) at its middle: (1, 2/3).
  EXPECT_TRUE(kaNear(p->curve().evalPoint(0.5), {1.0, 2.0 / 3.0, 0.0}));
}

TEST_F(SplineClass, AuditFindsAndRepairs)
{
  KaDbSplinePtr p = rationalWithFitData();
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  // A weight short, and a knot tolerance that is no number.
  for (auto it = dxf.groups.begin(); it != dxf.groups.end(); ++it)
    if (it->code == 41)
    {
      dxf.groups.erase(it);
      break;
    }
  for (auto& g : dxf.groups)
    if (g.code == 42)
      g.real = std::nan("");
  KaDbSplinePtr pRead = KaDbSpline::createObject();
  ASSERT_EQ(pRead->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(pRead.get());
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pRead->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 2);
  EXPECT_EQ(audit.numFixes(), 2);
  EXPECT_TRUE(pRead->weights().empty());
  EXPECT_EQ(pRead->flags() & KaDbSpline::kRational, 0);
  EXPECT_EQ(pRead->knotTolerance(), 1e-10);
  // A curve with too few knots is named and kept as it is.
  KaDbSplinePtr pBad = KaDbSpline::createObject();
  EXPECT_EQ(pBad->setNurbsData(2, {0, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), eInvalidInput);
  KaDbAuditInfo none;
  pBad->audit(&none);
  EXPECT_EQ(none.numErrors(), 1); // no control points, no fit points
}

TEST_F(SplineClass, ExtentsAndTransform)
{
  // The quadratic Bezier through (0,0), (1,2), (2,0) peaks at y = 1.
  KaDbSplinePtr p = KaDbSpline::createObject();
  ASSERT_EQ(p->setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}), eOk);
  EXPECT_TRUE(p->flags() & KaDbSpline::kPlanar);
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, 0, 0}, 1e-6) && kaNear(box.maxPoint(), {2, 1, 0}, 1e-6));
  // Turned a quarter about z and moved by (10, 0, 5): the peak at (9, 1, 5).
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::translation({10, 0, 5}) * KaGeMatrix3d::rotation(std::numbers::pi / 2, {0, 0, 1})),
            eOk);
  EXPECT_TRUE(kaNear(p->curve().evalPoint(0.5), {9, 1, 5}));
  EXPECT_TRUE(kaNear(p->normal(), {0, 0, 1}));
  // A singular matrix is refused.
  EXPECT_EQ(p->transformBy(KaGeMatrix3d::scaling(0.0)), eInvalidInput);
}

// Saved to R12: a POLYLINE whose vertices lie on the spline, 2D for a planar one, 3D otherwise.
TEST_F(SplineClass, R12FormIsAPolylineOnTheCurve)
{
  const std::pair<KaDbSplinePtr, bool> rows[] = {{rationalWithFitData(), true}, {fitOnly(), false}};
  for (const auto& [pSpline, planar] : rows)
  {
    KaDbObjectPtr pSpace = modelSpace().openObject(KaDb::kForWrite);
    KaDbBlockTableRecord::cast(pSpace.get())->appendKaDbEntity(pSpline.get());
    KaDbObjectId replacement;
    bool exchange = true;
    EXPECT_TRUE(pSpline->decomposeForSave(KaDb::kDHL_R12, replacement, exchange).isNull());
    EXPECT_EQ(std::wstring(pSpline->saveAsClass(pSpline->isA())->dxfName().c_str()), L"POLYLINE");
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_R12);
    pSpline->dxfOutFields_R12(&dxf);
    const KaGeNurbCurve3d curve = pSpline->curve();
    int vertices = 0;
    int flags = -1;
    bool inHead = true;
    for (const auto& g : dxf.groups)
    {
      if (g.code == 0)
        inHead = false;
      if (g.code == 70 && inHead)
        flags = static_cast<int>(g.integer);
      if (g.code != 10 || inHead)
        continue;
      ++vertices;
      // Every vertex is a point of the curve: near some sample of it.
      double best = HUGE_VAL;
      for (const KaGePoint3d& q : curve.sample(1e-6))
        best = std::min(best, q.distanceTo(g.point));
      EXPECT_LT(best, 1e-3);
    }
    EXPECT_GT(vertices, 10);
    EXPECT_EQ((flags & 8) != 0, !planar);
    // The sequence ends: its last entity is a SEQEND.
    KaString last;
    for (const auto& g : dxf.groups)
      if (g.code == 0)
        last = g.text;
    EXPECT_TRUE(last == KaString(L"SEQEND"));
    // R9 has no 3D polylines: the form lies on the world XY plane.
    KaMemoryDxfFiler r9;
    r9.setVersion(KaDb::kDHL_R9);
    pSpline->dxfOutFields_R12(&r9);
    inHead = true;
    for (const auto& g : r9.groups)
    {
      inHead = inHead && g.code != 0;
      EXPECT_FALSE(g.code == 70 && inHead && (g.integer & 8));
      EXPECT_FALSE(g.code == 210);
      EXPECT_FALSE(g.code == 10 && !inHead && g.point.z != 0.0);
    }
  }
}
} // namespace
