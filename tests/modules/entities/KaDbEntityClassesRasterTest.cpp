/*
 * Tests that build raster and wipeout objects in code or from hand-written DXF groups, then check
 * them through in-memory filers, audits, geometry calls and system variables. The fixture gives a
 * test a database whose standard tables and named-objects dictionary are already in place, which
 * the settings and image dictionary tests rely on. One table pairs makers with comparers, and a
 * single round-trip test walks it. The remaining tests handle what plain equality can't show:
 * group order, log lines, finding counts and reference counts. Several depend on pointers being
 * closed before the next check reads the drawing.
 */
#include "KaDbAuditInfo.h"
#include "KaDbDictionary.h"
#include "KaDbRasterImage.h"
#include "KaDbRasterImageDef.h"
#include "KaDbRasterImageDefReactor.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbRasterImageSteps.h"
#include "KaDbRasterVariables.h"
#include "KaDbSymbolTable.h"
#include "KaDbWipeout.h"
#include "KaDbWipeoutVariables.h"
#include "KaEntityClassFixture.h"
#include "KaFileDependencyManager.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"
#include "KaStaticRxObject.h"

#include <functional>
#include <vector>

// IMAGE, WIPEOUT, IMAGEDEF, IMAGEDEF_REACTOR, RASTERVARIABLES and WIPEOUTVARIABLES: every field through
// every version's DXF and DWG form (both filer kinds), the forms drawings give, the version gate of the
// inverted clip, audit findings and repairs, transformBy and extents, and the frame variables the core
// reaches through the settings objects.
namespace
{
// Shared database for the tests, with short ways to set and read system variables and to look up a
// key in the named-objects dictionary.
class Raster : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    // The standard tables and dictionaries (named-objects dictionary included), as a repairing audit makes them.
    kadbCreateStandardTables(m_pDb.get());
    // Without this repairing pass the named-objects dictionary could not be counted on, and
    // namedEntry opens it without checking its id.
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    m_pDb->KaDbObject::audit(&audit);
  }
  // Turns a thrown KaError into its code, so a refused value can be compared like a plain result.
  // Other exception types pass through and fail the test. The value is narrowed to 16 bits.
  KaResult set(const wchar_t* name, int value)
  {
    try
    {
      m_pDb->setSysVar(KaString(name), KaResBuf::newRb(5003, static_cast<KaInt16>(value)).get());
      return eOk;
    }
    catch (const KaError& e)
    {
      return e.code();
    }
  }
  // Reads the value as a 16-bit integer, so it suits only variables of that type.
  int get(const wchar_t* name) { return m_pDb->getSysVar(KaString(name))->getInt16(); }
  // Gives a null id when the key is absent, which the tests use to show that no settings object
  // exists yet.
  KaDbObjectId namedEntry(const wchar_t* key)
  {
    KaDbDictionaryPtr pNamed = KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().openObject().get());
    return pNamed->getAt(KaString(key));
  }
};

using Row = KaClassRow;

// An unchecked cast: the caller must already know the class. The comparers meet this because a
// row's maker decides what they are given.
template <class T>
const T* as(const KaDbObject* p)
{
  return static_cast<const T*>(p);
}

// Also used for wipeouts, through their image base. Clip points must match exactly, in order and
// in number, so a closing point lost or added on the way fails; the origin and the two vectors are
// compared with kaNear. The inverted clip is not part of this comparison and has its own test.
bool sameImage(const KaDbObject* a, const KaDbObject* b)
{
  const auto *x = as<KaDbRasterImage>(a), *y = as<KaDbRasterImage>(b);
  const std::vector<KaGePoint2d> p = x->clipBoundary(), q = y->clipBoundary();
  if (p.size() != q.size())
    return false;
  // The sizes were found equal above, so the index is within both lists.
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i].x != q[i].x || p[i].y != q[i].y)
      return false;
  return kaNear(x->origin(), y->origin()) && kaNear(x->uVector(), y->uVector()) &&
         kaNear(x->vVector(), y->vVector()) && x->imageSize() == y->imageSize() &&
         x->displayOptions() == y->displayOptions() && x->isClipped() == y->isClipped() &&
         x->brightness() == y->brightness() && x->contrast() == y->contrast() && x->fade() == y->fade() &&
         x->clipBoundaryType() == y->clipBoundaryType();
}

