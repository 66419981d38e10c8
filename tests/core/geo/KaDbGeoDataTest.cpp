/*
 * Tests a drawing's geographic data object: its defaults and setters, its place in the drawing,
 * and its reading and writing as DWG and DXF. Most filing tests follow one path: filled() builds
 * an object, a memory filer takes its fields, a new object reads them back, and expectSame()
 * compares the two. The file version set on the filer before writing decides which of three object
 * versions comes out, and version 1 is the legacy form with its own layout. Other tests compose
 * the input group by group to reach data that the writer would not produce.
 */
#include "../tables/KaTablesFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataImpl.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class GeoData : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    // A drawing with its model and paper space blocks.
    KaDbBlockTablePtr pTable = addSpaceBlocks();
    // The fixture gives up its reference to the table before a test body starts.
    pTable.release();
  }

  // A geo data object with every field away from its default.
  static KaDbGeoDataPtr filled(bool sameVertical = false)
  {
    // With sameVertical the vertical unit equals the horizontal one; the callers ask for this when
    // they write the legacy form. Otherwise a free scale of 0.5 is set, which the newer forms must
    // bring back.
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    p->setCoordinateType(KaDbGeoData::kCoordTypGrid);
    p->setDesignPoint(KaGePoint3d(100.0, 200.0, 3.0));
    p->setReferencePoint(KaGePoint3d(8.5, 47.25, 410.0));
    p->setHorizontalUnits(static_cast<KaDb::UnitsValue>(2));
    if (sameVertical)
      p->setVerticalUnits(static_cast<KaDb::UnitsValue>(2));
    else
      p->setVerticalUnitScale(0.5);
    p->setUpDirection(KaGeVector3d(0.0, 0.0, 2.0));
    // Stored at unit length, as (0.6, 0.8).
    p->setNorthDirectionVector(KaGeVector2d(3.0, 4.0));
    p->setScaleEstimationMethod(KaDbGeoData::kScaleEstMethodUserDefined);
    p->setScaleFactor(1.25);
    p->setDoSeaLevelCorrection(true);
    p->setSeaLevelElevation(12.5);
    p->setCoordinateProjectionRadius(6378137.0);
    p->setGeoRSSTag(KaString(L"<georss/>"));
    p->setObservationFrom(KaString(L"from"));
    p->setObservationTo(KaString(L"to"));
    p->setObservationCoverage(KaString(L"coverage"));
    KaArray<KaGePoint2d> src, dst;
    src.append(KaGePoint2d(0, 0));
    src.append(KaGePoint2d(10, 0));
    src.append(KaGePoint2d(10, 10));
    dst.append(KaGePoint2d(8, 47));
    dst.append(KaGePoint2d(8.01, 47));
    dst.append(KaGePoint2d(8.01, 47.01));
    // Both lists must have the same length, or the call is refused and the mesh stays empty. The
    // face added next uses the indices 0, 1 and 2 of these three pairs.
    p->setMeshPointMaps(src, dst);
    p->addMeshFace(0, 0, 1, 2);
    // Written straight into the implementation object, so the text is stored as it stands and
    // needs no geographic module to recognise it.
    KaDbGeoDataImpl::getImpl(p.get())->m_coordinateSystem = KaString(L"UTM84-32N");
    return p;
  }

  // Everything both objects are expected to share after a round trip.
  static void expectSame(const KaDbGeoData* a, const KaDbGeoData* b, bool legacy)
  {
    // Values are compared exactly, except for the north direction below.
    EXPECT_EQ(a->coordinateType(), b->coordinateType());
    EXPECT_EQ(a->designPoint(), b->designPoint());
    EXPECT_EQ(a->referencePoint(), b->referencePoint());
    EXPECT_EQ(a->horizontalUnitScale(), b->horizontalUnitScale());
    EXPECT_EQ(a->horizontalUnits(), b->horizontalUnits());
    // Vertical units are left out for object version 1, so a legacy round trip says nothing about
    // them.
    if (!legacy)
    {
      EXPECT_EQ(a->verticalUnitScale(), b->verticalUnitScale());
      EXPECT_EQ(a->verticalUnits(), b->verticalUnits());
    }
    EXPECT_EQ(a->upDirection(), b->upDirection());
    // The tolerance is needed because DXF carries the direction as an angle, and turning it back
    // into a vector rounds.
    EXPECT_NEAR(a->northDirection(), b->northDirection(), 1e-12);
    EXPECT_EQ(a->scaleEstimationMethod(), b->scaleEstimationMethod());
    EXPECT_EQ(a->scaleFactor(), b->scaleFactor());
    EXPECT_EQ(a->doSeaLevelCorrection(), b->doSeaLevelCorrection());
    EXPECT_EQ(a->seaLevelElevation(), b->seaLevelElevation());
    EXPECT_EQ(a->coordinateProjectionRadius(), b->coordinateProjectionRadius());
    EXPECT_EQ(a->coordinateSystem(), b->coordinateSystem());
    EXPECT_EQ(a->geoRSSTag(), b->geoRSSTag());
    EXPECT_EQ(a->observationFrom(), b->observationFrom());
    EXPECT_EQ(a->observationTo(), b->observationTo());
    EXPECT_EQ(a->observationCoverage(), b->observationCoverage());
    KaArray<KaGePoint2d> as, ad, bs, bd;
    a->getMeshPointMaps(as, ad);
    b->getMeshPointMaps(bs, bd);
    // Stops here on different lengths, since the loop below indexes both lists with one counter. A
    // failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(as.length(), bs.length());
    ASSERT_EQ(ad.length(), bd.length());
    for (unsigned i = 0; i < as.length(); ++i)
      EXPECT_TRUE(as[i] == bs[i] && ad[i] == bd[i]) << i;
    ASSERT_EQ(a->numMeshFaces(), b->numMeshFaces());
    for (int i = 0; i < a->numMeshFaces(); ++i)
    {
      KaInt32 x[3], y[3];
      a->getMeshFace(i, x[0], x[1], x[2]);
      b->getMeshFace(i, y[0], y[1], y[2]);
      EXPECT_TRUE(x[0] == y[0] && x[1] == y[1] && x[2] == y[2]) << i;
    }
  }

  static std::vector<int> codesOf(const KaMemoryDxfFiler& dxf)
  {
    std::vector<int> codes;
    for (const auto& g : dxf.groups)
      codes.push_back(g.code);
    return codes;
  }

  // The groups of the object's own data, from its subclass marker on.
  static std::size_t ownStart(const KaMemoryDxfFiler& dxf)
  {
    // Gives the index just after the marker, so groups of the base class with the same codes are
    // not mistaken for the object's own. Without a marker the result is the number of groups,
    // which callers must check before they index.
    for (std::size_t i = 0; i < dxf.groups.size(); ++i)
      if (dxf.groups[i].code == 100 && dxf.groups[i].text == KaString(L"AcDbGeoData"))
        return i + 1;
    return dxf.groups.size();
  }
};

