#include "KaDbAuditInfo.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbHatch.h"
#include "KaDbLine.h"
#include "KaDbSolid.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaHatchPatternManager.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <numbers>

// HATCH: its forms in every version (with their gates), the audit of its fields, its geometry, its
// R12 form and the pattern manager.
namespace
{
constexpr double kPi = std::numbers::pi;

class HatchClass : public KaEntityClassTest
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

KaDbHatch::Loop square(double x0, double y0, double size, int type)
{
  KaDbHatch::Loop loop;
  loop.type = type | KaDbHatch::kPolyline;
  loop.vertices = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  loop.bulges.assign(4, 0.0);
  return loop;
}

// Every kind of loop and edge, a pattern, seeds and a gradient.
KaDbHatchPtr everything()
{
  KaDbHatchPtr p = KaDbHatch::createObject();
  KaDbHatch::Loop poly = square(0, 0, 10, KaDbHatch::kExternal);
  poly.hasBulges = true;
  poly.bulges = {0.0, 0.5, 0.0, -0.25};
  EXPECT_EQ(p->appendLoop(poly), eOk);
  KaDbHatch::Loop edges;
  edges.type = KaDbHatch::kOutermost;
  KaDbHatch::Edge line;
  line.start = {2, 2};
  line.end = {4, 2};
  KaDbHatch::Edge arc;
  arc.type = KaDbHatch::kCirArc;
  arc.center = {4, 3};
  arc.radius = 1;
  arc.startAngle = 1.5 * kPi;
  arc.endAngle = 2.5 * kPi;
  KaDbHatch::Edge ellipse;
  ellipse.type = KaDbHatch::kEllArc;
  ellipse.center = {3, 4};
  ellipse.majorAxis = {1, 0};
  ellipse.radius = 0.5;
  ellipse.startAngle = 0.0;
  ellipse.endAngle = kPi;
  ellipse.ccw = false;
  KaDbHatch::Edge spline;
  spline.type = KaDbHatch::kSpline;
  spline.degree = 2;
  spline.rational = true;
  spline.knots = {0, 0, 0, 1, 1, 1};
  spline.controlPoints = {{2, 4}, {1.5, 3}, {2, 2}};
  spline.weights = {1, 0.5, 1};
  spline.fitPoints = {{2, 4}, {2, 2}};
  spline.startTangent = {-1, 0};
  spline.endTangent = {1, 0};
  edges.edges = {line, arc, ellipse, spline};
  EXPECT_EQ(p->appendLoop(edges), eOk);
  p->setElevation(2.5);
  EXPECT_EQ(p->setNormal({0, 0, -1}), eOk);
  p->setAssociative(true);
  p->setHatchStyle(KaDbHatch::kOuter);
  EXPECT_EQ(p->setPattern(KaHatchPatternManager::kCustomDefined, L"MINE"), eOk);
  KaHatchPatternManager::Line l;
  l.angle = kPi / 4;
  l.base = {0.5, 0.25};
  l.offset = {-0.1, 0.1};
  l.dashes = {0.5, -0.25, 0.0, -0.25};
  p->setPatternLines({l});
  EXPECT_EQ(p->setPatternScale(2.0), eOk);
  p->setPatternDouble(true);
  p->setSeedPoints({{1, 1}, {5, 5}});
  p->setPixelSize(0.03125);
  return p;
}

KaDbHatchPtr gradient()
{
  KaDbHatchPtr p = KaDbHatch::createObject();
  EXPECT_EQ(p->appendLoop(square(0, 0, 4, KaDbHatch::kExternal)), eOk);
  EXPECT_EQ(p->setGradient(L"CYLINDER", {{0.0, 5, 255}, {1.0, 2, 0xFFFF00}}, 0.5, 0.25, false, 0.75), eOk);
  return p;
}

bool sameLoops(const KaDbHatch* a, const KaDbHatch* b, bool splineFit)
{
  if (a->loops().size() != b->loops().size())
    return false;
  for (std::size_t i = 0; i < a->loops().size(); ++i)
  {
    const KaDbHatch::Loop &x = a->loops()[i], &y = b->loops()[i];
    if (x.type != y.type || x.vertices.size() != y.vertices.size() || x.edges.size() != y.edges.size() ||
        x.hasBulges != y.hasBulges || x.closed != y.closed || x.sources.size() != y.sources.size())
      return false;
    for (std::size_t k = 0; k < x.vertices.size(); ++k)
      if (x.vertices[k] != y.vertices[k] || (x.hasBulges && x.bulges[k] != y.bulges[k]))
        return false;
    for (std::size_t k = 0; k < x.edges.size(); ++k)
    {
      const KaDbHatch::Edge &e = x.edges[k], &f = y.edges[k];
      if (e.type != f.type || e.start != f.start || e.end != f.end || e.center != f.center ||
          e.majorAxis != f.majorAxis || e.radius != f.radius || !kaNear(e.startAngle, f.startAngle, 1e-12) ||
          !kaNear(e.endAngle, f.endAngle, 1e-12) || e.ccw != f.ccw || e.knots != f.knots ||
          e.controlPoints != f.controlPoints || e.weights != f.weights || e.rational != f.rational)
        return false;
      if (splineFit && (e.fitPoints != f.fitPoints || e.startTangent != f.startTangent || e.endTangent != f.endTangent))
        return false;
      if (!splineFit && !f.fitPoints.empty())
        return false;
    }
  }
  return true;
}

bool samePattern(const KaDbHatch* a, const KaDbHatch* b)
{
  if (a->patternLines().size() != b->patternLines().size())
    return false;
  for (std::size_t i = 0; i < a->patternLines().size(); ++i)
  {
    const auto &x = a->patternLines()[i], &y = b->patternLines()[i];
    if (!kaNear(x.angle, y.angle, 1e-12) || x.base != y.base || x.offset != y.offset || x.dashes != y.dashes)
      return false;
  }
  return a->patternName() == b->patternName() && a->patternType() == b->patternType() &&
         kaNear(a->patternAngle(), b->patternAngle(), 1e-12) && a->patternScale() == b->patternScale() &&
         a->patternDouble() == b->patternDouble() && a->isSolidFill() == b->isSolidFill();
}

bool sameGradient(const KaDbHatch* a, const KaDbHatch* b)
{
  if (a->gradientColors().size() != b->gradientColors().size())
    return false;
  for (std::size_t i = 0; i < a->gradientColors().size(); ++i)
  {
    const auto &x = a->gradientColors()[i], &y = b->gradientColors()[i];
    if (x.value != y.value || x.colorIndex != y.colorIndex || x.rgb != y.rgb)
      return false;
  }
  return a->isGradient() == b->isGradient() && a->gradientName() == b->gradientName() &&
         a->gradientAngle() == b->gradientAngle() && a->gradientShift() == b->gradientShift() &&
         a->gradientTint() == b->gradientTint() && a->gradientOneColor() == b->gradientOneColor();
}

bool sameRest(const KaDbHatch* a, const KaDbHatch* b)
{
  return a->elevation() == b->elevation() && kaNear(a->normal(), b->normal()) && a->associative() == b->associative() &&
         a->hatchStyle() == b->hatchStyle() && a->seedPoints() == b->seedPoints() && a->pixelSize() == b->pixelSize();
}

// DXF from R14 (the first with the type) and DWG from R13; gradients from 2004, spline edges' fit data
// from 2010 (earlier files keep their control points).
TEST_F(HatchClass, RoundTripInEveryVersionAndBothForms)
{
  for (KaDb::DwgVersion version : {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                   KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    for (KaDbHatchPtr (*make)() : {&everything, &gradient})
    {
      SCOPED_TRACE(version);
      KaDbHatchPtr pSource = make();
      const bool fit = version >= KaDb::kDHL_2010;
      const bool grad = version >= KaDb::kDHL_2004 || !pSource->isGradient();
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      pSource->dxfOutFields(&dxf);
      KaDbHatchPtr pDxf = KaDbHatch::createObject();
      ASSERT_EQ(pDxf->dxfInFields(&dxf), eOk);
      EXPECT_TRUE(dxf.atEOF());
      EXPECT_TRUE(sameLoops(pSource.get(), pDxf.get(), fit));
      EXPECT_TRUE(samePattern(pSource.get(), pDxf.get()));
      EXPECT_EQ(sameGradient(pSource.get(), pDxf.get()), grad);
      EXPECT_TRUE(sameRest(pSource.get(), pDxf.get()));
      for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
      {
        KaMemoryDwgFiler dwg;
        dwg.setVersion(version);
        dwg.setFilerType(type);
        pSource->dwgOutFields(&dwg);
        KaDbHatchPtr pDwg = KaDbHatch::createObject();
        dwg.rewind();
        ASSERT_EQ(pDwg->dwgInFields(&dwg), eOk);
        EXPECT_EQ(dwg.tell(), dwg.bytes().size());
        EXPECT_TRUE(sameLoops(pSource.get(), pDwg.get(), fit));
        EXPECT_TRUE(samePattern(pSource.get(), pDwg.get()));
        EXPECT_EQ(sameGradient(pSource.get(), pDwg.get()), grad);
        // Files hold the pixel size only with derived loops.
        EXPECT_EQ(sameRest(pSource.get(), pDwg.get()), type == KaDb::kCopyFiler || pSource->pixelSize() == 0.0) << type;
      }
    }
}

// The groups as a writer of 2018 files gives them: two polyline loops with their sources, a solid fill
// with the groups of an unused gradient.
TEST_F(HatchClass, ReadsTheGroupsOfAFile)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setDatabase(m_pDb);
  dxf.wrSubclassMarker(KaString(L"AcDbHatch"));
  dxf.wrPoint3d(10, {0, 0, 1.5}, -1);
  dxf.wrVector3d(210, {0, 0, 1}, -1);
  dxf.wrString(2, KaString(L"SOLID"));
  dxf.wrInt16(70, 1);
  dxf.wrInt16(71, 1);
  dxf.wrInt32(91, 2);
  for (int loop = 0; loop < 2; ++loop)
  {
    dxf.wrInt32(92, loop ? 22 : 7);
    dxf.wrInt16(72, 0);
    dxf.wrInt16(73, 1);
    dxf.wrInt32(93, 3);
    for (int k = 0; k < 3; ++k)
      dxf.wrPoint2d(10, KaGePoint2d(k + loop, k * k), -1);
    dxf.wrInt32(97, 1);
    dxf.wrObjectId(330, KaDbObjectId::kNull);
  }
  dxf.wrInt16(75, 1);
  dxf.wrInt16(76, 1);
  dxf.wrDouble(47, 0.02, -1);
  dxf.wrInt32(98, 1);
  dxf.wrPoint2d(10, KaGePoint2d(0.5, 0.5), -1);
  dxf.wrInt32(450, 0);
  dxf.wrInt32(451, 0);
  dxf.wrDouble(460, 0.0, -1);
  dxf.wrDouble(461, 0.0, -1);
  dxf.wrInt32(452, 0);
  dxf.wrDouble(462, 0.0, -1);
  dxf.wrInt32(453, 2);
  dxf.wrDouble(463, 0.0, -1);
  dxf.wrInt16(63, 5);
  dxf.wrInt32(421, 255);
  dxf.wrDouble(463, 1.0, -1);
  dxf.wrInt16(63, 2);
  dxf.wrInt32(421, 16776960);
  dxf.wrString(470, KaString(L"LINEAR"));
  KaDbHatchPtr p = KaDbHatch::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(dxf.atEOF());
  EXPECT_EQ(p->elevation(), 1.5);
  ASSERT_EQ(p->loops().size(), 2u);
  EXPECT_EQ(p->loops()[1].type, 22);
  EXPECT_EQ(p->loops()[1].vertices.size(), 3u);
  EXPECT_EQ(p->loops()[1].sources.size(), 1u);
  EXPECT_TRUE(p->isSolidFill());
  EXPECT_EQ(p->hatchStyle(), 1);
  EXPECT_EQ(p->seedPoints().size(), 1u);
  EXPECT_FALSE(p->isGradient());
  ASSERT_EQ(p->gradientColors().size(), 2u);
  EXPECT_EQ(p->gradientColors()[1].rgb, 16776960);
  EXPECT_EQ(p->gradientName(), KaString(L"LINEAR"));
  // Written again the same, the unused gradient included; a 2000 file has none of it.
  KaMemoryDxfFiler again;
  again.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&again);
  int gradientGroups = 0;
  for (const auto& g : again.groups)
    gradientGroups += g.code >= 450 && g.code <= 470;
  EXPECT_EQ(gradientGroups, 10); // 450, 451, 460, 461, 452, 462, 453, two 463, 470
  KaMemoryDxfFiler older;
  older.setVersion(KaDb::kDHL_2000);
  p->dxfOutFields(&older);
  for (const auto& g : older.groups)
    EXPECT_FALSE(g.code >= 450 && g.code <= 470) << g.code;
}

// Counts that promise more than the groups give, an unknown edge, a DWG stream cut short: read as far as
// they go, without running past them; the audit names what is left.
TEST_F(HatchClass, DamagedInputIsReadAsFarAsItGoes)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbHatch"));
  dxf.wrString(2, KaString(L"ANSI31"));
  dxf.wrInt16(70, 0);
  dxf.wrInt32(91, 1000000);
  dxf.wrInt32(92, 0);
  dxf.wrInt32(93, 1000000);
  dxf.wrInt16(72, 9); // no such edge
  dxf.wrPoint2d(10, KaGePoint2d(1, 1), -1);
  dxf.wrInt32(97, -3);
  dxf.wrInt16(75, 0);
  dxf.wrInt16(78, 3);
  dxf.wrAngle(53, 45.0, -1);
  dxf.wrDouble(45, -0.1, -1);
  dxf.wrDouble(46, 0.1, -1);
  dxf.wrInt16(79, 100);
  dxf.wrDouble(49, 0.5, -1);
  dxf.wrInt32(98, 5);
  dxf.wrPoint2d(10, KaGePoint2d(2, 2), -1);
  KaDbHatchPtr p = KaDbHatch::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(dxf.atEOF());
  ASSERT_EQ(p->loops().size(), 1u);
  EXPECT_EQ(p->loops()[0].edges.size(), 1u);
  EXPECT_EQ(p->patternLines().size(), 1u);
  EXPECT_EQ(p->patternLines()[0].dashes.size(), 1u);
  EXPECT_EQ(p->seedPoints().size(), 1u);
  m_pDb->addKaDbObject(p.get());
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1); // the loop of the unknown edge
  EXPECT_TRUE(p->loops().empty());

  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  everything()->dwgOutFields(&dwg);
  const std::size_t whole = dwg.bytes().size();
  for (std::size_t cut : {whole / 4, whole / 2, whole - 3})
  {
    KaMemoryDwgFiler part;
    part.setVersion(KaDb::kDHL_2018);
    part.wrBytes(dwg.bytes().data(), static_cast<KaUInt32>(cut));
    part.rewind();
    KaDbHatchPtr pPart = KaDbHatch::createObject();
    KaResult res = eOk;
    try
    {
      res = pPart->dwgInFields(&part);
    }
    catch (const KaError& e)
    {
      res = e.code();
    }
    EXPECT_NE(res, eOk) << cut;
  }
}

