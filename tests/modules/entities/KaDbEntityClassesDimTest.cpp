/*
 * Runs seven kinds of dimension through writing and reading in DWG and DXF, and checks reading
 * from hand-built groups, repair by audit, transforms and extents. Each entry of kRows builds one
 * kind and compares that kind's own fields, while setCommon and sameCommon do the same for the
 * fields that the kinds share. The round trip writes a source object into a memory filer, reads it
 * into a default object from fresh(), and applies both comparisons. A new field therefore needs a
 * value in a builder and a line in the matching comparison. The remaining tests set up their own
 * objects with numbers small enough to work out by hand.
 */
#include "KaDb2LineAngularDimension.h"
#include "KaDb3PointAngularDimension.h"
#include "KaDbAlignedDimension.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDiametricDimension.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbLine.h"
#include "KaDbOrdinateDimension.h"
#include "KaDbRadialDimension.h"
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

// DIMENSION in its seven kinds: every field through every version's DXF (R12 form included) and DWG
// form, hand-worked fragments of both DXF forms, the version gates, audit, transformBy and extents.
namespace
{
constexpr double kPi = std::numbers::pi;

class DimClasses : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
  }
};

// A normal away from the z axis makes the round trip cover dimensions whose plane is not the
// world's xy plane. normal() is needed because the rounded components are not exactly of unit
// length.
const KaGeVector3d kTilted = KaGeVector3d(0.3, -0.4, 0.866).normal();

// The common fields off their defaults.
void setCommon(KaDbDimension* p)
{
  p->setDefinitionPoint({1.0, 2.0, 3.0});
  p->setTextPosition({4.0, 5.0, 0.5});
  p->setClonePoint({-1.0, -2.0, 0.5});
  p->setDimensionText(L"<> mm");
  EXPECT_EQ(p->setTextAttachment(2), eOk);
  EXPECT_EQ(p->setTextLineSpacing(2, 1.5), eOk);
  p->setTextRotation(0.25);
  p->setHorizontalRotation(0.5);
  p->setMeasurement(12.5);
  // 32 | 128 is 160 and leaves the low bits, where group 70 holds the kind, at zero.
  p->setFlags(32 | 128);
  EXPECT_EQ(p->setNormal(kTilted), eOk);
}

// The version is that of the format the second object came through. It decides which fields may be
// expected to have survived.
bool sameCommon(const KaDbDimension* a, const KaDbDimension* b, int version)
{
  bool same = a->kind() == b->kind() && kaNear(a->definitionPoint(), b->definitionPoint()) &&
              kaNear(a->textPosition(), b->textPosition()) && kaNear(a->clonePoint(), b->clonePoint()) &&
              a->dimensionText() == b->dimensionText() && kaNear(a->textRotation(), b->textRotation()) &&
              kaNear(a->horizontalRotation(), b->horizontalRotation()) && a->flags() == b->flags() &&
              kaNear(a->normal(), b->normal());
  // Text attachment, line spacing and measurement are compared from 2000 on only. For an older
  // format, a difference in them does not count as a failure.
  if (version >= KaDb::kDHL_2000)
    same = same && a->textAttachment() == b->textAttachment() &&
           a->textLineSpacingStyle() == b->textLineSpacingStyle() &&
           kaNear(a->textLineSpacingFactor(), b->textLineSpacingFactor()) && kaNear(a->measurement(), b->measurement());
  return same;
}

// The lambdas run only when a test calls them, so the checks inside setCommon are reported within
// that test and not while the table is being built.
struct Row
{
  const char* name;
  std::function<KaDbDimensionPtr()> make; // every field off its default
  std::function<bool(const KaDbDimension*, const KaDbDimension*)> same; // the kind's own fields
};

// The cast is unchecked. It holds because the comparisons in a row are given only objects that the
// row made, or new ones of the same class.
template <class T>
const T* as(const KaDbDimension* p)
{
  return static_cast<const T*>(p);
}

