#include "../../core/tables/KaTablesFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbGeoCompoundCoordinateSystem.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataImpl.h"
#include "KaDbGeoObservationMesh.h"
#include "KaDbXrecord.h"
#include "KaGeoDataModule.h"
#include "KaRxDynamicLinker.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6378137.0;

// Northing of a latitude on a UTM zone's central meridian: the WGS84 meridian arc (the textbook series,
// good to well under a millimetre) times the zone's scale 0.9996.
double utmNorthing(double latitude)
{
  const double f = 1.0 / 298.257223563;
  const double e2 = f * (2.0 - f), e4 = e2 * e2, e6 = e4 * e2;
  const double phi = latitude * kPi / 180.0;
  const double arc = kRadius * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                                (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
                                (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
                                35.0 * e6 / 3072.0 * std::sin(6.0 * phi));
  return 0.9996 * arc;
}

// Whether the coordinate-system library reaches projections beyond its catalogue (through PROJ).
bool projectionsAvailable()
{
  KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
  return KaDbGeoCoordinateSystem::create(KaString(L"EPSG:32632"), pSystem) == eOk;
}

// The module as the dynamic linker gives it by name, its classes compiled into the tests.
void loadLinkedModule()
{
  karxRegisterLinkedModule(KaGeoDataModule::kModuleName,
                           [](void*, const KaString& name) -> KaRxModule* { return new KaGeoDataModule(name); });
  ASSERT_NE(karxLoadApp(KaString(KaGeoDataModule::kModuleName)), nullptr);
}

// No module of that name anywhere the linker looks.
void unloadModule()
{
  karxUnloadApp(KaString(KaGeoDataModule::kModuleName));
  karxUnregisterLinkedModule(KaGeoDataModule::kModuleName);
  karxSetModuleFolder(KaString(L"/nonexistent-module-folder"));
}

class GeoModule : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    addBlocks(m_pDb.get());
    loadLinkedModule();
  }
  void TearDown() override
  {
    unloadModule();
    karxSetModuleFolder(KaString());
    KaTablesTest::TearDown();
  }
  // A drawing's model and paper space blocks.
  static void addBlocks(KaDbDatabase* pDb)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
    KaDbDatabaseFiling(pDb).tableId(KaDbDatabaseFiling::kBlockTable) = pDb->addKaDbObject(pTable.get());
    for (const wchar_t* name : {L"*Model_Space", L"*Paper_Space"})
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
      pBlock->setName(name);
      pTable->add(pBlock.get());
    }
  }
  // A geographic data object of the drawing's model space, open for write.
  KaDbGeoDataPtr posted(KaDbDatabase* pDb = nullptr)
  {
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    p->setBlockTableRecordId((pDb ? pDb : m_pDb.get())->getModelSpaceId());
    KaDbObjectId id;
    p->postToDb(id);
    return p;
  }
};

TEST_F(GeoModule, SystemsAndTransformsAreReachedThroughTheExtensions)
{
  KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
  ASSERT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"LL84"), pSystem), eOk);
  KaString id;
  int code = 0;
  pSystem->getId(id);
  pSystem->getProjectionCode(code);
  EXPECT_EQ(id, KaString(L"LL84"));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"NOWHERE"), pSystem), eInvalidInput);
  KaGePoint3d out;
  ASSERT_EQ(KaDbGeoCoordinateSystemTransformer::transformPoint(KaString(L"LL84"), KaString(L"WORLD-MERCATOR"),
                                                               KaGePoint3d(1.0, 0.0, 5.0), out),
            eOk);
  EXPECT_NEAR(out.x, kRadius * kPi / 180.0, 1e-6);
  EXPECT_NEAR(out.y, 0.0, 1e-9);
  EXPECT_EQ(out.z, 5.0);
  unloadModule();
  EXPECT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"LL84"), pSystem), static_cast<KaResult>(420));
}

