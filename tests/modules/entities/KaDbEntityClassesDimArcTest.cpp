/*
 * Checks that arc-length and large radial dimensions keep their fields when written and read back,
 * and that a measurement is worked out again where the format does not store it. makeArc and
 * makeLarge build objects with known values, and kNewKinds pairs each with its comparison so that
 * one loop covers both. Data goes from such an object into an in-memory DWG or DXF filer and from
 * there into a default object of the same class, which is compared with the first. The tests of
 * R12 output, audit, transforms and extents start from these builders too, so changing a point
 * there changes the numbers expected further down.
 */
#include "KaDb2LineAngularDimension.h"
#include "KaDb3PointAngularDimension.h"
#include "KaDbAlignedDimension.h"
#include "KaDbArcDimension.h"
#include "KaDbAuditInfo.h"
#include "KaDbDiametricDimension.h"
#include "KaDbOrdinateDimension.h"
#include "KaDbRadialDimension.h"
#include "KaDbRadialDimensionLarge.h"
#include "KaDbRotatedDimension.h"
#include "KaDbSymbolTable.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

// Arc-length and large radial dimensions through every version's DXF and DWG form, their R12 form, the
// files' groups, audit, transformBy and extents; the measurement of every kind worked out from its points
// where files before 2000 hold none.
namespace
{
constexpr double kPi = std::numbers::pi;

class DimArcClasses : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    // The base SetUp has to come first, because the next line hands its m_pDb on to have the
    // tables created.
    KaEntityClassDbTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
  }
};

// The values must agree with each other: the round trip through R13 and R14 compares a measurement
// that the reader works out from these points alone.
KaDbArcDimensionPtr makeArc()
{
  KaDbArcDimensionPtr p = KaDbArcDimension::createObject();
  p->setDefinitionPoint({0, 6, 0});
  p->setTextPosition({0, 6.5, 0});
  p->setXLine1Point({5, 0, 0});
  p->setXLine2Point({0, 5, 0});
  p->setCenterPoint({0, 0, 0});
  p->setIsPartial(true);
  p->setArcStartParam(0.0);
  p->setArcEndParam(kPi / 2);
  p->setHasLeader(true);
  p->setLeader1Point({4, 4, 0});
  p->setLeader2Point({6, 6, 0});
  // The length is taken at the radius of the extension line points, not at that of the definition
  // point: radius 5 times a sweep of pi/2 gives 2.5 pi, while the definition point at radius 6
  // would give 3 pi.
  p->setMeasurement(2.5 * kPi);
  p->setDimensionText(L"<>");
  return p;
}

// The measurement of 50 is the distance from the center to the chord point, hypot(30, 40). The
// override center and the jog point have no part in it, and the two must stay in step for the
// versions that store no measurement.
KaDbRadialDimensionLargePtr makeLarge()
{
  KaDbRadialDimensionLargePtr p = KaDbRadialDimensionLarge::createObject();
  p->setCenter({0, 0, 0});
  p->setChordPoint({30, 40, 0});
  p->setOverrideCenter({20, 10, 0});
  p->setJogPoint({25, 30, 0});
  p->setLeaderLength(1.5);
  p->setMeasurement(50.0);
  p->setFlags(32);
  return p;
}

// Both arguments must really be arc dimensions, since the casts are unchecked. The text and its
// position are not compared here.
bool sameArc(const KaDbDimension* a, const KaDbDimension* b)
{
  const auto *x = static_cast<const KaDbArcDimension*>(a), *y = static_cast<const KaDbArcDimension*>(b);
  return kaNear(x->xLine1Point(), y->xLine1Point()) && kaNear(x->xLine2Point(), y->xLine2Point()) &&
         kaNear(x->centerPoint(), y->centerPoint()) && x->isPartial() == y->isPartial() &&
         kaNear(x->arcStartParam(), y->arcStartParam()) && kaNear(x->arcEndParam(), y->arcEndParam()) &&
         x->hasLeader() == y->hasLeader() && kaNear(x->leader1Point(), y->leader1Point()) &&
         kaNear(x->leader2Point(), y->leader2Point()) && kaNear(x->definitionPoint(), y->definitionPoint()) &&
         kaNear(x->measurement(), y->measurement()) && x->flags() == y->flags();
}