TEST_F(GeoData, NewObjectHasTheDefaults)
{
  KaDbGeoDataPtr p = KaDbGeoData::createObject();
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypUnknown);
  EXPECT_EQ(p->horizontalUnits(), static_cast<KaDb::UnitsValue>(6));
  EXPECT_EQ(p->verticalUnitScale(), 1.0);
  EXPECT_EQ(p->upDirection(), KaGeVector3d::kZAxis);
  EXPECT_EQ(p->northDirection(), 0.0);
  EXPECT_EQ(p->scaleEstimationMethod(), KaDbGeoData::kScaleEstMethodReferencePoint);
  EXPECT_EQ(KaDbGeoDataImpl::getImpl(p.get())->m_fileMaintenance, 55);
  EXPECT_TRUE(p->getMatrixToLLA().isIdentity());
  KaSmartPtr<KaDbGeoCoordinateSystemTransformer> pNone;
  // The result has no name here and is compared as a raw code.
  EXPECT_EQ(p->getSimpleTransformerToLLA(pNone), static_cast<KaResult>(420));
  // The DXF name and the class name differ; the subclass marker that ownStart() looks for carries
  // the class name.
  EXPECT_EQ(KaDbGeoData::desc()->dxfName(), KaString(L"GEODATA"));
  EXPECT_EQ(KaDbGeoData::desc()->name(), KaString(L"AcDbGeoData"));
}