TEST_F(GeoModule, SettingASystemPlacesTheDrawingAndConvertsPoints)
{
  KaDbGeoDataPtr p = posted();
  EXPECT_EQ(p->setCoordinateSystem(KaString(L"NOWHERE")), eInvalidInput);
  ASSERT_EQ(p->setCoordinateSystem(KaString(L"WORLD-MERCATOR")), eOk);
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypGrid);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"WORLD-MERCATOR"));
  EXPECT_EQ(p->referencePoint(), KaGePoint3d(0, 0, 0));
  EXPECT_TRUE(p->designPoint().isEqualTo(KaGePoint3d(0, 0, 0), KaGeTol(1e-6, 1e-6)));
  EXPECT_NEAR(p->northDirection(), 0.0, 1e-9);
  EXPECT_NEAR(p->upDirection().z, 1.0, 1e-9);
  EXPECT_EQ(p->horizontalUnits(), static_cast<KaDb::UnitsValue>(6));
  // The mesh pairs follow the curved map; its faces are not kept.
  EXPECT_GT(p->numMeshPoints(), 4);
  EXPECT_EQ(p->numMeshFaces(), 0);
  EXPECT_EQ(m_pDb->getLATITUDE(), 0.0);
  EXPECT_EQ(m_pDb->getLONGITUDE(), 0.0);
  // The same text again changes nothing.
  EXPECT_EQ(p->setCoordinateSystem(KaString(L"WORLD-MERCATOR")), eOk);

  // Drawing to geographic and back, with known answers of the spherical map.
  struct Case
  {
    KaGePoint3d drawing;
    KaGePoint3d lla;
  };
  const double north30 = kRadius * std::log(std::tan(kPi / 4 + 15.0 * kPi / 180.0));
  for (const Case& c : {Case{{kRadius * kPi / 180.0, 0, 0}, {1, 0, 0}}, Case{{0, north30, 10}, {0, 30, 10}},
                        Case{{-kRadius * kPi / 18.0, north30, 0}, {-10, 30, 0}}})
  {
    KaGePoint3d lla, back;
    ASSERT_EQ(p->transformToLonLatAlt(c.drawing, lla), eOk);
    EXPECT_NEAR(lla.x, c.lla.x, 1e-9);
    EXPECT_NEAR(lla.y, c.lla.y, 1e-9);
    EXPECT_NEAR(lla.z, c.lla.z, 1e-9);
    ASSERT_EQ(p->transformFromLonLatAlt(lla, back), eOk);
    EXPECT_NEAR(back.x, c.drawing.x, 1e-6);
    EXPECT_NEAR(back.y, c.drawing.y, 1e-6);
    EXPECT_NEAR(back.z, c.drawing.z, 1e-9);
  }
  // A turned north and feet: the drawing's y axis points east.
  p->setNorthDirectionVector(KaGeVector2d(-1, 0));
  p->setHorizontalUnits(static_cast<KaDb::UnitsValue>(2));
  KaGePoint3d lla, back;
  ASSERT_EQ(p->transformToLonLatAlt(KaGePoint3d(0, kRadius * kPi / 180.0 / 0.3048, 0), lla), eOk);
  EXPECT_NEAR(lla.x, 1.0, 1e-9);
  EXPECT_NEAR(lla.y, 0.0, 1e-9);
  ASSERT_EQ(p->transformFromLonLatAlt(lla, back), eOk);
  EXPECT_NEAR(back.y, kRadius * kPi / 180.0 / 0.3048, 1e-6);

  // After the next update the mesh interpolates close to the map.
  ASSERT_EQ(p->updateTransformationMatrix(), eOk);
  KaSmartPtr<KaDbGeoCoordinateSystemTransformer> pToLL;
  ASSERT_EQ(p->getSimpleTransformerToLLA(pToLL), eOk);
  KaGePoint2d ll;
  EXPECT_EQ(p->meshTransformToLLA(KaGePoint2d(1e6, 2e6), ll), eInvalidInput); // pairs without faces
}