// Has the same unchecked casts as sameArc, so both arguments must be large radial dimensions.
bool sameLarge(const KaDbDimension* a, const KaDbDimension* b)
{
  const auto *x = static_cast<const KaDbRadialDimensionLarge*>(a), *y = static_cast<const KaDbRadialDimensionLarge*>(b);
  return kaNear(x->center(), y->center()) && kaNear(x->chordPoint(), y->chordPoint()) &&
         kaNear(x->overrideCenter(), y->overrideCenter()) && kaNear(x->jogPoint(), y->jogPoint()) &&
         kaNear(x->leaderLength(), y->leaderLength()) && kaNear(x->measurement(), y->measurement()) &&
         x->flags() == y->flags();
}

// Ties a builder to the comparison that fits its class; the pairing is what keeps the static casts
// in the comparisons valid.
struct NewKind
{
  const char* name;
  std::function<KaDbDimensionPtr()> make;
  std::function<bool(const KaDbDimension*, const KaDbDimension*)> same;
};

const NewKind kNewKinds[] = {
    {"arc", [] { return KaDbDimensionPtr(makeArc()); }, sameArc},
    {"large radial", [] { return KaDbDimensionPtr(makeLarge()); }, sameLarge},
};

TEST_F(DimArcClasses, RoundTripInEveryVersionAndBothForms)
{
  const KaDb::DwgVersion versions[] = {KaDb::kDHL_R13,  KaDb::kDHL_R14,  KaDb::kDHL_2000, KaDb::kDHL_2004,
                                       KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  for (const NewKind& kind : kNewKinds)
  {
    KaDbDimensionPtr pSource = kind.make();
    // A default object must compare as different. Otherwise a reader that set nothing at all could
    // still pass the comparisons below.
    EXPECT_FALSE(kind.same(pSource.get(), KaDbDimensionPtr(pSource->isA()->create()).get())) << kind.name;
    for (KaDb::DwgVersion version : versions)
    {
      // Files before 2000 hold no measurement: the one their points give is the one it had.
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(KaDb::kFileFiler);
      pSource->dwgOutFields(&dwg);
      KaDbDimensionPtr pDwg(pSource->isA()->create());
      // Writing leaves the filer's position at the end of the bytes, so it goes back to the start
      // before the fields are read.
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << kind.name << " " << version;
      // A reader that stops early can still return eOk. Comparing the position with the byte count
      // shows that it took in exactly what was written.
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << kind.name << " " << version;
      EXPECT_TRUE(kind.same(pSource.get(), pDwg.get())) << kind.name << " DWG " << version;
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      dxf.setFilerType(KaDb::kFileFiler);
      pSource->dxfOutFields(&dxf);
      KaDbDimensionPtr pDxf(pSource->isA()->create());
      EXPECT_EQ(pDxf->dxfInFields(&dxf), eOk) << kind.name << " " << version;
      EXPECT_TRUE(dxf.atEOF()) << kind.name << " " << version;
      EXPECT_TRUE(kind.same(pSource.get(), pDxf.get())) << kind.name << " DXF " << version;
    }
  }
}

// As a 2018 file gives it (the large radial dimension of a corpus drawing): group 70 holds 9 for the kind.
TEST_F(DimArcClasses, ReadsTheFilesGroups)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbEntity"));
  dxf.wrName(8, KaString(L"0"));
  dxf.wrSubclassMarker(KaString(L"AcDbDimension"));
  dxf.wrInt8(280, 0);
  dxf.wrPoint3d(10, KaGePoint3d(46.57002769699686, 54.16002082875706, 0), -1);
  dxf.wrPoint3d(11, KaGePoint3d(48.31509744610074, 53.12906792803588, 0), -1);
  // 169 is 160 + 9: the kind sits in the low bits and the flags 128 and 32 above it. Reading
  // splits the two, so flags() gives 160 and kind() gives the large radial kind.
  dxf.wrInt16(70, 169);
  dxf.wrInt16(71, 5);
  dxf.wrDouble(42, 3.089400503595107, -1);
  dxf.wrSubclassMarker(KaString(L"AcDbRadialDimensionLarge"));
  dxf.wrPoint3d(13, KaGePoint3d(46.57002769699682, 54.25002082875701, 0), -1);
  dxf.wrPoint3d(14, KaGePoint3d(47.9885196452457, 53.36700367245278, 0), -1);
  dxf.wrPoint3d(15, KaGePoint3d(49.22992452597505, 52.58860607421084, 0), -1);
  dxf.wrDouble(40, 0.0, -1);
  KaDbRadialDimensionLargePtr p = KaDbRadialDimensionLarge::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(dxf.atEOF());
  EXPECT_EQ(p->flags(), 160);
  EXPECT_EQ(p->kind(), KaDbDimension::kRadialLarge);
  // An arc dimension reports the three-point angular kind, which is also the 5 expected in group
  // 70 of its R12 form below.
  EXPECT_EQ(makeArc()->kind(), KaDbDimension::kAngular3Point);
  EXPECT_TRUE(kaNear(p->jogPoint(), {47.9885196452457, 53.36700367245278, 0}));
  EXPECT_TRUE(kaNear(p->measurement(), 3.089400503595107));
  // The stored measurement is what its points measure.
  KaDbDimensionPtr pCopy(p->isA()->create());
  // R14 output carries no measurement, so the copy has to work it out. From group 10 to group 15
  // the offsets are about 2.660 and -1.571, which gives 3.0894. The point in group 13 lies 0.09
  // higher and would give about 3.136, so this also shows which center is used.
  KaMemoryDxfFiler r14;
  r14.setVersion(KaDb::kDHL_R14);
  r14.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&r14);
  ASSERT_EQ(pCopy->dxfInFields(&r14), eOk);
  EXPECT_TRUE(kaNear(pCopy->measurement(), 3.089400503595107, 1e-12));

  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // Only the first group 70 counts, and -1 stands for none seen, so a missing group fails the
  // check. Writing has to put the kind back into the flags: 160 + 9 = 169.
  int flags = -1;
  for (const auto& g : out.groups)
    if (g.code == 70 && flags < 0)
      flags = static_cast<int>(g.integer);
  EXPECT_EQ(flags, 169);
}

