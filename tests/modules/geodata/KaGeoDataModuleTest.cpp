#include "../../core/tables/KaTablesFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataImpl.h"
#include "KaDbXrecord.h"
#include "KaGeoDataModule.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6378137.0;

class GeoModule : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    addBlocks(m_pDb.get());
    KaGeoDataModule::attach();
  }
  void TearDown() override
  {
    KaGeoDataModule::detach();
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
  KaGeoDataModule::detach();
  EXPECT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"LL84"), pSystem), static_cast<KaResult>(420));
  KaGeoDataModule::attach();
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
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2013);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"world-mercator"));
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"WORLD-MERCATOR"));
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
  // Without the module the hooks change nothing.
  KaGeoDataModule::detach();
  pImpl->m_coordinateSystem = KaString(L"world-mercator");
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_EQ(p->coordinateSystem(), KaString(L"world-mercator"));
  KaGeoDataModule::attach();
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
  KaGeoDataModule::detach();
  EXPECT_EQ(kadbGetGeoDataTransform(m_pDb.get(), pOther.get(), at, rotation, scale), eNotImplementedYet);
  KaGeoDataModule::attach();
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
} // namespace