TEST_F(GeoModule, OlderFilesConvertTheSystemAndTheCoordinateType)
{
  KaDbGeoDataPtr p = posted();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(p.get());
  pImpl->m_coordinateSystem = KaString(L"world-mercator");
  m_host.texts.clear();
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2013);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"world-mercator"));
  EXPECT_TRUE(m_host.texts.empty());
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"WORLD-MERCATOR"));
  // The changed text is named in the log; the same text again is not.
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_NE(m_host.texts[0].find(L"\"WORLD-MERCATOR\""), -1) << m_host.texts[0].toUtf8();
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(m_host.texts.size(), 1u);
  m_host.texts.clear();
  // A 2007 file's round-trip record gives the coordinate type, then the matrices are made again.
  p->setCoordinateType(KaDbGeoData::kCoordTypGrid);
  p->setReferencePoint(KaGePoint3d(8.0, 45.0, 0.0));
  KaSmartPtr<KaDbXrecord> pRecord = p->createXrecord(KaString(L"ACAD_XREC_ROUNDTRIP"));
  KaResBufPtr pChain = KaResBuf::newRb(102, KaString(L"COORDINATE_TYPE"));
  pChain->setNext(KaResBuf::newRb(90, KaInt32(3)).get());
  pRecord->setFromRbChain(pChain.get());
  pRecord.release();
  pImpl->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypGrid); // the record counts only up to 2007
  pImpl->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2007);
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypGeographic);
  EXPECT_EQ(p->getMatrixToLLA()(1, 3), 45.0);
  // Without the 90 item nothing more happens: the matrices stay as they were.
  p->setReferencePoint(KaGePoint3d(9.0, 46.0, 0.0));
  pRecord = KaDbXrecord::cast(
      KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForRead).get())
          ->getAt(KaString(L"ACAD_XREC_ROUNDTRIP"), KaDb::kForWrite)
          .get());
  pRecord->setFromRbChain(KaResBuf::newRb(102, KaString(L"COORDINATE_TYPE")).get());
  pRecord.release();
  pImpl->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2007);
  EXPECT_EQ(p->getMatrixToLLA()(1, 3), 45.0);
  // Without the module the hooks change nothing, and the drawing's log says why.
  unloadModule();
  pImpl->m_coordinateSystem = KaString(L"world-mercator");
  m_host.texts.clear();
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"world-mercator"));
  p->setCoordinateType(KaDbGeoData::kCoordTypGrid);
  pRecord = KaDbXrecord::cast(
      KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForRead).get())
          ->getAt(KaString(L"ACAD_XREC_ROUNDTRIP"), KaDb::kForWrite)
          .get());
  pChain = KaResBuf::newRb(102, KaString(L"COORDINATE_TYPE"));
  pChain->setNext(KaResBuf::newRb(90, KaInt32(3)).get());
  pRecord->setFromRbChain(pChain.get());
  pRecord.release();
  pImpl->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2007);
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypGrid);
  ASSERT_EQ(m_host.texts.size(), 2u);
  for (const KaString& text : m_host.texts)
  {
    EXPECT_NE(text.find(L"GEODATA"), -1) << text.toUtf8();
    EXPECT_NE(text.find(L"kept as read"), -1) << text.toUtf8();
    EXPECT_NE(text.find(L"KaGeoData"), -1) << text.toUtf8();
  }
  // Once it can be found again, the next conversion goes through it.
  loadLinkedModule();
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"WORLD-MERCATOR"));
}
TEST_F(GeoModule, AnotherDrawingIsPlacedByItsGeographicData)
{
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  addBlocks(pOther.get());
  KaGePoint3d at;
  double rotation = 0.0, scale = 0.0;
  EXPECT_EQ(kadbGetGeoDataTransform(m_pDb.get(), pOther.get(), at, rotation, scale), eKeyNotFound);
  KaDbGeoDataPtr pHost = posted();
  KaDbGeoDataPtr pGuest = posted(pOther.get());
  for (KaDbGeoData* p : {pHost.get(), pGuest.get()})
    ASSERT_EQ(p->setCoordinateSystem(KaString(L"WORLD-MERCATOR")), eOk);
  // Both design points are the same place; the guest's lies 10 units along its x axis, which points south.
  pGuest->setDesignPoint(KaGePoint3d(10, 0, 0));
  pGuest->setNorthDirectionVector(KaGeVector2d(-1, 0));
  pHost.release();
  pGuest.release();
  ASSERT_EQ(kadbGetGeoDataTransform(m_pDb.get(), pOther.get(), at, rotation, scale), eOk);
  EXPECT_NEAR(rotation, -kPi / 2, 1e-12);
  EXPECT_EQ(scale, 1.0);
  // So the guest's origin lies 10 units north of the host's.
  EXPECT_TRUE(at.isEqualTo(KaGePoint3d(0, 10, 0), KaGeTol(1e-6, 1e-6))) << at.x << "," << at.y;
  // With both drawings in units and no system in the host, the units decide the scale.
  KaDbObjectId hostId;
  ASSERT_EQ(kadbGetGeoDataObjId(m_pDb.get(), hostId), eOk);
  KaDbGeoDataPtr pEdit = KaDbGeoData::cast(hostId.safeOpenObject(KaDb::kForWrite).get());
  KaDbGeoDataImpl::getImpl(pEdit.get())->m_coordinateSystem = KaString();
  pEdit->updateTransformationMatrix();
  pEdit.release();
  m_pDb->setINSUNITS(KaDb::kUnitsInches);
  pOther->setINSUNITS(KaDb::kUnitsMillimeters);
  ASSERT_EQ(kadbGetGeoDataTransform(m_pDb.get(), pOther.get(), at, rotation, scale), eOk);
  EXPECT_DOUBLE_EQ(scale, 0.001 / 0.0254);
  unloadModule();
  EXPECT_EQ(kadbGetGeoDataTransform(m_pDb.get(), pOther.get(), at, rotation, scale), eNotImplementedYet);
}