// R12: the nearest older kind of the same points, what it cannot hold named once by the save conversion.
TEST_F(DimArcClasses, R12FormIsTheNearestOlderKind)
{
  struct Case
  {
    KaDbDimensionPtr p;
    // The whole value of group 70, with the flags as well as the kind.
    int kind;
    std::vector<int> codes; // the kind's groups written
    const wchar_t* warning;
  };
  // The large radial dimension goes out as kind 4 with the flag 32 that makeLarge set, which makes
  // 36. The arc has no flags set, so its group 70 is the bare 5.
  Case cases[] = {{KaDbDimensionPtr(makeArc()), 5, {13, 14, 15}, L"written as a three-point angular DIMENSION"},
                  {KaDbDimensionPtr(makeLarge()), 4 | 32, {15, 40}, L"written as a radial DIMENSION"}};
  for (Case& c : cases)
  {
    // The object joins the database before the conversion, because the expected warning names its
    // handle.
    m_pDb->addKaDbObject(c.p);
    KaDbObjectId replacement;
    bool exchange = false;
    c.p->decomposeForSave(KaDb::kDHL_R12, replacement, exchange);
    EXPECT_TRUE(logged(KaString(c.p->isA()->dxfName()) + L" handle " + c.p->objectId().getHandle().ascii() + L": " +
                       c.warning));
    // saveAsClass takes no version: it answers according to the decomposeForSave call before it,
    // so that call has to come first.
    EXPECT_EQ(c.p->saveAsClass(c.p->isA())->dxfName(), KaString(L"DIMENSION"));
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_R12);
    c.p->dxfOutFields_R12(&dxf);
    std::vector<int> kindCodes;
    int flags = -1;
    for (const auto& g : dxf.groups)
    {
      if (g.code == 70)
        flags = static_cast<int>(g.integer);
      // The range also takes in codes 16, 17 and 41, which neither expected list holds, so a stray
      // group with one of them fails the comparison. The order of the groups counts too.
      if ((g.code >= 13 && g.code <= 17) || g.code == 40 || g.code == 41)
        kindCodes.push_back(g.code);
    }
    EXPECT_EQ(flags, c.kind);
    EXPECT_EQ(kindCodes, c.codes);
    // Converting for 2000 must undo the R12 choice. An object that kept it would go on being saved
    // as a plain DIMENSION in later formats.
    c.p->decomposeForSave(KaDb::kDHL_2000, replacement, exchange);
    EXPECT_EQ(c.p->saveAsClass(c.p->isA()), c.p->isA());
  }
}