TEST_F(GeoData, SettersCheckAndNormalise)
{
  KaDbGeoDataPtr p = KaDbGeoData::createObject();
  // A zero vector has no direction, so both setters refuse it and leave the old value, as the up
  // direction shows two lines on.
  EXPECT_EQ(p->setUpDirection(KaGeVector3d()), eInvalidInput);
  EXPECT_EQ(p->setNorthDirectionVector(KaGeVector2d()), eInvalidInput);
  EXPECT_EQ(p->upDirection(), KaGeVector3d::kZAxis);
  // The vector is scaled to unit length: (3, 4) has length 5 and becomes (0.6, 0.8).
  ASSERT_EQ(p->setNorthDirectionVector(KaGeVector2d(3.0, 4.0)), eOk);
  EXPECT_NEAR(p->northDirectionVector().x, 0.6, 1e-15);
  EXPECT_NEAR(p->northDirectionVector().y, 0.8, 1e-15);
  // The angle is measured from the Y axis towards X, hence x comes first in atan2. Here it is
  // about 0.6435 radians, and a north along Y gives the default 0.
  EXPECT_DOUBLE_EQ(p->northDirection(), std::atan2(0.6, 0.8));
  // Unit and scale move together: choosing a unit sets its scale, while setting a scale directly
  // makes the unit undefined.
  p->setHorizontalUnits(static_cast<KaDb::UnitsValue>(1));
  EXPECT_DOUBLE_EQ(p->horizontalUnitScale(), 0.0254);
  p->setHorizontalUnitScale(2.0);
  EXPECT_EQ(p->horizontalUnits(), KaDb::kUnitsUndefined);
  // A negative index is refused, but one past the end appends: index 10 on an empty list makes
  // face 0. Adding at 0 then inserts in front, so the face (0, 1, 2) moves to index 1, where it is
  // read back below.
  EXPECT_EQ(p->addMeshFace(-1, 0, 1, 2), eOutOfRange);
  EXPECT_EQ(p->addMeshFace(10, 0, 1, 2), eOk);
  EXPECT_EQ(p->addMeshFace(0, 3, 4, 5), eOk);
  KaInt32 a = 0, b = 0, c = 0;
  ASSERT_EQ(p->getMeshFace(1, a, b, c), eOk);
  EXPECT_EQ(a, 0);
  // Two faces exist, so 2 is the first index out of range.
  EXPECT_EQ(p->getMeshFace(2, a, b, c), eInvalidInput);
  KaArray<KaGePoint2d> three, two, none;
  for (int i = 0; i < 3; ++i)
    three.append(KaGePoint2d(i, i));
  two.append(KaGePoint2d());
  two.append(KaGePoint2d());
  // Empty lists are refused as well as lists of unequal length, and the point count below shows
  // that neither attempt stored anything.
  EXPECT_EQ(p->setMeshPointMaps(none, none), eInvalidInput);
  EXPECT_EQ(p->setMeshPointMaps(three, two), eInvalidInput);
  // Unlike faces, a point pair cannot be added past the end: index 5 on an empty list is an error.
  // It arrives as an exception, which kaResultOf() turns into a code.
  EXPECT_EQ(kaResultOf([&] { p->addMeshPointMap(5, KaGePoint2d(), KaGePoint2d()); }), eInvalidIndex);
  EXPECT_EQ(p->numMeshPoints(), 0);
  KaGePoint2d s, d;
  EXPECT_EQ(p->getMeshPointMap(0, s, d), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { p->copyFrom(KaDbDictionary::createObject().get()); }), eNotApplicable);
}

TEST_F(GeoData, LivesInTheModelSpaceExtensionDictionary)
{
  KaDbObjectId id;
  // The two failures are told apart: no drawing at all, and a drawing that has no geographic data.
  EXPECT_EQ(kadbGetGeoDataObjId(nullptr, id), eNoDatabase);
  EXPECT_EQ(kadbGetGeoDataObjId(m_pDb.get(), id), eKeyNotFound);
  KaDbGeoDataPtr p = KaDbGeoData::createObject();
  // Posting needs a block to attach to, so setBlockTableRecordId() has to succeed first. A null id
  // and the paper space are both turned down, each with its own code.
  EXPECT_EQ(p->postToDb(id), eNullObjectId);
  EXPECT_EQ(p->setBlockTableRecordId(KaDbObjectId()), eNoDatabase);
  EXPECT_EQ(p->setBlockTableRecordId(m_pDb->getPaperSpaceId()), eInvalidInput);
  ASSERT_EQ(p->setBlockTableRecordId(m_pDb->getModelSpaceId()), eOk);
  ASSERT_EQ(p->postToDb(id), eOk);
  KaDbGeoDataImpl::getImpl(p.get())->m_coordinateSystem = KaString(L"LL84");
  // Lets go of the object before it is opened again through its id.
  p.release();
  // Without the geographic module no system is known: CGEOCS stays empty.
  EXPECT_EQ(m_pDb->getCGEOCS(), KaString());
  KaDbObjectId found;
  ASSERT_EQ(kadbGetGeoDataObjId(m_pDb.get(), found), eOk);
  // The lookup must lead to the very object that postToDb() reported.
  EXPECT_EQ(found, id);
  KaDbGeoDataPtr pBack = KaDbGeoData::cast(found.safeOpenObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pBack.isNull());
  ASSERT_EQ(pBack->eraseFromDb(), eOk);
  pBack.release();
  // Erasing also has to take away the way to the object; otherwise the lookup would still return
  // the id of an erased object.
  EXPECT_EQ(kadbGetGeoDataObjId(m_pDb.get(), found), eKeyNotFound);
}