TEST_F(GeoModule, LoadingAnOlderLocalObjectSettlesItsType)
{
  KaDbGeoDataPtr p = posted();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(p.get());
  const double north30 = kRadius * std::log(std::tan(kPi / 4 + 15.0 * kPi / 180.0));
  // The reference point is the system's longitude/latitude of the design point: a grid object.
  p->setCoordinateType(KaDbGeoData::kCoordTypLocal);
  pImpl->m_coordinateSystem = KaString(L"WORLD-MERCATOR");
  p->setDesignPoint(KaGePoint3d(0, north30, 0));
  p->setReferencePoint(KaGePoint3d(0, 30, 0));
  pImpl->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypGrid);
  // A local object whose reference point is the header's position loses its system.
  p->setCoordinateType(KaDbGeoData::kCoordTypLocal);
  p->setDesignPoint(KaGePoint3d(5, 5, 0));
  p->setReferencePoint(KaGePoint3d(12, 34, 0));
  m_pDb->setLONGITUDE(12.0);
  m_pDb->setLATITUDE(34.0);
  pImpl->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypLocal);
  EXPECT_TRUE(p->coordinateSystem().isEmpty());
}

TEST_F(GeoModule, NamedProjectedSystemsConvertWithKnownAnswers)
{
  if (!projectionsAvailable())
    GTEST_SKIP() << "the coordinate-system library was built without PROJ";
  struct Case
  {
    const wchar_t* text;
    const wchar_t* id;
  };
  for (const Case& c : {Case{L"UTM84-32N", L"UTM84-32N"}, Case{L"utm84-32n", L"UTM84-32N"},
                        Case{L"EPSG:32632", L"EPSG:32632"}, Case{L"urn:ogc:def:crs:EPSG::32632", L"EPSG:32632"}})
  {
    KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
    ASSERT_EQ(KaDbGeoCoordinateSystem::create(KaString(c.text), pSystem), eOk);
    KaString id;
    int code = 0, type = 0;
    KaDb::UnitsValue unit = KaDb::kUnitsUndefined;
    KaGePoint2d west, east;
    pSystem->getId(id);
    pSystem->getProjectionCode(code);
    pSystem->getType(type);
    pSystem->getUnit(unit);
    EXPECT_EQ(id, KaString(c.id));
    EXPECT_TRUE(code != 0 && code != 1 && code != 55 && code != 64) << code;
    EXPECT_EQ(type, 3);
    EXPECT_EQ(unit, static_cast<KaDb::UnitsValue>(6));
    ASSERT_EQ(pSystem->getGeodeticExtents(west, east), eOk);
    EXPECT_NEAR(west.x, 6.0, 1e-9);
    EXPECT_NEAR(east.x, 12.0, 1e-9);
  }
  // On the zone's central meridian (9 degrees east) the northing is the scaled meridian arc.
  for (double latitude : {0.0, 42.0, 45.0, 60.5})
  {
    KaGePoint3d ll(-1, -1, -1), grid(-1, -1, -1);
    ASSERT_EQ(KaDbGeoCoordinateSystemTransformer::transformPoint(
                  KaString(L"UTM84-32N"), KaString(L"LL84"), KaGePoint3d(500000.0, utmNorthing(latitude), 7.0), ll),
              eOk);
    EXPECT_NEAR(ll.x, 9.0, 1e-9);
    EXPECT_NEAR(ll.y, latitude, 1e-8);
    EXPECT_EQ(ll.z, 7.0);
    ASSERT_EQ(KaDbGeoCoordinateSystemTransformer::transformPoint(KaString(L"LL84"), KaString(L"EPSG:32632"),
                                                                 KaGePoint3d(9.0, latitude, 0.0), grid),
              eOk);
    EXPECT_NEAR(grid.x, 500000.0, 1e-6);
    EXPECT_NEAR(grid.y, utmNorthing(latitude), 1e-3);
  }
  // The definition as WKT names the system.
  KaSmartPtr<KaDbGeoCompoundCoordinateSystem> pCompound;
  ASSERT_EQ(KaDbGeoCompoundCoordinateSystem::create(KaString(L"UTM84-32N"), pCompound), eOk);
  KaString wkt;
  ASSERT_EQ(pCompound->getWktRepresentation(wkt), eOk);
  EXPECT_NE(std::wstring(wkt.c_str()).find(L"UTM zone 32N"), std::wstring::npos);
  // The WKT names the same system again.
  KaSmartPtr<KaDbGeoCoordinateSystem> pFromWkt;
  ASSERT_EQ(KaDbGeoCoordinateSystem::create(wkt, pFromWkt), eOk);
  KaString wktId;
  pFromWkt->getId(wktId);
  EXPECT_EQ(wktId, KaString(L"EPSG:32632"));
  ASSERT_EQ(KaDbGeoCompoundCoordinateSystem::create(KaString(L"LL84"), pCompound), eOk);
  ASSERT_EQ(pCompound->getWktRepresentation(wkt), eOk);
  EXPECT_NE(std::wstring(wkt.c_str()).find(L"WGS 84"), std::wstring::npos);
  // Units and kinds as the systems define them: US survey feet, and longitude/latitude.
  KaSmartPtr<KaDbGeoCoordinateSystem> pFeet, pGeographic;
  ASSERT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"EPSG:2263"), pFeet), eOk);
  KaDb::UnitsValue unit = KaDb::kUnitsUndefined;
  double unitScale = 0.0;
  pFeet->getUnit(unit);
  pFeet->getUnitScale(unitScale);
  EXPECT_EQ(unit, static_cast<KaDb::UnitsValue>(21));
  EXPECT_DOUBLE_EQ(unitScale, 1200.0 / 3937.0);
  ASSERT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"EPSG:4326"), pGeographic), eOk);
  int code = 0, type = 0;
  pGeographic->getProjectionCode(code);
  pGeographic->getType(type);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(type, 1);
  // Texts no library knows are refused with 5, the out values untouched.
  for (const wchar_t* unknown : {L"EPSG:999999", L"UTM84-61N", L"UTM84-32X", L"no such system", L"+proj=nonsense"})
  {
    KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
    EXPECT_EQ(KaDbGeoCoordinateSystem::create(KaString(unknown), pSystem), eInvalidInput) << unknown;
    EXPECT_TRUE(pSystem.isNull());
    KaGePoint3d out(1, 2, 3);
    EXPECT_EQ(KaDbGeoCoordinateSystemTransformer::transformPoint(KaString(unknown), KaString(L"LL84"),
                                                                 KaGePoint3d(500000, 0, 0), out),
              eInvalidInput);
    EXPECT_EQ(out, KaGePoint3d(1, 2, 3));
  }
}