// Keeps the exact type in the row until its own setters are done, then fills in the shared fields
// and hands the object on as a base pointer.
template <class T>
KaDbDimensionPtr made(KaSmartPtr<T> p)
{
  setCommon(p.get());
  return KaDbDimensionPtr(p);
}

const Row kRows[] = {
    {"rotated",
     [] {
       auto p = KaDbRotatedDimension::createObject();
       p->setXLine1Point({1, 1, 0});
       p->setXLine2Point({7, 2, 0});
       p->setRotation(0.3);
       p->setOblique(1.2);
       return made(p);
     },
     [](const KaDbDimension* a, const KaDbDimension* b) {
       const auto *x = as<KaDbRotatedDimension>(a), *y = as<KaDbRotatedDimension>(b);
       return kaNear(x->xLine1Point(), y->xLine1Point()) && kaNear(x->xLine2Point(), y->xLine2Point()) &&
              kaNear(x->rotation(), y->rotation()) && kaNear(x->oblique(), y->oblique());
     }},
    {"aligned",
     [] {
       auto p = KaDbAlignedDimension::createObject();
       p->setXLine1Point({1, 1, 2});
       p->setXLine2Point({7, 2, 2});
       p->setOblique(1.0);
       return made(p);
     },
     [](const KaDbDimension* a, const KaDbDimension* b) {
       const auto *x = as<KaDbAlignedDimension>(a), *y = as<KaDbAlignedDimension>(b);
       return kaNear(x->xLine1Point(), y->xLine1Point()) && kaNear(x->xLine2Point(), y->xLine2Point()) &&
              kaNear(x->oblique(), y->oblique());
     }},
    {"2-line angular",
     [] {
       // The second line gets only its start here; its other end is the definition point, which
       // setCommon sets to (1, 2, 3).
       auto p = KaDb2LineAngularDimension::createObject();
       p->setXLine1Start({0, 0, 0});
       p->setXLine1End({5, 0, 0});
       p->setXLine2Start({0, 1, 0});
       p->setArcPoint({3, 3, 0.5});
       return made(p);
     },
     [](const KaDbDimension* a, const KaDbDimension* b) {
       const auto *x = as<KaDb2LineAngularDimension>(a), *y = as<KaDb2LineAngularDimension>(b);
       return kaNear(x->xLine1Start(), y->xLine1Start()) && kaNear(x->xLine1End(), y->xLine1End()) &&
              kaNear(x->xLine2Start(), y->xLine2Start()) && kaNear(x->arcPoint(), y->arcPoint());
     }},
    {"3-point angular",
     [] {
       auto p = KaDb3PointAngularDimension::createObject();
       p->setXLine1Point({4, 0, 0});
       p->setXLine2Point({0, 4, 0});
       p->setCenterPoint({0.5, 0.5, 0});
       return made(p);
     },
     [](const KaDbDimension* a, const KaDbDimension* b) {
       const auto *x = as<KaDb3PointAngularDimension>(a), *y = as<KaDb3PointAngularDimension>(b);
       return kaNear(x->xLine1Point(), y->xLine1Point()) && kaNear(x->xLine2Point(), y->xLine2Point()) &&
              kaNear(x->centerPoint(), y->centerPoint());
     }},
    {"diametric",
     [] {
       auto p = KaDbDiametricDimension::createObject();
       p->setChordPoint({-3, 0, 0});
       p->setLeaderLength(2.5);
       return made(p);
     },
     [](const KaDbDimension* a, const KaDbDimension* b) {
       const auto *x = as<KaDbDiametricDimension>(a), *y = as<KaDbDiametricDimension>(b);
       return kaNear(x->chordPoint(), y->chordPoint()) && kaNear(x->leaderLength(), y->leaderLength());
     }},
    {"radial",
     [] {
       auto p = KaDbRadialDimension::createObject();
       p->setChordPoint({3, 4, 0});
       p->setLeaderLength(1.5);
       return made(p);
     },
     [](const KaDbDimension* a, const KaDbDimension* b) {
       const auto *x = as<KaDbRadialDimension>(a), *y = as<KaDbRadialDimension>(b);
       return kaNear(x->chordPoint(), y->chordPoint()) && kaNear(x->leaderLength(), y->leaderLength());
     }},
    {"ordinate",
     [] {
       auto p = KaDbOrdinateDimension::createObject();
       p->setDefiningPoint({8, 9, 0});
       p->setLeaderEndPoint({8, 12, 0});
       // useXAxis has to follow made(). DXF keeps the x type of an ordinate dimension as bit 64 of
       // group 70, and the setFlags(160) in setCommon does not include that bit. p and d share one
       // object, so the call through p shows in d.
       KaDbDimensionPtr d = made(p);
       p->useXAxis();
       return d;
     },
     [](const KaDbDimension* a, const KaDbDimension* b) {
       const auto *x = as<KaDbOrdinateDimension>(a), *y = as<KaDbOrdinateDimension>(b);
       return kaNear(x->definingPoint(), y->definingPoint()) && kaNear(x->leaderEndPoint(), y->leaderEndPoint()) &&
              x->isUsingXAxis() == y->isUsingXAxis();
     }},
};