TEST_F(HatchClass, AuditFindsAndRepairs)
{
  KaDbHatchPtr p = everything();
  KaMemoryDwgFiler dwg;
  dwg.setFilerType(KaDb::kCopyFiler);
  p->dwgOutFields(&dwg);
  m_pDb->addKaDbObject(p.get());
  // An empty loop, a bad style and a pattern scale of zero.
  KaDbHatch::Loop empty;
  empty.type = KaDbHatch::kPolyline;
  p->appendLoop(square(20, 20, 1, 0));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  for (auto& g : dxf.groups)
  {
    if (g.code == 41)
      g.real = 0.0;
    if (g.code == 75)
      g.integer = 7;
  }
  // The last loop loses its vertices: it bounds nothing.
  for (auto it = dxf.groups.rbegin(); it != dxf.groups.rend(); ++it)
    if (it->code == 93)
    {
      it->integer = 0;
      break;
    }
  std::vector<KaMemoryDxfFilerBase::Group> kept;
  bool skipping = false;
  int loopsSeen = 0;
  for (const auto& g : dxf.groups)
  {
    if (g.code == 92 && ++loopsSeen == 3)
      skipping = true;
    if (skipping && g.code == 10)
      continue;
    if (skipping && g.code == 97)
      skipping = false;
    kept.push_back(g);
  }
  dxf.groups = kept;
  KaDbHatchPtr pRead = KaDbHatch::createObject();
  ASSERT_EQ(pRead->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(pRead.get());
  ASSERT_EQ(pRead->loops().size(), 3u);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pRead->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 3);
  EXPECT_EQ(audit.numFixes(), 3);
  EXPECT_EQ(pRead->loops().size(), 2u);
  EXPECT_EQ(pRead->hatchStyle(), 0);
  EXPECT_EQ(pRead->patternScale(), 1.0);
}