TEST_F(GeoModule, ADrawingOnAUtmZoneConvertsPointsAndFollowsItsMesh)
{
  if (!projectionsAvailable())
    GTEST_SKIP() << "the coordinate-system library was built without PROJ";
  KaDbGeoDataPtr p = posted();
  ASSERT_EQ(p->setCoordinateSystem(KaString(L"UTM84-32N")), eOk);
  // The middle of the zone's area of use (6..12 east, 0..84 north) is the reference point; the design point
  // is its grid position.
  EXPECT_EQ(p->coordinateType(), KaDbGeoData::kCoordTypGrid);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"UTM84-32N"));
  EXPECT_TRUE(p->referencePoint().isEqualTo(KaGePoint3d(9, 42, 0), KaGeTol(1e-9, 1e-9)));
  EXPECT_NEAR(p->designPoint().x, 500000.0, 1e-6);
  EXPECT_NEAR(p->designPoint().y, utmNorthing(42.0), 1e-3);
  EXPECT_EQ(p->horizontalUnits(), static_cast<KaDb::UnitsValue>(6));
  EXPECT_NEAR(m_pDb->getLONGITUDE(), 9.0, 1e-9);
  EXPECT_NEAR(m_pDb->getLATITUDE(), 42.0, 1e-9);
  EXPECT_GT(p->numMeshPoints(), 4);
  EXPECT_LE(p->numMeshPoints(), static_cast<int>(KaDbGeoObservationMesh::kMaxPoints));

  // Drawing to longitude/latitude and back: along the central meridian with known answers.
  for (double latitude : {42.0, 45.0, 47.5})
  {
    const KaGePoint3d drawing(500000.0, utmNorthing(latitude), 12.5);
    KaGePoint3d lla, back;
    ASSERT_EQ(p->transformToLonLatAlt(drawing, lla), eOk);
    EXPECT_NEAR(lla.x, 9.0, 1e-9);
    EXPECT_NEAR(lla.y, latitude, 1e-8);
    EXPECT_NEAR(lla.z, 12.5, 1e-9);
    ASSERT_EQ(p->transformFromLonLatAlt(lla, back), eOk);
    EXPECT_TRUE(back.isEqualTo(drawing, KaGeTol(1e-6, 1e-6))) << back.x << "," << back.y;
  }

  // Through the observation mesh of a part of the zone: its triangles given to the object, a grid point on the
  // central meridian goes to its longitude/latitude and back within the mesh's fit.
  KaSmartPtr<KaDbGeoCoordinateSystemTransformer> pToLL;
  ASSERT_EQ(KaDbGeoCoordinateSystemTransformer::create(KaString(L"UTM84-32N"), KaString(L"LL84"), pToLL), eOk);
  KaArray<KaGePoint2d> src, dst;
  KaDbGeoObservationMesh mesh(pToLL, KaGePoint2d(400000, 4600000), KaGePoint2d(600000, 5300000), src, dst);
  ASSERT_GT(src.length(), 4u);
  p->resetMeshPointMaps();
  ASSERT_EQ(p->setMeshPointMaps(src, dst), eOk);
  for (const auto& f : mesh.faces())
    p->addMeshFace(p->numMeshFaces(), f.index[0], f.index[1], f.index[2]);
  p->updateTransformationMatrix();
  for (double latitude : {42.0, 45.0, 47.5})
  {
    const KaGePoint2d grid(500000.0, utmNorthing(latitude));
    KaGePoint2d ll, back;
    ASSERT_EQ(p->meshTransformToLLA(grid, ll), eOk) << latitude;
    EXPECT_NEAR(ll.x, 9.0, 1e-4);
    EXPECT_NEAR(ll.y, latitude, 1e-4);
    ASSERT_EQ(p->meshTransformFromLLA(ll, back), eOk);
    EXPECT_NEAR(back.x, grid.x, 1e-3);
    EXPECT_NEAR(back.y, grid.y, 1e-3);
  }
  KaGePoint2d outside(-1, -1);
  EXPECT_EQ(p->meshTransformToLLA(KaGePoint2d(0, 0), outside), eInvalidInput);
  EXPECT_EQ(outside, KaGePoint2d(-1, -1));

  // CGEOCS names the drawing's system as the module identifies it; without the module it is empty.
  p.release();
  EXPECT_EQ(m_pDb->getCGEOCS(), KaString(L"UTM84-32N"));
  unloadModule();
  EXPECT_EQ(m_pDb->getCGEOCS(), KaString());
}