// Takes the class from the object itself, so a single function serves every row, and the result
// holds nothing but defaults.
KaDbDimensionPtr fresh(const KaDbDimension* p)
{
  return KaDbDimensionPtr(p->isA()->create());
}

TEST_F(DimClasses, RoundTripInEveryVersionAndBothForms)
{
  const KaDb::DwgVersion versions[] = {KaDb::kDHL_R10,  KaDb::kDHL_R12,  KaDb::kDHL_R13,  KaDb::kDHL_R14,
                                       KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010,
                                       KaDb::kDHL_2013, KaDb::kDHL_2018};
  for (const Row& row : kRows)
  {
    KaDbDimensionPtr pSource = row.make();
    // These two checks guard the test itself: if a source equalled a default object, a reader that
    // did nothing would pass.
    EXPECT_FALSE(row.same(pSource.get(), fresh(pSource.get()).get())) << row.name << ": a field left at its default";
    EXPECT_FALSE(sameCommon(pSource.get(), fresh(pSource.get()).get(), KaDb::kDHL_2018)) << row.name;
    for (KaDb::DwgVersion version : versions)
    {
      // The DWG form is tried from R13 on, once as a file and once as a copy. R10 and R12 go
      // through the DXF form only.
      if (version >= KaDb::kDHL_R13)
        for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
        {
          KaMemoryDwgFiler dwg;
          dwg.setVersion(version);
          dwg.setFilerType(type);
          pSource->dwgOutFields(&dwg);
          KaDbDimensionPtr pDwg = fresh(pSource.get());
          dwg.rewind();
          EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << row.name << " " << version;
          // Catches a reader that returns eOk but takes in fewer bytes than the writer put out.
          EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << row.name << " " << version << ": DWG left unread";
          EXPECT_TRUE(row.same(pSource.get(), pDwg.get()) && sameCommon(pSource.get(), pDwg.get(), version))
              << row.name << " DWG " << version << " filer " << type;
        }
      // R10 and R12 have their own pair of methods. Writing and reading must pick the same one,
      // since the R12 form is flat and the later form is divided by subclass markers.
      const bool r12 = version <= KaDb::kDHL_R12;
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      r12 ? pSource->dxfOutFields_R12(&dxf) : pSource->dxfOutFields(&dxf);
      KaDbDimensionPtr pDxf = fresh(pSource.get());
      EXPECT_EQ(r12 ? pDxf->dxfInFields_R12(&dxf) : pDxf->dxfInFields(&dxf), eOk) << row.name << " " << version;
      EXPECT_TRUE(dxf.atEOF()) << row.name << " " << version << ": DXF left unread";
      EXPECT_TRUE(row.same(pSource.get(), pDxf.get()) && sameCommon(pSource.get(), pDxf.get(), version))
          << row.name << " DXF " << version;
    }
  }
}