// Fills the fields that images and wipeouts share. The argument p comes from a temporary smart
// pointer that lives until the caller's return statement ends, so the KaDbObjectPtr that keeps the
// object must be built in here.
template <class T>
KaDbObjectPtr image(T* p, KaDbRasterImage::ClipBoundaryType type, const std::vector<KaGePoint2d>& clip)
{
  EXPECT_EQ(p->setOrientation({3, 4, 5}, {0.5, 0, 0}, {0, 0.25, 0.1}), eOk);
  EXPECT_EQ(p->setImageSize({640, 480}), eOk);
  p->setDisplayOptions(KaDbRasterImage::kShow | KaDbRasterImage::kTransparent);
  p->setClipped(true);
  // Brightness, contrast and fade get three different numbers, so two fields swapped in reading or
  // writing show up as a difference.
  EXPECT_EQ(p->setBrightness(70), eOk);
  EXPECT_EQ(p->setContrast(30), eOk);
  EXPECT_EQ(p->setFade(20), eOk);
  EXPECT_EQ(p->setClipBoundary(type, clip), eOk);
  return KaDbObjectPtr(p);
}

// A row holds a name, a maker and a comparer. The expectations inside a maker run when the maker
// is called, not when this table is set up.
const Row kRows[] = {
    {"IMAGE",
     [] {
       return image(KaDbRasterImage::createObject().get(), KaDbRasterImage::kRect,
                    {KaGePoint2d(10.5, 20.5), KaGePoint2d(300.5, 400.5)});
     },
     sameImage},
    {"WIPEOUT",
     [] {
       // Closed as DXF gives it; DWG holds it open.
       return image(KaDbWipeout::createObject().get(), KaDbRasterImage::kPoly,
                    {KaGePoint2d(-0.5, -0.5), KaGePoint2d(0.5, -0.5), KaGePoint2d(0.0, 0.5), KaGePoint2d(-0.5, -0.5)});
     },
     sameImage},
    {"IMAGEDEF",
     [] {
       KaDbRasterImageDefPtr p = KaDbRasterImageDef::createObject();
       // The relative path, with its backslash and space, has to come back character for
       // character.
       p->setSourceFileName(L".\\maps\\sheet 1.png");
       EXPECT_EQ(p->setSize({1000, 667}), eOk);
       // The two pixel sizes differ, so an exchange of width and height is noticed.
       EXPECT_EQ(p->setResolutionMMPerPixel({0.25, 0.5}), eOk);
       EXPECT_EQ(p->setResolutionUnits(KaDbRasterImageDef::kInch), eOk);
       p->setLoaded(true);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbRasterImageDef>(a), *y = as<KaDbRasterImageDef>(b);
       return x->sourceFileName() == y->sourceFileName() && x->size() == y->size() &&
              x->resolutionMMPerPixel() == y->resolutionMMPerPixel() &&
              x->resolutionUnits() == y->resolutionUnits() && x->isLoaded() == y->isLoaded();
     }},
    {"RASTERVARIABLES",
     [] {
       KaDbRasterVariablesPtr p = KaDbRasterVariables::createObject();
       EXPECT_EQ(p->setFrameMode(KaDbRasterVariables::kFrameOnPlotted), eOk);
       EXPECT_EQ(p->setImageQuality(KaDbRasterVariables::kDraft), eOk);
       EXPECT_EQ(p->setImageUnits(6), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbRasterVariables>(a), *y = as<KaDbRasterVariables>(b);
       return x->frameMode() == y->frameMode() && x->imageQuality() == y->imageQuality() &&
              x->imageUnits() == y->imageUnits();
     }},
    {"WIPEOUTVARIABLES",
     [] {
       KaDbWipeoutVariablesPtr p = KaDbWipeoutVariables::createObject();
       p->setFrameVisible(false);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       return as<KaDbWipeoutVariables>(a)->frameVisible() == as<KaDbWipeoutVariables>(b)->frameVisible();
     }},
};

} // namespace