// The module as the program finds it: the file beside it, loaded by its bare name.
class GeoModuleFile : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    karxUnregisterLinkedModule(KaGeoDataModule::kModuleName);
    karxSetModuleFolder(KaString(KA_MODULE_FOLDER));
  }
  void TearDown() override
  {
    karxUnloadApp(KaString(KaGeoDataModule::kModuleName));
    karxSetModuleFolder(KaString());
    KaTablesTest::TearDown();
  }
};

TEST_F(GeoModuleFile, LoadedByNameItAttachesItsExtensionsUntilUnloaded)
{
  KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
  EXPECT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"LL84"), pSystem), static_cast<KaResult>(420));
  KaRxModule* pModule = karxLoadApp(KaString(L"KaGeoData"));
  ASSERT_NE(pModule, nullptr) << karxLastLoadError().toUtf8();
  EXPECT_EQ(pModule->moduleName(), KaString(L"KaGeoData"));
  EXPECT_EQ(karxGetLoadedModule(KaString(L"KaGeoData.so")), pModule);
  EXPECT_EQ(karxLoadApp(KaString(L"KaGeoData")), pModule); // loaded once
  ASSERT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"LL84"), pSystem), eOk);
  pSystem = nullptr;
  EXPECT_TRUE(karxUnloadApp(KaString(L"KaGeoData")));
  EXPECT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"LL84"), pSystem), static_cast<KaResult>(420));
}

TEST_F(GeoModuleFile, AnOlderFileConversionLoadsIt)
{
  addSpaceBlocks();
  KaDbGeoDataPtr p = KaDbGeoData::createObject();
  p->setBlockTableRecordId(m_pDb->getModelSpaceId());
  KaDbObjectId id;
  ASSERT_EQ(p->postToDb(id), eOk);
  KaDbGeoDataImpl::getImpl(p.get())->m_coordinateSystem = KaString(L"world-mercator");
  EXPECT_EQ(karxGetLoadedModule(KaString(L"KaGeoData")), nullptr);
  KaDbGeoDataImpl::getImpl(p.get())->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2007);
  EXPECT_NE(karxGetLoadedModule(KaString(L"KaGeoData")), nullptr);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"WORLD-MERCATOR"));
  // Only the changed definition is named, not the module.
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_EQ(m_host.texts[0].find(L"KaGeoData"), -1) << m_host.texts[0].toUtf8();
  EXPECT_NE(m_host.texts[0].find(L"coordinate system definition"), -1) << m_host.texts[0].toUtf8();
}
} // namespace