TEST_F(GeoData, DwgEveryObjectVersionRoundTrips)
{
  // Pairs a file version with the object version it must produce. The values 28 and 30 stand
  // beside the named versions: 28 already gives 2, and 30 already gives 3.
  struct Case
  {
    KaDb::DwgVersion file;
    KaInt32 objectVersion;
  };
  for (const Case c : {Case{KaDb::kDHL_R14, 1}, Case{KaDb::kDHL_2004, 1}, Case{KaDb::kDHL_2007, 1},
                       Case{static_cast<KaDb::DwgVersion>(28), 2}, Case{KaDb::kDHL_2010, 2},
                       Case{static_cast<KaDb::DwgVersion>(30), 3}, Case{KaDb::kDHL_2013, 3}, Case{KaDb::kDHL_2018, 3}})
  {
    const bool legacy = c.objectVersion == 1;
    KaDbGeoDataPtr pSource = filled(legacy);
    KaMemoryDwgFiler dwg;
    // Set before writing, because the layout depends on it.
    dwg.setVersion(c.file);
    pSource->dwgOutFields(&dwg);
    // The object version follows the common data.
    KaMemoryDwgFiler head;
    head.setVersion(c.file);
    // The qualified call writes the base class part alone. Its byte count is the offset at which
    // the object version starts in the full output, so both filers need the same file version.
    pSource->KaDbObject::dwgOutFields(&head);
    dwg.seek(static_cast<KaInt64>(head.bytes().size()), KaDb::kSeekFromStart);
    EXPECT_EQ(dwg.rdInt32(), c.objectVersion) << c.file;
    // The check above has moved the position, and dwgInFields() must start with the common data.
    dwg.rewind();
    KaDbGeoDataPtr pBack = KaDbGeoData::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk) << c.file;
    // The reader has to stop exactly at the end; a field skipped or read twice would show here
    // even if the compared values happened to agree.
    EXPECT_EQ(dwg.tell(), static_cast<KaUInt64>(dwg.bytes().size())) << c.file;
    expectSame(pSource.get(), pBack.get(), legacy);
  }
}

TEST_F(GeoData, DwgUnknownObjectVersionAndShortLegacyData)
{
  // The nearest values outside the valid range of 1 to 3.
  for (KaInt32 version : {0, 4})
  {
    KaMemoryDwgFiler dwg;
    KaDbGeoDataPtr pSource = KaDbGeoData::createObject();
    pSource->KaDbObject::dwgOutFields(&dwg);
    dwg.wrInt32(version);
    dwg.wrSoftPointerId(KaDbObjectId());
    dwg.wrInt16(3);
    dwg.rewind();
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    EXPECT_EQ(p->dwgInFields(&dwg), eMakeMeProxy) << version;
    // The coordinate type is taken over although the version is refused, so the fields up to it
    // are read before the version is judged.
    EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypGeographic);
  }
  // A legacy object whose trailing block is absent keeps the values it had: the object written for 2007
  // with its trailer cut off at the leading Bool, which is made false.
  KaDbGeoDataPtr pSource = filled(true);
  // Written once in full; the shortened copy is cut from these bytes further down.
  KaMemoryDwgFiler full;
  full.setVersion(KaDb::kDHL_2007);
  pSource->dwgOutFields(&full);
  // Just the length of this filer is used, so the values do not matter, but the types and their
  // number do. If the legacy trailer gains or loses a field, this list has to follow, or the cut
  // falls in the wrong place.
  KaMemoryDwgFiler trailer;
  trailer.wrBool(true);
  trailer.wrBool(false);
  for (int i = 0; i < 2; ++i)
    trailer.wrPoint2d(KaGePoint2d());
  // Zero counts mean that no items follow them, which fits a written object without civil meshes.
  trailer.wrInt32(0);
  trailer.wrInt32(0);
  for (int i = 0; i < 2; ++i)
    trailer.wrPoint2d(KaGePoint2d());
  trailer.wrBool(false);
  trailer.wrDouble(0.0);
  trailer.wrDouble(0.0);
  trailer.wrInt32(0);
  trailer.wrDouble(0.0);
  trailer.wrBool(false);
  trailer.wrDouble(0.0);
  trailer.wrDouble(0.0);
  const std::vector<KaUInt8>& bytes = full.bytes();
  // Guards the subtraction below, which is unsigned and would wrap round to a huge length.
  ASSERT_GT(bytes.size(), trailer.bytes().size());
  KaMemoryDwgFiler made;
  made.setVersion(KaDb::kDHL_2007);
  made.wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size() - trailer.bytes().size()));
  // Takes the place of the trailer's leading Bool and tells the reader that nothing follows.
  made.wrBool(false);
  made.rewind();
  KaDbGeoDataPtr p = KaDbGeoData::createObject();
  // A value that is neither the default nor the 1.25 of the source, so finding it afterwards
  // proves that it was kept and not read.
  p->setScaleFactor(7.0);
  ASSERT_EQ(p->dwgInFields(&made), eOk);
  EXPECT_EQ(p->scaleFactor(), 7.0);
  // This text lies before the trailer, so it shows that the cut did not remove too much.
  EXPECT_EQ(p->geoRSSTag(), KaString(L"<georss/>"));
}

