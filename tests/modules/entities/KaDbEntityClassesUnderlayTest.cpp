/*
 * Builds PDF, DWF and DGN underlay references and definitions and checks what they keep, repair
 * and refuse. The table kRows pairs a factory with a comparer for each class, and the round-trip
 * test hands every row to kaExpectRoundTrip. The other tests work on single objects: two feed
 * hand-written DXF groups to dxfInFields, one transforms a reference and measures it, and the last
 * asks a database for the dictionaries that hold definitions. Tests that need a database use m_pDb
 * from the fixture.
 */
#include "KaDbAuditInfo.h"
#include "KaDbDgnDefinition.h"
#include "KaDbDgnReference.h"
#include "KaDbDictionary.h"
#include "KaDbDwfDefinition.h"
#include "KaDbDwfReference.h"
#include "KaDbPdfDefinition.h"
#include "KaDbPdfReference.h"
#include "KaDbSymbolTable.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <functional>
#include <numbers>
#include <vector>

// PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY and their definitions: every field through every version's DXF and
// DWG form (both filer kinds), the form drawings give, audit findings and repairs, transformBy, extents and
// the dictionaries the definitions live in.
namespace
{
class Underlay : public KaEntityClassTest
{
};

bool sameReference(const KaDbObject* a, const KaDbObject* b)
{
  // The casts are unchecked, so a row in kRows must pair this comparer with a reference class.
  const auto *x = static_cast<const KaDbUnderlayReference*>(a), *y = static_cast<const KaDbUnderlayReference*>(b);
  const std::vector<KaGePoint2d> p = x->clipBoundary(), q = y->clipBoundary();
  // The sizes must match before the loop, which indexes q by the length of p.
  if (p.size() != q.size())
    return false;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (!p[i].isEqualTo(q[i]))
      return false;
  // Position, rotation and normal are compared within a tolerance, while scale, flags, contrast
  // and fade must come back exactly.
  return kaNear(x->position(), y->position()) && x->scaleFactors() == y->scaleFactors() &&
         kaNear(x->rotation(), y->rotation()) && kaNear(x->normal(), y->normal()) && x->flags() == y->flags() &&
         x->contrast() == y->contrast() && x->fade() == y->fade();
}

// Fills the shared fields with values that differ from one another, so that a swapped pair would
// show. The pointer comes from a temporary smart pointer in the caller, which lives until the end
// of that full expression; the returned KaDbObjectPtr therefore takes hold before the temporary
// lets go.
KaDbObjectPtr reference(KaDbUnderlayReference* p)
{
  EXPECT_EQ(p->setPosition({1, 2, 3}), eOk);
  EXPECT_EQ(p->setScaleFactors(KaGeScale3d(2, 3, 4)), eOk);
  EXPECT_EQ(p->setRotation(std::numbers::pi / 6), eOk);
  EXPECT_EQ(p->setNormal(KaGeVector3d(0.3, -0.4, 0.866)), eOk);
  p->setFlags(KaDbUnderlayReference::kClipped | KaDbUnderlayReference::kMonochrome);
  EXPECT_EQ(p->setContrast(40), eOk);
  EXPECT_EQ(p->setFade(25), eOk);
  EXPECT_EQ(p->setClipBoundary({KaGePoint2d(0, 0), KaGePoint2d(8, 0), KaGePoint2d(8, 5), KaGePoint2d(0, 5)}), eOk);
  return KaDbObjectPtr(p);
}

KaDbObjectPtr definition(KaDbUnderlayDefinition* p)
{
  p->setSourceFileName(L"C:\\plans\\floor 2.pdf");
  p->setItemName(L"3");
  return KaDbObjectPtr(p);
}

bool sameDefinition(const KaDbObject* a, const KaDbObject* b)
{
  const auto *x = static_cast<const KaDbUnderlayDefinition*>(a), *y = static_cast<const KaDbUnderlayDefinition*>(b);
  return x->sourceFileName() == y->sourceFileName() && x->itemName() == y->itemName();
}

// The name is also the DXF name the class must report. Each factory makes a fresh object per call,
// so no state passes from one round trip to the next.
const KaClassRow kRows[] = {
    {"PDFUNDERLAY", [] { return reference(KaDbPdfReference::createObject().get()); }, sameReference},
    {"DWFUNDERLAY", [] { return reference(KaDbDwfReference::createObject().get()); }, sameReference},
    {"DGNUNDERLAY", [] { return reference(KaDbDgnReference::createObject().get()); }, sameReference},
    {"PDFDEFINITION", [] { return definition(KaDbPdfDefinition::createObject().get()); }, sameDefinition},
    {"DWFDEFINITION", [] { return definition(KaDbDwfDefinition::createObject().get()); }, sameDefinition},
    {"DGNDEFINITION", [] { return definition(KaDbDgnDefinition::createObject().get()); }, sameDefinition},
};
} // namespace