TEST_F(HatchClass, ExtentsAndTransform)
{
  // A square of 2 whose right side bulges out by a half circle of radius 1: x up to 3.
  KaDbHatchPtr p = KaDbHatch::createObject();
  KaDbHatch::Loop loop = square(0, 0, 2, KaDbHatch::kExternal);
  loop.hasBulges = true;
  loop.bulges = {0.0, 1.0, 0.0, 0.0};
  ASSERT_EQ(p->appendLoop(loop), eOk);
  p->setElevation(1.0);
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, 0, 1}, 1e-5) && kaNear(box.maxPoint(), {3, 2, 1}, 1e-5));
  // Turned a quarter about z: the bulge points up.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::rotation(kPi / 2, {0, 0, 1})), eOk);
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {-2, 0, 1}, 1e-5) && kaNear(box.maxPoint(), {0, 3, 1}, 1e-5));
  // An arc edge keeps its points: a half circle about (1, 0) turned a quarter.
  KaDbHatchPtr pArc = KaDbHatch::createObject();
  KaDbHatch::Loop edges;
  KaDbHatch::Edge arc;
  arc.type = KaDbHatch::kCirArc;
  arc.center = {1, 0};
  arc.radius = 1;
  arc.startAngle = 0;
  arc.endAngle = kPi;
  KaDbHatch::Edge back;
  back.start = {0, 0};
  back.end = {2, 0};
  edges.edges = {arc, back};
  ASSERT_EQ(pArc->appendLoop(edges), eOk);
  ASSERT_EQ(pArc->transformBy(KaGeMatrix3d::scaling(2.0) * KaGeMatrix3d::rotation(kPi / 2, {0, 0, 1})), eOk);
  const KaDbHatch::Edge& moved = pArc->loops()[0].edges[0];
  EXPECT_TRUE(kaNear(moved.center.x, 0.0) && kaNear(moved.center.y, 2.0));
  EXPECT_TRUE(kaNear(moved.radius, 2.0) && kaNear(moved.startAngle, kPi / 2) && kaNear(moved.endAngle, 1.5 * kPi));
  // An elliptic edge's angles are angles from its major axis, not parameters: the sector from 0 to 45
  // degrees of the ellipse 2 by 1 ends where y = x = 2 / sqrt(5).
  KaDbHatchPtr pSector = KaDbHatch::createObject();
  KaDbHatch::Loop sector;
  KaDbHatch::Edge ray0, ell, ray1;
  ray0.start = {0, 0};
  ray0.end = {2, 0};
  ell.type = KaDbHatch::kEllArc;
  ell.majorAxis = {2, 0};
  ell.radius = 0.5;
  ell.startAngle = 0.0;
  ell.endAngle = kPi / 4;
  const double corner = 2.0 / std::sqrt(5.0);
  ray1.start = {corner, corner};
  ray1.end = {0, 0};
  sector.edges = {ray0, ell, ray1};
  ASSERT_EQ(pSector->appendLoop(sector), eOk);
  ASSERT_EQ(pSector->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.maxPoint(), {2, corner, 0}, 1e-6));
  // A mirror keeps the area: the extents of the mirrored hatch are the mirror of the extents.
  KaDbHatchPtr pMirror = everything();
  KaGeExtents3d before, after;
  ASSERT_EQ(pMirror->getGeomExtents(before), eOk);
  KaGeMatrix3d mirror;
  mirror(0, 0) = -1.0;
  ASSERT_EQ(pMirror->transformBy(mirror), eOk);
  ASSERT_EQ(pMirror->getGeomExtents(after), eOk);
  EXPECT_TRUE(kaNear(after.minPoint(), {-before.maxPoint().x, before.minPoint().y, before.minPoint().z}, 1e-6));
  EXPECT_TRUE(kaNear(after.maxPoint(), {-before.minPoint().x, before.maxPoint().y, before.maxPoint().z}, 1e-6));
  // Stretched unevenly, arcs would not stay arcs: refused.
  KaGeMatrix3d stretch;
  stretch(0, 0) = 2.0;
  EXPECT_EQ(p->transformBy(stretch), eInvalidInput);
}