TEST_F(GeoData, DxfBothFormsRoundTrip)
{
  for (const KaDb::DwgVersion file : {KaDb::kDHL_R14, KaDb::kDHL_2007, static_cast<KaDb::DwgVersion>(28),
                                      KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
  {
    const bool old = file < 28;
    KaDbGeoDataPtr pSource = filled(old);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(file);
    pSource->dxfOutFields(&dxf);
    const std::size_t own = ownStart(dxf);
    // Also catches a missing marker, for which ownStart() returns the number of groups.
    ASSERT_LT(own, dxf.groups.size());
    EXPECT_EQ(dxf.groups[own].code, 90);
    // R14 and 2007 give 1, 28 and 2010 give 2, 2013 and 2018 give 3.
    EXPECT_EQ(dxf.groups[own].integer, old ? 1 : file > KaDb::kDHL_2010 ? 3 : 2) << file;
    const std::vector<int> codes = codesOf(dxf);
    // Code 3 carries the text that opens the civil data block, which belongs to the old form.
    const bool civil = std::find(codes.begin(), codes.end(), 3) != codes.end();
    EXPECT_EQ(civil, old) << file;
    KaDbGeoDataPtr pBack = KaDbGeoData::createObject();
    // The DXF filer is read straight after writing, without the rewind that the DWG filer gets.
    ASSERT_EQ(pBack->dxfInFields(&dxf), eOk) << file;
    expectSame(pSource.get(), pBack.get(), old);
  }
}

TEST_F(GeoData, DxfCoordinateSystemTextIsChunked)
{
  struct Case
  {
    std::size_t length;
    std::vector<int> codes;
  };
  // Pieces hold 250 characters: 303 marks one that is continued and 301 the last. So 251 splits
  // into 250 and 1, while 500 gives two full pieces with no empty one after them.
  for (const Case& c : {Case{250, {301}}, Case{251, {303, 301}}, Case{500, {303, 301}}, Case{501, {303, 303, 301}}})
  {
    std::wstring text;
    // The letters repeat after 26, which does not divide 250: the second piece starts with Q, not
    // A. Pieces that were swapped or lost would therefore change the text.
    for (std::size_t i = 0; i < c.length; ++i)
      text += static_cast<wchar_t>(L'A' + i % 26);
    for (const KaDb::DwgVersion file : {KaDb::kDHL_2007, KaDb::kDHL_2018})
    {
      KaDbGeoDataPtr pSource = KaDbGeoData::createObject();
      KaDbGeoDataImpl::getImpl(pSource.get())->m_coordinateSystem = KaString(text.c_str());
      KaMemoryDxfFiler dxf;
      dxf.setVersion(file);
      pSource->dxfOutFields(&dxf);
      std::vector<int> texts;
      for (std::size_t i = ownStart(dxf); i < dxf.groups.size(); ++i)
      {
        // Counting ends at the first 302, so a 303 used later for something else is not taken for
        // a piece of this text.
        if (dxf.groups[i].code == 302)
          break;
        if (dxf.groups[i].code == 301 || dxf.groups[i].code == 303)
          texts.push_back(dxf.groups[i].code);
      }
      EXPECT_EQ(texts, c.codes) << c.length;
      KaDbGeoDataPtr pBack = KaDbGeoData::createObject();
      ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
      EXPECT_EQ(pBack->coordinateSystem(), KaString(text.c_str())) << c.length << " " << file;
    }
  }
}

TEST_F(GeoData, DxfReadingOfDamagedOrPartialData)
{
  // Writes what comes before the object's own fields: the file version, the subclass marker and
  // the object version in group 90.
  const auto start = [](KaMemoryDxfFiler& dxf, KaInt32 version) {
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbGeoData"));
    dxf.wrInt32(90, version);
  };
  {
    // Mismatched pair counts leave the whole mesh empty; a 98 before any 97 is ignored.
    KaMemoryDxfFiler dxf;
    start(dxf, 3);
    // Announces three pairs, but three source points meet two destination points.
    dxf.wrInt32(93, 3);
    for (int i = 0; i < 3; ++i)
      dxf.wrPoint2d(13, KaGePoint2d(i, i), -1);
    for (int i = 0; i < 2; ++i)
      dxf.wrPoint2d(14, KaGePoint2d(i, i), -1);
    dxf.wrInt32(96, 1);
    dxf.wrInt32(98, 7);
    // This face is complete, 0, 1, 2, and is still dropped because the mesh it indexes is.
    dxf.wrInt32(97, 0);
    dxf.wrInt32(98, 1);
    dxf.wrInt32(99, 2);
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    EXPECT_EQ(p->numMeshPoints(), 0);
    EXPECT_EQ(p->numMeshFaces(), 0);
  }
  {
    KaMemoryDxfFiler dxf;
    start(dxf, 2);
    // A face begins with 97, so this 7 belongs to none and must not end up in the face 4, 5, 6.
    // The face is kept although no counts and no points were given.
    dxf.wrInt32(98, 7);
    dxf.wrInt32(97, 4);
    dxf.wrInt32(98, 5);
    dxf.wrInt32(99, 6);
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    KaInt32 a = 0, b = 0, c = 0;
    ASSERT_EQ(p->getMeshFace(0, a, b, c), eOk);
    EXPECT_TRUE(a == 4 && b == 5 && c == 6);
  }
  {
    // Old form: 303, 303, 301 join in order; the empty 303 and 304 after 46 change nothing.
    KaMemoryDxfFiler dxf;
    start(dxf, 1);
    dxf.wrString(303, KaString(L"AB"));
    dxf.wrString(303, KaString(L"CD"));
    dxf.wrString(301, KaString(L"EF"));
    // In the old form group 46 is the vertical unit scale. It also ends the coordinate system
    // text, so a 303 after it is not joined on.
    dxf.wrDouble(46, 0.3048, -1);
    dxf.wrString(303, KaString());
    dxf.wrString(304, KaString());
    // 90 degrees from the Y axis point along X, hence the expected x of 1.
    dxf.wrAngle(52, 90.0, -1);
    // The scale factor in group 141 stands between the opening and closing texts of the civil
    // block.
    dxf.wrString(3, KaString(L"CIVIL3D_DATA_BEGIN"));
    dxf.wrInt32(93, 0);
    dxf.wrDouble(141, 2.5, -1);
    dxf.wrString(4, KaString(L"CIVIL3D_DATA_END"));
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    EXPECT_EQ(p->coordinateSystem(), KaString(L"ABCDEF"));
    EXPECT_EQ(p->verticalUnitScale(), 0.3048);
    EXPECT_EQ(p->scaleFactor(), 2.5);
    EXPECT_NEAR(p->northDirectionVector().x, 1.0, 1e-12);
  }
  for (KaInt32 version : {0, 4})
  {
    // The same limits as for DWG; a header with the bad version is enough to get the proxy result.
    KaMemoryDxfFiler dxf;
    start(dxf, version);
    EXPECT_EQ(KaDbGeoData::createObject()->dxfInFields(&dxf), eMakeMeProxy);
  }
  // The first group after the marker has to be 90. Anything else is reported as a wrong group
  // code, which differs from the proxy result for an unknown version.
  KaMemoryDxfFiler notNinety;
  notNinety.setVersion(KaDb::kDHL_2018);
  notNinety.wrSubclassMarker(KaString(L"AcDbGeoData"));
  notNinety.wrInt16(70, 1);
  EXPECT_EQ(KaDbGeoData::createObject()->dxfInFields(&notNinety), eInvalidGroupCode);
}
} // namespace