TEST_F(Underlay, RoundTripInEveryVersionAndBothForms)
{
  for (const KaClassRow& row : kRows)
  {
    EXPECT_EQ(row.make()->isA()->dxfName().toUtf8(), row.name);
    kaExpectRoundTrip(row);
  }
  // The bases are named by no file and made by no one.
  EXPECT_TRUE(KaDbUnderlayReference::desc()->create().isNull());
  EXPECT_TRUE(KaDbUnderlayDefinition::desc()->create().isNull());
}

// An underlay as drawings give it: rotation in degrees, the boundary's points one group each.
TEST_F(Underlay, FragmentReadsAndWritesBackAsGiven)
{
  // The groups are written in the order dxfOutFields is expected to use, since the output is later
  // compared by position. The definition id is null, and both reading and measuring still succeed.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbUnderlayReference"));
  dxf.wrObjectId(340, KaDbObjectId());
  dxf.wrPoint3d(10, KaGePoint3d(10, 20, 0), -1);
  dxf.wrDouble(41, 2.0, -1);
  dxf.wrDouble(42, 2.0, -1);
  dxf.wrDouble(43, 1.0, -1);
  dxf.wrAngle(50, 90.0, -1);
  dxf.wrInt8(280, 3);
  dxf.wrInt8(281, 100);
  dxf.wrInt8(282, 0);
  dxf.wrPoint2d(11, KaGePoint2d(0, 0), -1);
  dxf.wrPoint2d(11, KaGePoint2d(4, 2), -1);
  KaDbPdfReferencePtr p = KaDbPdfReference::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(kaNear(p->rotation(), std::numbers::pi / 2));
  EXPECT_EQ(p->clipBoundary().size(), 2u);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // The entity's marker first (no layer outside a drawing).
  ASSERT_EQ(out.groups.size(), dxf.groups.size() + 1);
  // Output is shifted by one for the leading marker. Only group codes are compared here, not
  // values; the size assertion above keeps the index in range.
  for (std::size_t i = 0; i < dxf.groups.size(); ++i)
    EXPECT_EQ(out.groups[i + 1].code, dxf.groups[i].code) << i;
  // A rectangle of two corners, scaled by 2 and turned a quarter about the position.
  KaGeExtents3d box;
  // Corners (0,0) and (4,2) scale to (0,0) and (8,4). A quarter turn sends (x,y) to (-y,x), giving
  // x from -4 to 0 and y from 0 to 8, and the position (10,20) moves that to (6,20)-(10,28).
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), KaGePoint3d(6, 20, 0)));
  EXPECT_TRUE(kaNear(box.maxPoint(), KaGePoint3d(10, 28, 0)));
}