TEST_F(Raster, RoundTripInEveryVersionAndBothForms)
{
  for (const Row& row : kRows)
    kaExpectRoundTrip(row);
}

// A wipeout as drawings give it: its own marker straight after the entity's, the polygon closed by its
// first point again; written back group for group, and to DWG without the closing point.
TEST_F(Raster, WipeoutFragmentReadsAndWritesBackAsGiven)
{
  // The groups are written by hand in the order the reader and the later comparison expect; moving
  // one changes what is tested.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbWipeout"));
  dxf.wrInt32(90, 0);
  dxf.wrPoint3d(10, KaGePoint3d(-1045, -130, 0), -1);
  dxf.wrVector3d(11, KaGeVector3d(1045, 0, 0), -1);
  dxf.wrVector3d(12, KaGeVector3d(0, 1045, 0), -1);
  dxf.wrVector2d(13, KaGeVector2d(1, 1), -1);
  dxf.wrObjectId(340, KaDbObjectId());
  dxf.wrInt16(70, 7);
  dxf.wrInt8(280, 1);
  dxf.wrInt8(281, 50);
  dxf.wrInt8(282, 50);
  dxf.wrInt8(283, 0);
  dxf.wrObjectId(360, KaDbObjectId());
  dxf.wrInt16(71, 2);
  // The count includes the repeated first point: four corners make five points here, while the DWG
  // form checked below holds four.
  dxf.wrInt32(91, 5);
  for (const KaGePoint2d& p : {KaGePoint2d(-0.5, 0.5), KaGePoint2d(0.5, 0.5), KaGePoint2d(0.5, 0.375),
                               KaGePoint2d(-0.5, 0.375), KaGePoint2d(-0.5, 0.5)})
    dxf.wrPoint2d(14, p, -1);
  dxf.wrBool(290, false);
  KaDbWipeoutPtr p = KaDbWipeout::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->clipBoundaryType(), KaDbRasterImage::kPoly);
  EXPECT_EQ(p->clipBoundary().size(), 5u);
  EXPECT_TRUE(kaNear(p->uVector(), KaGeVector3d(1045, 0, 0)));
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // The entity's marker first (no layer outside a drawing).
  ASSERT_EQ(out.groups.size(), dxf.groups.size() + 1);
  // Index i + 1 steps over the entity's own marker. Only the group codes are compared, not their
  // values.
  for (std::size_t i = 0; i < dxf.groups.size(); ++i)
    EXPECT_EQ(out.groups[i + 1].code, dxf.groups[i].code) << i;

  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  kaImageDwgOut<KaDbWipeout>(p.get(), &dwg);
  dwg.rewind();
  // The fields before the clip boundary are read away one at a time. A filer hands values back in
  // the order written, so each read must match the type at that place or the two checks at the end
  // look at the wrong values.
  EXPECT_EQ(dwg.rdInt32(), 0);
  dwg.rdPoint3d();
  dwg.rdVector3d();
  dwg.rdVector3d();
  dwg.rdVector2d();
  dwg.rdInt16();
  dwg.rdBool();
  for (int i = 0; i < 3; ++i)
    dwg.rdUInt8();
  dwg.rdBool(); // 2010 on: inverted clip
  EXPECT_EQ(dwg.rdInt16(), 2);
  EXPECT_EQ(dwg.rdInt32(), 4); // open
  // The reads above moved the filer on, so it has to go back to the start before a whole object is
  // read from it.
  dwg.rewind();
  KaDbWipeoutPtr pBack = KaDbWipeout::createObject();
  ASSERT_EQ(kaImageDwgIn<KaDbWipeout>(pBack.get(), &dwg), eOk);
  EXPECT_EQ(pBack->clipBoundary().size(), 5u); // closed again
}