// Saved to R12 the hatch hands its place to an INSERT of an anonymous block of its fill.
TEST_F(HatchClass, R12FormIsAnInsertOfItsFill)
{
  struct Row
  {
    const char* name;
    bool solid;
  };
  for (const Row row : {Row{"solid", true}, Row{"ANSI31", false}})
  {
    SCOPED_TRACE(row.name);
    // A square of 4 with a square hole of 2.
    KaDbHatchPtr p = KaDbHatch::createObject();
    ASSERT_EQ(p->appendLoop(square(0, 0, 4, KaDbHatch::kExternal)), eOk);
    ASSERT_EQ(p->appendLoop(square(1, 1, 2, 0)), eOk);
    if (!row.solid)
    {
      ASSERT_EQ(p->setPattern(KaHatchPatternManager::kPreDefined, L"ANSI31"), eOk);
      KaHatchPatternManager::Pattern ansi31;
      KaHatchPatternManager* pManager = nullptr;
      KaRxObjectPtr pObject = KaHatchPatternManager::desc()->create();
      pManager = static_cast<KaHatchPatternManager*>(pObject.get());
      ASSERT_EQ(pManager->retrievePattern(KaHatchPatternManager::kPreDefined, L"ANSI31", false, ansi31), eOk);
      p->setPatternLines(ansi31);
    }
    KaDbObjectPtr pSpace = modelSpace().openObject(KaDb::kForWrite);
    const KaDbObjectId id = KaDbBlockTableRecord::cast(pSpace.get())->appendKaDbEntity(p.get());
    KaDbObjectId replacementId;
    bool exchange = true;
    KaSmartPtr<KaDbObject> pNew = p->decomposeForSave(KaDb::kDHL_R12, replacementId, exchange);
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(pNew.get());
    ASSERT_FALSE(pInsert.isNull());
    KaDbBlockTableRecordPtr pBlock =
        KaDbBlockTableRecord::cast(pInsert->blockTableRecord().openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pBlock.isNull());
    EXPECT_TRUE(pBlock->isAnonymous());
    double area = 0.0;
    double length = 0.0;
    int count = 0;
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
      KaDbObjectPtr pEntity = it->objectId().openObject(KaDb::kForRead);
      ++count;
      if (KaDbSolidPtr pSolid = KaDbSolid::cast(pEntity.get()); !pSolid.isNull())
      {
        KaGePoint3d q[4];
        for (KaUInt16 i = 0; i < 4; ++i)
          pSolid->getPointAt(i, q[i]);
        // A trapezoid: bottom and top widths times its height over two.
        area += ((q[1].x - q[0].x) + (q[3].x - q[2].x)) * (q[2].y - q[0].y) / 2.0;
      }
      else if (KaDbLinePtr pLine = KaDbLine::cast(pEntity.get()); !pLine.isNull())
      {
        const KaGePoint3d a = pLine->startPoint(), b = pLine->endPoint();
        length += a.distanceTo(b);
        for (const KaGePoint3d& q : {a, b})
        {
          EXPECT_TRUE(q.x >= -1e-9 && q.x <= 4 + 1e-9 && q.y >= -1e-9 && q.y <= 4 + 1e-9);
          EXPECT_FALSE(q.x > 1 + 1e-9 && q.x < 3 - 1e-9 && q.y > 1 + 1e-9 && q.y < 3 - 1e-9);
        }
      }
    }
    EXPECT_GT(count, 0);
    // The insert keeps the hatch's outline to be made a hatch again, not the hatch's data in its stead.
    EXPECT_FALSE(exchange);
    KaDbHatchPtr pBack = KaDbHatch::fromR12Section(pInsert->xData(L"ACAD").get());
    ASSERT_FALSE(pBack.isNull());
    EXPECT_EQ(pBack->loops().size(), 2u);
    EXPECT_EQ(pBack->isSolidFill(), row.solid);
    if (row.solid)
      EXPECT_NEAR(area, 12.0, 1e-9);
    else
      // Lines 0.125 apart cover the area: their length times the spacing is about the area.
      EXPECT_NEAR(length * 0.125, 12.0, 0.5);
    (void)id;
  }
}