TEST_F(Underlay, AuditFindsAndRepairsOwnFields)
{
  // The bad values go in through DXF because reading accepts them, whereas a setter such as
  // setScaleFactors refuses a zero factor.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbUnderlayReference"));
  dxf.wrDouble(42, 0.0, -1);
  dxf.wrUInt8(281, 180);
  dxf.wrPoint2d(11, KaGePoint2d(0, 0), -1);
  KaDbDwfReferencePtr p = KaDbDwfReference::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(p);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 3); // scale, contrast, a boundary of one point
  // A fresh audit starts its count at zero, so finding nothing shows that the first pass really
  // repaired the object.
  KaDbAuditInfo again;
  again.setFixErrors(true);
  p->audit(&again);
  EXPECT_EQ(again.numErrors(), 0);
  // The zero factor becomes 1, the contrast of 180 is brought down to 100, and the one-point
  // boundary is dropped altogether.
  EXPECT_EQ(p->scaleFactors().sy, 1.0);
  EXPECT_EQ(p->contrast(), 100);
  EXPECT_TRUE(p->clipBoundary().empty());
}

TEST_F(Underlay, TransformByAndExtents)
{
  KaDbDgnReferencePtr p = KaDbDgnReference::createObject();
  KaGeExtents3d box;
  EXPECT_EQ(p->getGeomExtents(box), eInvalidExtents); // the file is never opened
  ASSERT_EQ(p->setClipBoundary({KaGePoint2d(0, 0), KaGePoint2d(2, 0), KaGePoint2d(2, 1)}), eOk);
  // The right-hand matrix acts first: (2,1) scales to (6,3), then turns to (-3,6). With (0,0) and
  // (2,0) going to (0,0) and (0,6), the box is (-3,0)-(0,6).
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::rotation(std::numbers::pi / 2, {0, 0, 1}) * KaGeMatrix3d::scaling(3.0)), eOk);
  EXPECT_TRUE(kaNear(p->rotation(), std::numbers::pi / 2));
  EXPECT_TRUE(kaNear(p->scaleFactors().sx, 3.0));
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), KaGePoint3d(-3, 0, 0)));
  EXPECT_TRUE(kaNear(box.maxPoint(), KaGePoint3d(0, 6, 0)));
  EXPECT_EQ(p->transformBy(KaGeMatrix3d::scaling(0.0)), eInvalidInput);
  EXPECT_EQ(p->setScaleFactors(KaGeScale3d(1, 0, 1)), eInvalidInput);
  // The setter refuses these two points, although a two-point boundary read from DXF is kept and
  // measured as a rectangle.
  EXPECT_EQ(p->setClipBoundary({KaGePoint2d(0, 0), KaGePoint2d(1, 1)}), eInvalidInput);
}

TEST_F(Underlay, EachKindHasItsDictionary)
{
  KaDbDatabasePtr pDb = m_pDb;
  kadbCreateStandardTables(pDb.get());
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  // The qualified name calls KaDbObject's own audit directly, without virtual dispatch.
  pDb->KaDbObject::audit(&audit);
  // With false, a missing dictionary gives a null id and is not created. This check must come
  // before the calls with true, which create it.
  EXPECT_TRUE(KaDbUnderlayDefinition::dictionaryOf(pDb.get(), KaDbPdfDefinition::desc(), false).isNull());
  const KaDbObjectId pdf = KaDbUnderlayDefinition::dictionaryOf(pDb.get(), KaDbPdfDefinition::desc(), true);
  const KaDbObjectId dgn = KaDbUnderlayDefinition::dictionaryOf(pDb.get(), KaDbDgnDefinition::desc(), true);
  EXPECT_FALSE(pdf.isNull());
  EXPECT_NE(pdf, dgn);
  KaDbDictionaryPtr pNamed = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject().get());
  EXPECT_EQ(pNamed->getAt(KaString(L"ACAD_PDFDEFINITIONS")), pdf);
  // Asking again with true returns the existing dictionary instead of making a second one.
  EXPECT_EQ(KaDbUnderlayDefinition::dictionaryOf(pDb.get(), KaDbPdfDefinition::desc(), true), pdf);
  // A reference class has no definition dictionary, so it throws, as does a null database.
  EXPECT_THROW(KaDbUnderlayDefinition::dictionaryOf(pDb.get(), KaDbPdfReference::desc(), true), KaError);
  EXPECT_THROW(KaDbUnderlayDefinition::dictionaryOf(nullptr, KaDbPdfDefinition::desc(), true), KaError);
}