// The inverted clip is held from 2010: before, it is left out and named.
TEST_F(Raster, InvertedClipBefore2010IsNamedAsLeftOut)
{
  KaDbRasterImagePtr p = KaDbRasterImage::createObject();
  p->setClipInverted(true);
  m_pDb->addKaDbObject(p);
  // One version on each side of the limit, so the same lines check both the loss and the keeping
  // of the flag.
  for (KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2010})
  {
    // Emptied before each write, so that a message from the earlier version or the other file form
    // is not counted for this one.
    m_host.lines.clear();
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    dxf.setDatabase(m_pDb);
    dxf.setFilerType(KaDb::kFileFiler);
    p->dxfOutFields(&dxf);
    bool written = false;
    for (const auto& g : dxf.groups)
      written = written || g.code == 290;
    EXPECT_EQ(written, version == KaDb::kDHL_2010);
    EXPECT_EQ(logged(L"group 290 (clipped to the outside of its boundary) left out, DXF AC1021 cannot hold it"),
              version == KaDb::kDHL_2007);
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    dwg.setDatabase(m_pDb);
    dwg.setFilerType(KaDb::kFileFiler);
    m_host.lines.clear();
    p->dwgOutFields(&dwg);
    EXPECT_EQ(logged(L"left out, DWG AC1021 cannot hold it"), version == KaDb::kDHL_2007);
    KaDbRasterImagePtr pBack = KaDbRasterImage::createObject();
    dwg.rewind();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk);
    // For 2007 the flag was never written, so the new object reads back as not inverted; for 2010
    // it returns as set.
    EXPECT_EQ(pBack->isClipInverted(), version == KaDb::kDHL_2010);
  }
}

// The bad values come in through dxfInFields because the setters refuse some of them:
// setOrientation rejects parallel vectors and setClipBoundary a polygon of two points, yet both
// must reach the audit.
TEST_F(Raster, AuditFindsAndRepairsOwnFields)
{
  // The number of findings is exact, so an audit that reports one fault twice fails as well as one
  // that misses it.
  struct Case
  {
    const char* name;
    std::function<KaDbObjectPtr()> make;
    int findings;
  } cases[] = {
      {"IMAGE size, brightness, clip",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbRasterImage"));
         // Three faults, one finding each: a width of 0, a brightness of 120, and a polygon
         // boundary (type 2) with only two points.
         dxf.wrVector2d(13, KaGeVector2d(0, 10), -1);
         dxf.wrInt8(281, 120);
         dxf.wrInt16(71, 2);
         dxf.wrInt32(91, 2);
         dxf.wrPoint2d(14, KaGePoint2d(0, 0), -1);
         dxf.wrPoint2d(14, KaGePoint2d(1, 1), -1);
         KaDbRasterImagePtr p = KaDbRasterImage::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       },
       3},
      {"WIPEOUT pixel vectors",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbWipeout"));
         // Both vectors run along x, so they span no area; the pair counts as one finding, not
         // two.
         dxf.wrVector3d(11, KaGeVector3d(1, 0, 0), -1);
         dxf.wrVector3d(12, KaGeVector3d(2, 0, 0), -1);
         KaDbWipeoutPtr p = KaDbWipeout::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       },
       1},
      {"IMAGEDEF pixel size and units",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbRasterImageDef"));
         // The negative pixel width and the unit value 7 are the two findings.
         dxf.wrVector2d(11, KaGeVector2d(-1, 1), -1);
         dxf.wrUInt8(281, 7);
         KaDbRasterImageDefPtr p = KaDbRasterImageDef::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       },
       2},
      {"RASTERVARIABLES quality",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbRasterVariables"));
         dxf.wrInt16(71, 4);
         KaDbRasterVariablesPtr p = KaDbRasterVariables::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       },
       1},
  };
  for (const Case& c : cases)
  {
    KaDbObjectPtr p = c.make();
    m_pDb->addKaDbObject(p);
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    EXPECT_EQ(audit.numErrors(), c.findings) << c.name;
    // A fresh audit object starts its count at zero, so 0 here means the first pass really
    // repaired the fields and did not just report them.
    KaDbAuditInfo again;
    again.setFixErrors(true);
    p->audit(&again);
    EXPECT_EQ(again.numErrors(), 0) << c.name;
  }
}