// A hatch whose own "ACAD" data leave no room for its outline is still saved, as an insert without it.
TEST_F(HatchClass, R12FormWithoutRoomForTheOutline)
{
  // An outline of 400 points, which fits the data alone, and 8000 characters of the hatch's own.
  KaDbHatchPtr p = KaDbHatch::createObject();
  KaDbHatch::Loop loop;
  loop.type = KaDbHatch::kExternal | KaDbHatch::kPolyline;
  for (int i = 0; i < 400; ++i)
    loop.vertices.emplace_back(std::cos(i * std::numbers::pi / 200), std::sin(i * std::numbers::pi / 200));
  loop.bulges.assign(loop.vertices.size(), 0.0);
  ASSERT_EQ(p->appendLoop(loop), eOk);
  EXPECT_FALSE(p->r12Section().isNull());
  KaDbObjectPtr pSpace = modelSpace().openObject(KaDb::kForWrite);
  KaDbBlockTableRecord::cast(pSpace.get())->appendKaDbEntity(p.get());
  KaResBufPtr pData = KaResBuf::newRb(1001, KaString(L"ACAD"));
  KaResBufPtr pLast = pData;
  for (int i = 0; i < 40; ++i)
  {
    KaResBufPtr pItem = KaResBuf::newRb(1000, KaString(std::wstring(200, L'x').c_str()));
    pLast->setNext(pItem.get());
    pLast = pItem;
  }
  p->setXData(pData.get());
  KaDbObjectId replacementId;
  bool exchange = true;
  KaDbBlockReferencePtr pInsert =
      KaDbBlockReference::cast(p->decomposeForSave(KaDb::kDHL_R12, replacementId, exchange).get());
  ASSERT_FALSE(pInsert.isNull());
  KaResBufPtr pKept = pInsert->xData(L"ACAD");
  ASSERT_FALSE(pKept.isNull());
  EXPECT_TRUE(KaDbHatch::fromR12Section(pKept.get()).isNull());
}