// A rotated dimension as 2018 files give it: the kind's groups after its two markers, the style and the
// block by name.
TEST_F(DimClasses, ReadsTheMarkedForm)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"*D"));
  const KaDbObjectId blockId = pTable->add(pBlock.get());
  // The name is read back after add() and used from here on in place of the literal, so the test
  // does not depend on the name under which the table keeps the block.
  const KaString blockName = pBlock->getName();
  // The table and the record are let go before the reader has to look the block up by name.
  pTable.release();
  pBlock.release();
  KaDbSymbolTablePtr pStyles = KaDbSymbolTable::cast(m_pDb->getDimStyleTableId().openObject(KaDb::kForWrite).get());
  KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
  pStyle->setName(KaString(L"Standard"));
  const KaDbObjectId styleId = pStyles->add(pStyle.get());
  pStyle.release();
  pStyles.release();

  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  // The filer needs the database so that the names in groups 2 and 3 can be turned into the ids
  // checked below.
  dxf.setDatabase(m_pDb);
  dxf.wrSubclassMarker(KaString(L"AcDbEntity"));
  dxf.wrName(8, KaString(L"0"));
  dxf.wrSubclassMarker(KaString(L"AcDbDimension"));
  dxf.wrInt8(280, 0);
  dxf.wrName(2, blockName);
  dxf.wrPoint3d(10, KaGePoint3d(0, 5, 0), -1);
  dxf.wrPoint3d(11, KaGePoint3d(5, 5.5, 0), -1);
  // The rotated kind is 0, so group 70 holds nothing but the flag 32, both when read here and when
  // written again further down.
  dxf.wrInt16(70, 32);
  dxf.wrInt16(71, 5);
  dxf.wrDouble(42, 10.0, -1);
  dxf.wrInt16(74, 1);
  dxf.wrName(3, KaString(L"Standard"));
  dxf.wrSubclassMarker(KaString(L"AcDbAlignedDimension"));
  dxf.wrPoint3d(13, KaGePoint3d(0, 0, 0), -1);
  dxf.wrPoint3d(14, KaGePoint3d(10, 0, 0), -1);
  // The rotation stands under the aligned marker, and the rotated marker that follows has no
  // groups of its own. The file gives degrees, the object holds radians: 90 becomes pi/2.
  dxf.wrAngle(50, 90.0, -1);
  dxf.wrSubclassMarker(KaString(L"AcDbRotatedDimension"));
  KaDbRotatedDimensionPtr p = KaDbRotatedDimension::createObject();
  m_pDb->addKaDbObject(p);
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->dimBlockId(), blockId);
  EXPECT_EQ(p->dimBlockName(), blockName);
  EXPECT_EQ(p->dimensionStyle(), styleId);
  EXPECT_EQ(p->flags(), 32);
  // Comes from the 1 in group 74.
  EXPECT_TRUE(p->flipArrow1());
  EXPECT_TRUE(kaNear(p->rotation(), kPi / 2));
  EXPECT_TRUE(kaNear(p->xLine2Point(), {10, 0, 0}));
  EXPECT_TRUE(kaNear(p->measurement(), 10.0));

  // Written again: the kind in group 70, the block and the style by name; the arrow flip named where
  // the version has no group for it.
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // Despite its name this takes the whole of group 70. The start value of -1 makes a missing group
  // fail the check.
  int kind = -1;
  KaString block;
  for (const auto& g : out.groups)
  {
    if (g.code == 70)
      kind = static_cast<int>(g.integer);
    if (g.code == 2)
      block = g.text;
  }
  EXPECT_EQ(kind, 32);
  EXPECT_EQ(block, blockName);
  // R14 has no group 74, so the flipped arrow is lost there. The writer must report that in the
  // log with the object's handle and not drop it silently.
  KaMemoryDxfFiler r14;
  r14.setVersion(KaDb::kDHL_R14);
  r14.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&r14);
  EXPECT_TRUE(logged(L"DIMENSION handle " + p->objectId().getHandle().ascii() +
                     L": group 74 left out, DXF AC1014 cannot hold it"));
}