TEST_F(Raster, TransformByAndExtents)
{
  KaDbRasterImagePtr p = KaDbRasterImage::createObject();
  ASSERT_EQ(p->setOrientation({5, 5, 0}, {1, 0, 0}, {0, 1, 0}), eOk);
  ASSERT_EQ(p->setImageSize({10, 20}), eOk);
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), KaGePoint3d(5, 5, 0)));
  // Ten columns of 1 along x and twenty rows of 1 along y, from (5, 5), reach (15, 25).
  EXPECT_TRUE(kaNear(box.maxPoint(), KaGePoint3d(15, 25, 0)));
  // Clipped to the top-left quarter: rows count down from the top.
  p->setClipped(true);
  // Pixel centres lie on whole numbers, so -0.5 is the outer edge of the first pixel. From -0.5 to
  // 4.5 is 5 columns, giving x from 5 to 10; from -0.5 to 9.5 is 10 rows, counted down from the
  // top at y = 25, giving y from 15 to 25.
  ASSERT_EQ(p->setClipBoundary(KaDbRasterImage::kRect, {KaGePoint2d(-0.5, -0.5), KaGePoint2d(4.5, 9.5)}), eOk);
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), KaGePoint3d(5, 15, 0)));
  EXPECT_TRUE(kaNear(box.maxPoint(), KaGePoint3d(10, 25, 0)));

  // The right-hand matrix acts first: the origin (5, 5, 0) moves to (6, 5, 0) and is then doubled
  // to (12, 10, 0). The vectors are only scaled, since a translation does not touch them.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::scaling(2.0) * KaGeMatrix3d::translation({1, 0, 0})), eOk);
  EXPECT_TRUE(kaNear(p->origin(), KaGePoint3d(12, 10, 0)));
  EXPECT_TRUE(kaNear(p->uVector(), KaGeVector3d(2, 0, 0)));
  // A scaling by zero would flatten the image, so it is refused, and the vector check after it
  // shows that the image kept its earlier state.
  EXPECT_EQ(p->transformBy(KaGeMatrix3d::scaling(0.0)), eInvalidInput);
  EXPECT_TRUE(kaNear(p->vVector(), KaGeVector3d(0, 2, 0)));
  EXPECT_EQ(p->setOrientation({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), eInvalidInput);
  EXPECT_EQ(p->setClipBoundary(KaDbRasterImage::kPoly, {KaGePoint2d(0, 0), KaGePoint2d(1, 1)}), eInvalidInput);
}

// IMAGEFRAME lives in the raster settings (read adds them, with the units of INSUNITS), WIPEOUTFRAME in
// the header and the wipeout settings, FRAME sets them all.
TEST_F(Raster, FrameVariablesReachTheSettingsObjects)
{
  m_pDb->setINSUNITS(KaDb::kUnitsMillimeters);
  // This must come before the first read of IMAGEFRAME, because that read is what adds the
  // settings object.
  ASSERT_TRUE(namedEntry(KaDbRasterVariables::kDictionaryKey).isNull());
  EXPECT_EQ(get(L"IMAGEFRAME"), 1);
  KaDbRasterVariablesPtr pVars = KaDbRasterVariables::openRasterVariables(m_pDb.get(), KaDb::kForRead);
  ASSERT_FALSE(pVars.isNull());
  // Millimetres are 4 in INSUNITS and 1 in the raster settings, the same pair the units test below
  // lists.
  EXPECT_EQ(pVars->imageUnits(), 1);
  EXPECT_EQ(pVars->objectId(), namedEntry(KaDbRasterVariables::kDictionaryKey));
  // Let go before the next step, so the object is not still held open for reading when IMAGEFRAME
  // changes it.
  pVars.release();

  // The variable and the stored frame mode are numbered differently: 2 is stored as mode 3 and
  // reads back as 2.
  EXPECT_EQ(set(L"IMAGEFRAME", 2), eOk);
  EXPECT_EQ(KaDbRasterVariables::openRasterVariables(m_pDb.get(), KaDb::kForRead)->frameMode(), 3);
  EXPECT_EQ(get(L"IMAGEFRAME"), 2);
  EXPECT_EQ(m_pDb->getFRAME(), 3);
  EXPECT_EQ(set(L"IMAGEFRAME", 3), eInvalidInput); // out of range: nothing stored
  // Shown-not-plotted (2) reads 1 and stays through FRAME 1.
  KaDbRasterVariables::openRasterVariables(m_pDb.get(), KaDb::kForWrite)->setFrameMode(2);
  EXPECT_EQ(set(L"FRAME", 1), eOk);
  EXPECT_EQ(KaDbRasterVariables::openRasterVariables(m_pDb.get(), KaDb::kForRead)->frameMode(), 2);
  EXPECT_EQ(m_pDb->getFRAME(), 1);
  EXPECT_EQ(m_pDb->getPDFFRAME(), 1);

  ASSERT_TRUE(KaDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), KaDb::kForRead).isNull() == false);
  EXPECT_EQ(set(L"WIPEOUTFRAME", 0), eOk);
  EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), 0);
  EXPECT_FALSE(KaDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), KaDb::kForRead)->frameVisible());
  // The settings object answers only visible or not, and 2 counts as visible, so the exact number
  // is checked through the variable.
  EXPECT_EQ(set(L"WIPEOUTFRAME", 2), eOk);
  EXPECT_TRUE(KaDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), KaDb::kForRead)->frameVisible());
  EXPECT_EQ(get(L"WIPEOUTFRAME"), 2);
  EXPECT_THROW(KaDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), KaDb::kForWrite)->setFrameVisible(true, true),
               KaError);
}