// The arc gets two non-finite fields and the large radial dimension one, which is where the
// expected 2 and 1 fixes come from. The setters take such values without complaint, so it is audit
// that has to find them.
TEST_F(DimArcClasses, AuditFindsAndRepairsOwnFields)
{
  KaDbArcDimensionPtr p = makeArc();
  p->setLeader2Point({std::numeric_limits<double>::quiet_NaN(), 0, 0});
  p->setArcEndParam(std::numeric_limits<double>::infinity());
  KaDbRadialDimensionLargePtr q = makeLarge();
  q->setJogPoint({0, std::numeric_limits<double>::infinity(), 0});
  for (KaDbDimension* d : {static_cast<KaDbDimension*>(p.get()), static_cast<KaDbDimension*>(q.get())})
  {
    m_pDb->addKaDbObject(d);
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    d->audit(&audit);
    EXPECT_EQ(audit.numFixes(), d == p.get() ? 2 : 1);
    // A second audit with no errors shows that the repairs were stored and that the replacement
    // values pass the same checks.
    KaDbAuditInfo again;
    again.setFixErrors(true);
    d->audit(&again);
    EXPECT_EQ(again.numErrors(), 0);
  }
  // Each bad point is replaced by another point of the same object, not by a fixed one: the leader
  // end by the first extension line point, the jog by the center.
  EXPECT_TRUE(kaNear(p->leader2Point(), p->xLine1Point()));
  EXPECT_TRUE(kaNear(q->jogPoint(), q->center()));
}

// A mirror about the y axis: the points follow, the arc turns the other way and measures what it did.
TEST_F(DimArcClasses, TransformByMirrorsTheArcAndKeepsItsLength)
{
  KaDbArcDimensionPtr p = makeArc();
  KaGeMatrix3d mirror;
  mirror.setToScaling(1.0);
  // Negating the x term of an identity matrix gives a mirror, which reverses the sense of
  // rotation.
  mirror(0, 0) = -1.0;
  ASSERT_EQ(p->transformBy(mirror), eOk);
  EXPECT_TRUE(kaNear(p->xLine1Point(), {-5, 0, 0}));
  EXPECT_TRUE(kaNear(p->centerPoint(), {0, 0, 0}));
  // The mirror takes an angle a to pi - a, so 0 becomes pi and pi/2 stays. The two ends then swap,
  // which keeps the start below the end: pi/2 to pi, still a quarter turn at radius 5.
  EXPECT_TRUE(kaNear(p->arcStartParam(), kPi / 2));
  EXPECT_TRUE(kaNear(p->arcEndParam(), kPi));
  EXPECT_TRUE(kaNear(p->measurement(), 2.5 * kPi));
  // A scale of two in x only: the large radius measures its new length.
  KaDbRadialDimensionLargePtr q = makeLarge();
  // No single factor fits an uneven scale, so the length has to come from the moved points:
  // hypot(60, 40) is about 72.11, neither the old 50 nor twice that.
  KaGeMatrix3d stretch;
  stretch.setToScaling(1.0);
  stretch(0, 0) = 2.0;
  ASSERT_EQ(q->transformBy(stretch), eOk);
  EXPECT_TRUE(kaNear(q->chordPoint(), {60, 40, 0}));
  EXPECT_TRUE(kaNear(q->measurement(), std::hypot(60.0, 40.0)));
}

TEST_F(DimArcClasses, ExtentsOfItsPointsWithoutABlock)
{
  KaDbArcDimensionPtr p = makeArc();
  m_pDb->addKaDbObject(p);
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, 0, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {6, 6.5, 0}));
}