// R12: no markers, the kind from group 70, all groups flat; a block named before it exists stays named.
TEST_F(DimClasses, ReadsTheR12Form)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R12);
  dxf.setDatabase(m_pDb);
  dxf.wrName(8, KaString(L"DIMS"));
  dxf.wrName(2, KaString(L"*D7"));
  dxf.wrPoint3d(10, KaGePoint3d(1, 1, 0), -1);
  dxf.wrPoint3d(11, KaGePoint3d(2, 2, 0), -1);
  // 4 | 128 is 132. Reading takes out the 4 as the radial kind and leaves 128 as the flag, which
  // says that the text was placed by hand; that is why isUsingDefaultTextPosition is false below.
  dxf.wrInt16(70, 4 | 128);
  dxf.wrString(1, KaString(L"R<>"));
  dxf.wrPoint3d(15, KaGePoint3d(4, 5, 0), -1);
  dxf.wrDouble(40, 0.75, -1);
  // The text rotation is given in degrees too: 30 becomes pi/6.
  dxf.wrAngle(53, 30.0, -1);
  KaDbRadialDimensionPtr p = KaDbRadialDimension::createObject();
  ASSERT_EQ(p->dxfInFields_R12(&dxf), eOk);
  EXPECT_TRUE(dxf.atEOF());
  EXPECT_EQ(p->kind(), KaDbDimension::kRadial);
  EXPECT_EQ(p->dimBlockName(), KaString(L"*D7"));
  EXPECT_EQ(p->flags(), 128);
  EXPECT_FALSE(p->isUsingDefaultTextPosition());
  EXPECT_EQ(p->dimensionText(), KaString(L"R<>"));
  EXPECT_TRUE(kaNear(p->chordPoint(), {4, 5, 0}));
  EXPECT_TRUE(kaNear(p->leaderLength(), 0.75));
  EXPECT_TRUE(kaNear(p->textRotation(), kPi / 6));
}

// The bad values come in through DXF, because setTextAttachment refuses what is out of range.
// Reading must still return eOk and leave the faults for audit to find.
TEST_F(DimClasses, AuditFindsAndRepairsOwnFields)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbDimension"));
  dxf.wrPoint3d(10, KaGePoint3d(std::numeric_limits<double>::quiet_NaN(), 0, 0), -1);
  dxf.wrInt16(70, 1);
  // The second of three faults: 12 is no valid attachment, and audit puts 5 in its place. The
  // other two are the NaN in the definition point and the infinity in the first extension line
  // point, both of which end up at the origin.
  dxf.wrInt16(71, 12);
  dxf.wrSubclassMarker(KaString(L"AcDbAlignedDimension"));
  dxf.wrPoint3d(13, KaGePoint3d(0, std::numeric_limits<double>::infinity(), 0), -1);
  dxf.wrPoint3d(14, KaGePoint3d(1, 0, 0), -1);
  KaDbAlignedDimensionPtr p = KaDbAlignedDimension::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(p);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 3);
  EXPECT_EQ(audit.numFixes(), 3);
  EXPECT_EQ(p->textAttachment(), 5);
  EXPECT_TRUE(kaNear(p->definitionPoint(), {0, 0, 0}));
  EXPECT_TRUE(kaNear(p->xLine1Point(), {0, 0, 0}));
  // Auditing the repaired object again must find nothing, or each later audit would report the
  // same faults.
  KaDbAuditInfo again;
  again.setFixErrors(true);
  p->audit(&again);
  EXPECT_EQ(again.numErrors(), 0);
  // A refused value is answered with eInvalidInput, unlike the 2 that setCommon passes to the same
  // two setters with success.
  EXPECT_EQ(p->setTextAttachment(0), eInvalidInput);
  EXPECT_EQ(p->setTextLineSpacing(3, 1.0), eInvalidInput);
}