// Another class under "ACAD_IMAGE_VARS": IMAGEFRAME reads 1, nothing is made, and setting it changes nothing.
TEST_F(Raster, ImageFrameWithAnotherObjectUnderItsKey)
{
  {
    // The inner block closes the dictionary, open for writing here, before namedEntry opens it
    // again for reading.
    KaDbDictionaryPtr pNamed =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForWrite).get());
    pNamed->setAt(KaString(KaDbRasterVariables::kDictionaryKey), KaDbDictionary::createObject().get());
  }
  const KaDbObjectId held = namedEntry(KaDbRasterVariables::kDictionaryKey);
  EXPECT_EQ(get(L"IMAGEFRAME"), 1);
  // Gives FRAME a known value, so the check after the refused IMAGEFRAME can tell that nothing was
  // changed.
  m_pDb->setFRAME(1);
  EXPECT_EQ(set(L"IMAGEFRAME", 0), eInvalidInput);
  // The same id as before shows that the foreign object was neither replaced nor removed.
  EXPECT_EQ(namedEntry(KaDbRasterVariables::kDictionaryKey), held);
  EXPECT_EQ(m_pDb->getFRAME(), 1);
  // Without a database the two lookups differ: the settings one returns null, while
  // imageDictionary throws. With a database but no image dictionary, imageDictionary returns null
  // and does not create one.
  EXPECT_TRUE(KaDbRasterVariables::openRasterVariables(nullptr, KaDb::kForRead).isNull());
  EXPECT_THROW(KaDbRasterImageDef::imageDictionary(nullptr), KaError);
  EXPECT_TRUE(KaDbRasterImageDef::imageDictionary(m_pDb.get()).isNull());
  const KaDbObjectId images = KaDbRasterImageDef::createImageDictionary(m_pDb.get());
  EXPECT_FALSE(images.isNull());
  EXPECT_EQ(KaDbRasterImageDef::imageDictionary(m_pDb.get()), images);
}

// A drawing without a named-objects dictionary can hold no settings object: IMAGEFRAME reads 1, and
// setting it or WIPEOUTFRAME fails before anything is stored.
TEST_F(Raster, FramesOfADrawingWithoutNamedObjects)
{
  KaDbDatabasePtr pBare = m_host.createDatabase(false);
  ASSERT_TRUE(pBare->getNamedObjectsDictionaryId().isNull());
  EXPECT_EQ(pBare->getSysVar(KaString(L"IMAGEFRAME"))->getInt16(), 1);
  // Remembered before the attempts, so the last check compares with the real starting value and
  // not an assumed default.
  const int frame = pBare->getFRAME();
  for (const wchar_t* name : {L"IMAGEFRAME", L"WIPEOUTFRAME", L"FRAME"})
  {
    KaResult res = eOk;
    try
    {
      pBare->setSysVar(KaString(name), KaResBuf::newRb(5003, KaInt16(0)).get());
    }
    catch (const KaError& e)
    {
      res = e.code();
    }
    EXPECT_EQ(res, eInvalidInput) << KaString(name).toUtf8();
  }
  // Still 1 although 0 was asked for: a refusal that came after the header had been written would
  // show here.
  EXPECT_EQ(pBare->getWIPEOUTFRAME(), 1);
  EXPECT_EQ(pBare->getFRAME(), frame);
}