// Files before 2000 hold no measurement: read from them, each kind measures its points (lengths, or
// angles in radians); from 2000 on the file's value stands.
TEST_F(DimArcClasses, MeasurementOfOlderFilesWorkedOutFromThePoints)
{
  struct Case
  {
    const char* name;
    std::function<KaDbDimensionPtr()> make;
    double expected;
  };
  const Case cases[] = {
      {"rotated",
       [] {
         // The offset between the points is (6, 8). Measured along a direction turned by pi/2,
         // only its y part counts, which gives 8 and not the full distance of 10.
         auto p = KaDbRotatedDimension::createObject();
         p->setXLine1Point({1, 1, 0});
         p->setXLine2Point({7, 9, 0});
         p->setRotation(kPi / 2);
         return KaDbDimensionPtr(p);
       },
       8.0},
      {"aligned",
       [] {
         // The straight distance for an offset of (3, 4) is 5.
         auto p = KaDbAlignedDimension::createObject();
         p->setXLine1Point({1, 1, 0});
         p->setXLine2Point({4, 5, 0});
         return KaDbDimensionPtr(p);
       },
       5.0},
      {"2-line angular",
       [] {
         // The first line lies on the x axis; the second runs from (1, 1) through the definition
         // point (2, 2), so they cross at the origin. The arc point (-3, 1) lies at about 162
         // degrees, between the rays at 45 and 180, and the angle measured is the 135 degrees of
         // that sector.
         auto p = KaDb2LineAngularDimension::createObject();
         p->setXLine1Start({1, 0, 0});
         p->setXLine1End({5, 0, 0});
         p->setXLine2Start({1, 1, 0});
         p->setDefinitionPoint({2, 2, 0});
         p->setArcPoint({-3, 1, 0});
         return KaDbDimensionPtr(p);
       },
       3 * kPi / 4},
      {"3-point angular",
       [] {
         // The rays point to 0 and 90 degrees, but the definition point lies at 225, outside the
         // quarter between them. The larger way round is measured: 270 degrees.
         auto p = KaDb3PointAngularDimension::createObject();
         p->setCenterPoint({0, 0, 0});
         p->setXLine1Point({4, 0, 0});
         p->setXLine2Point({0, 4, 0});
         p->setDefinitionPoint({-3, -3, 0});
         return KaDbDimensionPtr(p);
       },
       3 * kPi / 2},
      {"diametric",
       [] {
         // The two points are opposite ends of the diameter, with an offset of (6, 8) and so a
         // length of 10.
         auto p = KaDbDiametricDimension::createObject();
         p->setDefinitionPoint({-3, -4, 0});
         p->setChordPoint({3, 4, 0});
         return KaDbDimensionPtr(p);
       },
       10.0},
      {"radial",
       [] {
         auto p = KaDbRadialDimension::createObject();
         p->setChordPoint({3, 4, 0});
         return KaDbDimensionPtr(p);
       },
       5.0},
      {"ordinate",
       [] {
         // With the x axis in use, only the x distance from the definition point counts: 8 - 1 =
         // 7. The y distance would be 3.
         auto p = KaDbOrdinateDimension::createObject();
         p->setDefinitionPoint({1, 1, 0});
         p->setDefiningPoint({8, 4, 0});
         p->useXAxis();
         return KaDbDimensionPtr(p);
       },
       7.0},
      {"arc", [] { return KaDbDimensionPtr(makeArc()); }, 2.5 * kPi},
  };
  for (const Case& c : cases)
  {
    KaDbDimensionPtr pSource = c.make();
    // No length or angle here can come out as -1, so the value tells a stored measurement from one
    // worked out: it must come back from 2000 on and must not before.
    pSource->setMeasurement(-1.0);
    for (KaDb::DwgVersion version : {KaDb::kDHL_R12, KaDb::kDHL_R14, KaDb::kDHL_2000})
    {
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      dxf.setFilerType(KaDb::kFileFiler);
      const bool r12 = version <= KaDb::kDHL_R12;
      // In R12 an arc dimension goes out as a three-point angular DIMENSION, so it is not read
      // back as an arc.
      if (r12 && pSource->isA() == KaDbArcDimension::desc())
        continue;
      r12 ? pSource->dxfOutFields_R12(&dxf) : pSource->dxfOutFields(&dxf);
      KaDbDimensionPtr pRead(pSource->isA()->create());
      ASSERT_EQ(r12 ? pRead->dxfInFields_R12(&dxf) : pRead->dxfInFields(&dxf), eOk) << c.name << " " << version;
      EXPECT_TRUE(kaNear(pRead->measurement(), version >= KaDb::kDHL_2000 ? -1.0 : c.expected))
          << c.name << " " << version << ": " << pRead->measurement();
    }
  }
}
} // namespace