// A square of 10 with a hole of 6 holding an island of 2: the style chooses the levels of nesting filled.
TEST_F(HatchClass, StylesChooseTheLevelsTheR12FillCovers)
{
  const KaDbObjectId spaceId = modelSpace();
  // And bulges both ways: a square of 2 whose right side is a half circle out (or in).
  KaDbHatch::Loop out = square(0, 0, 2, KaDbHatch::kExternal), in = out;
  out.hasBulges = in.hasBulges = true;
  out.bulges = {0.0, 1.0, 0.0, 0.0};
  in.bulges = {0.0, -1.0, 0.0, 0.0};
  const struct
  {
    std::vector<KaDbHatch::Loop> loops;
    int style;
    double area, tol;
  } rows[] = {
      {{square(0, 0, 10, KaDbHatch::kExternal), square(2, 2, 6, 0), square(4, 4, 2, 0)}, KaDbHatch::kNormal, 100 - 36 + 4, 1e-9},
      {{square(0, 0, 10, KaDbHatch::kExternal), square(2, 2, 6, 0), square(4, 4, 2, 0)}, KaDbHatch::kOuter, 100 - 36, 1e-9},
      {{square(0, 0, 10, KaDbHatch::kExternal), square(2, 2, 6, 0), square(4, 4, 2, 0)}, KaDbHatch::kIgnore, 100, 1e-9},
      {{out}, KaDbHatch::kNormal, 4 + kPi / 2, 0.01},
      {{in}, KaDbHatch::kNormal, 4 - kPi / 2, 0.01},
  };
  for (const auto& row : rows)
  {
    const double expected = row.area;
    SCOPED_TRACE(expected);
    KaDbHatchPtr p = KaDbHatch::createObject();
    for (const KaDbHatch::Loop& loop : row.loops)
      ASSERT_EQ(p->appendLoop(loop), eOk);
    p->setHatchStyle(row.style);
    KaDbObjectPtr pSpace = spaceId.openObject(KaDb::kForWrite);
    KaDbBlockTableRecord::cast(pSpace.get())->appendKaDbEntity(p.get());
    KaDbObjectId replacementId;
    bool exchange = true;
    KaDbBlockReferencePtr pInsert =
        KaDbBlockReference::cast(p->decomposeForSave(KaDb::kDHL_R12, replacementId, exchange).get());
    ASSERT_FALSE(pInsert.isNull());
    KaDbBlockTableRecordPtr pBlock =
        KaDbBlockTableRecord::cast(pInsert->blockTableRecord().openObject(KaDb::kForRead).get());
    double area = 0.0;
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
      KaDbSolidPtr pSolid = KaDbSolid::cast(it->objectId().openObject(KaDb::kForRead).get());
      ASSERT_FALSE(pSolid.isNull());
      KaGePoint3d q[4];
      for (KaUInt16 i = 0; i < 4; ++i)
        pSolid->getPointAt(i, q[i]);
      area += ((q[1].x - q[0].x) + (q[3].x - q[2].x)) * (q[2].y - q[0].y) / 2.0;
    }
    EXPECT_NEAR(area, expected, row.tol);
  }
}