TEST_F(Raster, UnitsOfANewSettingsObjectFollowInsunits)
{
  // Pairs of an INSUNITS value and the raster unit it becomes. The numbers can't be copied across,
  // as 4 becomes 1 and 10 becomes 7; 21 and 24 give 0, the same as 0 itself.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 5}, {2, 6}, {3, 8}, {4, 1}, {5, 2},   {6, 3},  {7, 4},
                                       {8, 9}, {9, 10}, {10, 7}, {11, 11}, {20, 20}, {21, 0}, {24, 0}};
  for (const auto& [insunits, units] : cases)
    EXPECT_EQ(KaDbRasterVariables::unitsOfInsunits(insunits), units) << insunits;
}

namespace
{
// References to the image file in the drawing's file dependency list; 0 without an entry.
int imageUses(KaDbDatabase* pDb, const wchar_t* name)
{
  // The entry is read only after eOk, so a name not in the list gives 0 without touching the
  // pointer.
  KaFileDependencyInfoPtr pEntry;
  return kadbFileDependencyManager(pDb)->getEntry(KaString(L"Acad:Image"), KaString(name), pEntry, true) == eOk
             ? static_cast<int>(pEntry->m_referenceCount)
             : 0;
}
} // namespace

TEST_F(Raster, AnImageDefinitionKeepsItsFileInTheDrawingsFileList)
{
  const KaDbObjectId dictionary = KaDbRasterImageDef::createImageDictionary(m_pDb.get());
  // The definition goes into the dictionary before it gets its file name, so this covers naming an
  // object already in the drawing. Both pointers close when the lambda returns, before any count
  // is read.
  const auto addDef = [&](const wchar_t* key, const wchar_t* file) {
    KaDbDictionaryPtr pImages = KaDbDictionary::cast(dictionary.safeOpenObject(KaDb::kForWrite).get());
    KaDbRasterImageDefPtr pDef = KaDbRasterImageDef::createObject();
    const KaDbObjectId id = pImages->setAt(KaString(key), pDef.get());
    pDef->setSourceFileName(KaString(file));
    return id;
  };
  const KaDbObjectId a = addDef(L"A", L"a.png");
  addDef(L"B", L"a.png");
  // Two definitions of one file share a single entry with a count of 2.
  EXPECT_EQ(imageUses(m_pDb.get(), L"a.png"), 2);
  // The returned pointer is a temporary in the calls below, so the definition is closed again at
  // the end of each statement, before the counts are checked.
  const auto open = [](const KaDbObjectId& id) {
    return KaDbRasterImageDefPtr(KaDbRasterImageDef::cast(id.safeOpenObject(KaDb::kForWrite, true).get()));
  };
  // A new name moves this definition's use only.
  open(a)->setSourceFileName(KaString(L"b.png"));
  EXPECT_EQ(imageUses(m_pDb.get(), L"a.png"), 1);
  EXPECT_EQ(imageUses(m_pDb.get(), L"b.png"), 1);
  // Erased it leaves the list.
  open(a)->erase(true);
  EXPECT_EQ(imageUses(m_pDb.get(), L"b.png"), 0);
  // A definition not in a drawing yet enters its name when it is added and closed.
  KaDbRasterImageDefPtr pLoose = KaDbRasterImageDef::createObject();
  pLoose->setSourceFileName(KaString(L"c.png"));
  {
    KaDbDictionaryPtr pImages = KaDbDictionary::cast(dictionary.safeOpenObject(KaDb::kForWrite).get());
    pImages->setAt(KaString(L"C"), pLoose.get());
  }
  // The last pointer held here must go for the definition to close, and closing is when its name
  // enters the list; the inner block has already closed the dictionary.
  pLoose.release();
  EXPECT_EQ(imageUses(m_pDb.get(), L"c.png"), 1);
}