// A quarter turn about the origin and a move: world points follow, the rotation turns with them; the
// measurement scales with a uniform scale.
TEST_F(DimClasses, TransformByMovesPointsAndAngles)
{
  KaDbRotatedDimensionPtr p = KaDbRotatedDimension::createObject();
  p->setXLine1Point({1, 0, 0});
  p->setXLine2Point({5, 0, 0});
  p->setDefinitionPoint({5, 2, 0});
  p->setTextPosition({3, 2, 0});
  p->setMeasurement(4.0);
  KaGeMatrix3d m = KaGeMatrix3d::rotation(kPi / 2, KaGeVector3d::kZAxis);
  // The product works from right to left: turn, scale by two, then move. (1, 0) turns to (0, 1),
  // grows to (0, 2) and moves to (10, 2); (5, 2) goes by way of (-2, 5) and (-4, 10) to (6, 10).
  // Another order would give other points.
  m = KaGeMatrix3d::translation(KaGeVector3d(10, 0, 0)) * KaGeMatrix3d::scaling(2.0) * m;
  ASSERT_EQ(p->transformBy(m), eOk);
  EXPECT_TRUE(kaNear(p->xLine1Point(), {10, 2, 0}));
  EXPECT_TRUE(kaNear(p->xLine2Point(), {10, 10, 0}));
  EXPECT_TRUE(kaNear(p->definitionPoint(), {6, 10, 0}));
  EXPECT_TRUE(kaNear(p->textPosition(), {6, 6, 0}));
  EXPECT_TRUE(kaNear(p->rotation(), kPi / 2));
  // The stored 4 doubles with the scale, which agrees with the moved points: they are 10 - 2 = 8
  // apart.
  EXPECT_TRUE(kaNear(p->measurement(), 8.0));
  KaGeMatrix3d flat;
  // A scale of zero would press all points into one and cannot be undone, so the call must refuse
  // it with an error.
  flat.setToScaling(0.0);
  EXPECT_EQ(p->transformBy(flat), eInvalidInput);
}

// Extents: what its block draws; without a block, its points.
TEST_F(DimClasses, ExtentsOfItsBlockElseItsPoints)
{
  KaDbRadialDimensionPtr p = KaDbRadialDimension::createObject();
  p->setDefinitionPoint({0, 0, 0});
  p->setChordPoint({3, 4, 0});
  p->setTextPosition({-1, 2, 0});
  m_pDb->addKaDbObject(p);
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  // The low x of -1 comes from the text position and the low y from the definition point, while
  // the upper corner is the chord point. The text position therefore counts even though no text is
  // drawn.
  EXPECT_TRUE(kaNear(box.minPoint(), {-1, 0, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {3, 4, 0}));

  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"*D"));
  const KaDbObjectId blockId = pTable->add(pBlock.get());
  // The line reaches beyond the dimension's own points on both sides and up to z = 1, so the
  // second box can only come from the block's contents.
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setStartPoint({-5, -5, 0});
  pLine->setEndPoint({6, 7, 1});
  pBlock->appendKaDbEntity(pLine.get());
  // Line, record and table are let go before the extents are asked for, since that call has to
  // read the block.
  pLine.release();
  pBlock.release();
  pTable.release();
  // Until this call the dimension had no block, which is why the first box was made from its
  // points.
  p->setDimBlockId(blockId);
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {-5, -5, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {6, 7, 1}));
}
} // namespace