// A host that hands out the module's pattern manager, as the program's does.
class PatternHost : public KaRoundTripHost
{
public:
  KaHatchPatternManager* patternManager() override
  {
    if (m_pManager.isNull())
      m_pManager = KaHatchPatternManager::desc()->create();
    return static_cast<KaHatchPatternManager*>(m_pManager.get());
  }

private:
  KaRxObjectPtr m_pManager;
};

// A predefined pattern named without lines takes them from the host's manager, at the hatch's angle and
// scale; its R12 fill draws them.
TEST_F(HatchClass, PredefinedPatternsComeFromTheHostsManager)
{
  KaStaticRxObject<PatternHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  kadbCreateStandardTables(pDb.get());
  KaDbHatchPtr p = KaDbHatch::createObject();
  pDb->addKaDbObject(p.get());
  ASSERT_EQ(p->appendLoop(square(0, 0, 4, KaDbHatch::kExternal)), eOk);
  ASSERT_EQ(p->setPatternScale(2.0), eOk);
  ASSERT_EQ(p->setPatternAngle(kPi / 4), eOk);
  ASSERT_EQ(p->setPattern(KaHatchPatternManager::kPreDefined, L"NET"), eOk);
  ASSERT_EQ(p->patternLines().size(), 2u);
  // NET's lines at 0 and 90 degrees, turned by 45 and 0.125 apart times 2.
  EXPECT_NEAR(p->patternLines()[0].angle, kPi / 4, 1e-12);
  EXPECT_NEAR(p->patternLines()[1].angle, 3 * kPi / 4, 1e-12);
  EXPECT_NEAR(std::hypot(p->patternLines()[0].offset.x, p->patternLines()[0].offset.y), 0.25, 1e-12);
  // A name the manager does not know keeps them.
  ASSERT_EQ(p->setPattern(KaHatchPatternManager::kCustomDefined, L"MINE"), eOk);
  EXPECT_EQ(p->patternLines().size(), 2u);
}

TEST_F(HatchClass, PatternManagerKnowsTheStandardPatternsByName)
{
  KaRxObjectPtr pObject = KaHatchPatternManager::desc()->create();
  auto* pManager = static_cast<KaHatchPatternManager*>(pObject.get());
  KaHatchPatternManager::Pattern lines;
  ASSERT_EQ(pManager->retrievePattern(KaHatchPatternManager::kPreDefined, L"ansi37", false, lines), eOk);
  ASSERT_EQ(lines.size(), 2u);
  // Files give the step between lines in the drawing's axes: 0.125 across a line at 45 degrees.
  EXPECT_TRUE(kaNear(lines[0].offset.x, -0.125 * std::sqrt(0.5)) && kaNear(lines[0].offset.y, 0.125 * std::sqrt(0.5)));
  ASSERT_EQ(pManager->retrievePattern(KaHatchPatternManager::kPreDefined, L"ANSI31", true, lines), eOk);
  EXPECT_TRUE(kaNear(std::hypot(lines[0].offset.x, lines[0].offset.y), 3.175));
  EXPECT_EQ(pManager->retrievePattern(KaHatchPatternManager::kPreDefined, L"NOT_THERE", false, lines), eKeyNotFound);
  EXPECT_EQ(pManager->retrievePattern(KaHatchPatternManager::kUserDefined, L"ANSI31", false, lines), eKeyNotFound);
  // A hatch whose host has no manager keeps the lines it has for a name it cannot look up.
  KaDbHatchPtr p = everything();
  const std::size_t before = p->patternLines().size();
  EXPECT_EQ(p->setPattern(KaHatchPatternManager::kPreDefined, L"ANSI31"), eOk);
  EXPECT_EQ(p->patternLines().size(), before);
  EXPECT_EQ(p->setPattern(KaHatchPatternManager::kPreDefined, L"SOLID"), eOk);
  EXPECT_TRUE(p->isSolidFill());
  EXPECT_EQ(p->setPattern(7, L"X"), eInvalidInput);
}
} // namespace
