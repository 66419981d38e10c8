/*
 * Puts the geographic marker and the map overlays on recording views and checks which view holds
 * which drawable, and in which model. A map needs geographic data in the drawing, from
 * placeOnMap(), and a viewport object that asks for it, from askForMap(). updateGeoDrawables()
 * then brings the views in line with a Setting, adding, moving or removing drawables, and can be
 * called again after any change. The last two tests go the same way through the model and paper
 * layout helpers. The map extension is registered on the KaDbGeoData class, which outlives a test,
 * so SetUp() and TearDown() must stay paired.
 */
#include "../tables/KaTablesFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbGsManager.h"
#include "KaDbDictionaryVar.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataChunks.h"
#include "KaDbGeoDataChunksPE.h"
#include "KaDbGeoDataMarker.h"
#include "KaDbGeoDataProvidersString.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsGeoDrawables.h"
#include "KaGsModelLayoutHelperImpl.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaDbViewport.h"
#include "KaGsRecordingDevice.h"
#include "KaGsRecordingModel.h"
#include "KaGsRecordingView.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <string>

namespace
{
// A map extension that is always on.
class Map : public KaDbGeoDataChunksPE
{
public:
  // The drawing functions are empty because the tests look at where the drawables are placed, not
  // at what they draw.
  void drawChunks(KaGiViewportDraw*) override {}
  void drawProvidersString(KaGiViewportDraw*) override {}
  void reserved() override {}
  bool isEnabled() override { return true; }
};

class GsGeoDrawables : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    // The returned pointer is let go at once; the blocks stay in the drawing, where placeOnMap()
    // needs model space.
    addSpaceBlocks().release();
    m_pDevice = KaGsRecordingDevice::createObject();
    // The overlays are models made by the device, so it has to be able to make them.
    m_pDevice->enableModels(true);
    // The model for the marker is made here and not by the device, so modelsMade() counts the
    // overlays alone.
    m_pModel = std::make_shared<KaGsRecordingModel>();
    KaDbGeoData::desc()->addX(KaDbGeoDataChunksPE::desc(), &m_map);
  }
  void TearDown() override
  {
    // The class description is shared with later tests, while m_map ends with this one; left
    // registered, its pointer would dangle.
    KaDbGeoData::desc()->delX(KaDbGeoDataChunksPE::desc());
    m_pDevice = nullptr;
    KaTablesTest::TearDown();
  }
  // A failed ASSERT leaves this function only, and the calling test carries on.
  void placeOnMap()
  {
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    ASSERT_EQ(p->setBlockTableRecordId(m_pDb->getModelSpaceId()), eOk);
    KaDbObjectId id;
    ASSERT_EQ(p->postToDb(id), eOk);
  }
  // The object's extension dictionary gets a GEOMAPMODE variable of that text.
  static void askForMap(KaDbObject* pObject, const wchar_t* mapMode)
  {
    // The mode is found by a path: the object's extension dictionary, then AcDbVariableDictionary,
    // then GEOMAPMODE. Each part is put into its owner before it is filled.
    pObject->createExtensionDictionary();
    KaDbDictionaryPtr pExt = KaDbDictionary::cast(pObject->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaDbDictionaryPtr pVars = KaDbDictionary::createObject();
    pExt->setAt(KaString(L"AcDbVariableDictionary"), pVars.get());
    KaSmartPtr<KaDbDictionaryVar> pVar = KaDbDictionaryVar::createObject();
    pVars->setAt(KaString(L"GEOMAPMODE"), pVar.get());
    pVar->setValue(mapMode);
  }
  // A view of a viewport object whose GEOMAPMODE is the text given (none when null), on the device.
  KaGsRecordingView* addView(const wchar_t* mapMode)
  {
    // A plain dictionary serves as the viewport object, because what matters is its extension
    // dictionary and any database object can have one.
    KaDbDictionaryPtr pViewport = KaDbDictionary::createObject();
    KaGsClientViewInfo info;
    // The object has to be in the drawing before askForMap(), which opens the extension dictionary
    // through its id.
    info.viewportObjectId = m_pDb->addKaDbObject(pViewport.get());
    if (mapMode)
      askForMap(pViewport.get(), mapMode);
    KaSmartPtr<KaGsView> pView = m_pDevice->createView(&info, false);
    m_pDevice->addView(pView.get());
    // The plain pointer stays good after pView goes, because the device holds the view until it is
    // erased.
    return static_cast<KaGsRecordingView*>(pView.get());
  }
  KaGsGeoDrawables::Setting setting() const
  {
    KaGsGeoDrawables::Setting s;
    s.pDevice = m_pDevice.get();
    // The active view is the first one added, so the order of the addView() calls in a test
    // matters.
    s.pActiveView = m_pDevice->viewAt(0);
    s.pModel = m_pModel.get();
    s.pDb = m_pDb.get();
    return s;
  }
  // Without a model it is enough that the view has the drawable; with one, the drawable must also
  // be shown through that model.
  static bool holds(const KaGsRecordingView* pView, const KaGiDrawable* pDrawable, const KaGsModel* pModel = nullptr)
  {
    const auto& list = pView->drawables();
    return std::any_of(list.begin(), list.end(), [&](const KaGsRecordingView::RootDrawable& d) {
      return d.pDrawable == pDrawable && (!pModel || d.pModel == pModel);
    });
  }
  // Counts over the whole life of the model and not since the last update, so repeated checks
  // compare running totals.
  static int modified(const KaGsModel* pModel, const KaGiDrawable* pDrawable)
  {
    const auto& notices = static_cast<const KaGsRecordingModel*>(pModel)->notices();
    return int(std::count_if(notices.begin(), notices.end(), [&](const KaGsRecordingModel::Notice& n) {
      return n.kind == "modified" && n.pDrawable == pDrawable;
    }));
  }

  KaSmartPtr<KaGsRecordingDevice> m_pDevice;
  KaGsModelPtr m_pModel;
  KaStaticRxObject<Map> m_map;
};

TEST_F(GsGeoDrawables, ADrawingWithoutGeographicDataShowsNothing)
{
  // The viewport does ask for a map, so only the missing geographic data keeps the view empty.
  KaGsRecordingView* pView = addView(L"1");
  KaGsGeoDrawables geo;
  geo.updateGeoDrawables(setting());
  EXPECT_EQ(geo.marker()->getView(), nullptr);
  EXPECT_EQ(geo.numMapViews(), 0);
  EXPECT_EQ(geo.imageModel2D(), nullptr);
  // Overlay models are made when there is something to show, not in advance.
  EXPECT_EQ(m_pDevice->modelsMade(), 0);
  EXPECT_TRUE(pView->drawables().empty());
}

TEST_F(GsGeoDrawables, MarkerInTheActiveViewAndMapsWhereTheViewportAsksForThem)
{
  placeOnMap();
  // Four viewports: mode 1 shows a map, mode 0 and no variable at all show none, and mode 2 shows
  // one as well. The first is also the active view.
  KaGsRecordingView* pPlain = addView(L"1");
  KaGsRecordingView* pOff = addView(L"0");
  KaGsRecordingView* pNone = addView(nullptr);
  KaGsRecordingView* pShaded = addView(L"2");
  // Any mode but 0 counts as 3D in this test, so this view's images go to the 3D model.
  pShaded->setRenderMode(5);
  KaGsGeoDrawables geo;
  geo.updateGeoDrawables(setting());
  EXPECT_EQ(geo.marker()->getView(), pPlain);
  EXPECT_TRUE(holds(pPlain, geo.marker(), m_pModel.get()));
  // Three overlays: images beneath (2D: -3; 3D: 0), text over (2), none selectable.
  ASSERT_EQ(m_pDevice->modelsMade(), 3);
  const auto* p2D = static_cast<const KaGsRecordingModel*>(geo.imageModel2D());
  const auto* p3D = static_cast<const KaGsRecordingModel*>(geo.imageModel3D());
  const auto* pText = static_cast<const KaGsRecordingModel*>(geo.textModel());
  EXPECT_EQ(p2D->renderType(), -3);
  EXPECT_EQ(p3D->renderType(), 0);
  EXPECT_EQ(pText->renderType(), 2);
  EXPECT_FALSE(p2D->isSelectable() || p3D->isSelectable() || pText->isSelectable());
  EXPECT_TRUE(holds(pPlain, geo.chunks2D(), p2D));
  EXPECT_TRUE(holds(pPlain, geo.providersString(), pText));
  EXPECT_TRUE(holds(pShaded, geo.chunks3D(), p3D));
  EXPECT_FALSE(holds(pShaded, geo.chunks2D()));
  EXPECT_TRUE(pOff->drawables().empty());
  EXPECT_TRUE(pNone->drawables().empty());
  // The plain and the shaded view; the other two are not counted.
  EXPECT_EQ(geo.numMapViews(), 2);

  // A second update with nothing moved changes nothing and makes no more models.
  geo.updateGeoDrawables(setting());
  EXPECT_EQ(m_pDevice->modelsMade(), 3);
  EXPECT_EQ(modified(p2D, geo.chunks2D()), 0);
  EXPECT_EQ(modified(m_pModel.get(), geo.marker()), 0);

  // The camera moves: the view's chunks, the text and the marker are redrawn once.
  pPlain->setView(KaGePoint3d(0, 0, 10), KaGePoint3d(0, 0, 0), KaGeVector3d(0, 1, 0), 50, 40, KaGsView::kParallel);
  geo.updateGeoDrawables(setting());
  geo.updateGeoDrawables(setting());
  // Still 1 after two updates, because the second one found the camera where the first had left
  // it.
  EXPECT_EQ(modified(p2D, geo.chunks2D()), 1);
  EXPECT_EQ(modified(pText, geo.providersString()), 1);
  EXPECT_EQ(modified(m_pModel.get(), geo.marker()), 1);
  // The shaded view did not move, so its images are left alone.
  EXPECT_EQ(modified(p3D, geo.chunks3D()), 0);

  // From render mode 0 to another the view's images go to the 3D model, and back.
  pPlain->setRenderMode(2);
  geo.updateGeoDrawables(setting());
  EXPECT_FALSE(holds(pPlain, geo.chunks2D()));
  EXPECT_TRUE(holds(pPlain, geo.chunks3D(), p3D));
  // Starts as true so that the false below must have been written by showsMap().
  bool twoD = true;
  EXPECT_TRUE(geo.showsMap(pPlain, &twoD));
  EXPECT_FALSE(twoD);
  pPlain->setRenderMode(0);
  geo.updateGeoDrawables(setting());
  EXPECT_TRUE(holds(pPlain, geo.chunks2D(), p2D));
  EXPECT_FALSE(holds(pPlain, geo.chunks3D()));

  // Plot generation takes every map drawable off; the marker stays.
  KaGsGeoDrawables::Setting plot = setting();
  plot.plotGeneration = true;
  geo.updateGeoDrawables(plot);
  EXPECT_EQ(geo.numMapViews(), 0);
  EXPECT_FALSE(holds(pPlain, geo.chunks2D()) || holds(pPlain, geo.providersString()));
  // This view is not the active one and had no marker, so without its map it is empty.
  EXPECT_TRUE(pShaded->drawables().empty());
  EXPECT_TRUE(holds(pPlain, geo.marker()));

  // Erased: nothing is left in any view.
  geo.updateGeoDrawables(setting());
  // The ordinary update above put the maps back, so both views have something to lose here.
  geo.eraseGeoDrawables();
  EXPECT_EQ(geo.marker()->getView(), nullptr);
  EXPECT_TRUE(pPlain->drawables().empty());
  EXPECT_TRUE(pShaded->drawables().empty());
}

TEST_F(GsGeoDrawables, ViewsThatStopShowingOrLeaveTheDeviceLoseTheirMap)
{
  placeOnMap();
  KaGsRecordingView* pFirst = addView(L"1");
  // Holds the view beyond its removal from the device, so that its list can still be read.
  KaSmartPtr<KaGsView> pSecond(addView(L"1"));
  KaGsGeoDrawables geo;
  geo.updateGeoDrawables(setting());
  ASSERT_EQ(geo.numMapViews(), 2);
  // The view is taken from the device alone and geo is not told; the next update has to notice it
  // and clear the view.
  m_pDevice->eraseView(pSecond.get());
  geo.updateGeoDrawables(setting());
  EXPECT_EQ(geo.numMapViews(), 1);
  EXPECT_TRUE(static_cast<KaGsRecordingView*>(pSecond.get())->drawables().empty());
  // Its viewport no longer asks for a map.
  KaDbObjectPtr pViewport = KaDbObjectId(pFirst->clientViewInfo().viewportObjectId).safeOpenObject(KaDb::kForRead);
  KaDbDictionaryPtr pExt = KaDbDictionary::cast(pViewport->extensionDictionary().safeOpenObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pVars = KaDbDictionary::cast(pExt->getAt(L"AcDbVariableDictionary", KaDb::kForRead).get());
  // Rewrites the variable that askForMap() made, reached by the same path.
  KaDbDictionaryVar::cast(pVars->getAt(L"GEOMAPMODE", KaDb::kForWrite).get())->setValue(L"0");
  geo.updateGeoDrawables(setting());
  EXPECT_EQ(geo.numMapViews(), 0);
  EXPECT_FALSE(holds(pFirst, geo.chunks2D()) || holds(pFirst, geo.providersString()));
  // The marker follows the setting and the active view.
  m_pDb->setGEOMARKERVISIBILITY(0);
  geo.updateGeoDrawables(setting());
  // The view is still there and active; the header variable alone takes the marker off.
  EXPECT_EQ(geo.marker()->getView(), nullptr);
  m_pDb->setGEOMARKERVISIBILITY(1);
  KaGsGeoDrawables::Setting skip = setting();
  // The marker is allowed again, but its view is now one to skip, so it has nowhere to go.
  skip.pSkip1 = pFirst;
  geo.updateGeoDrawables(skip);
  EXPECT_EQ(geo.marker()->getView(), nullptr);
  EXPECT_EQ(geo.numMapViews(), 0);
}

TEST_F(GsGeoDrawables, TheModelHelperShowsThemOnUpdateAndTakesThemOffWhenItGoes)
{
  placeOnMap();
  KaGiContextForDbDatabasePtr pContext = KaGiContextForDbDatabase::createObject();
  pContext->setDatabase(m_pDb.get());
  // The helper is created from the device and a layout id, so it reaches the drawing through the
  // context set here.
  m_pDevice->setUserGiContext(pContext.get());
  KaGsRecordingView* pView = addView(L"1");
  {
    // The inner block ends the helper while the device still holds the view, which lets the view
    // be checked afterwards.
    KaSmartPtr<KaGsModelLayoutHelperImpl> pHelper =
        KaGsModelLayoutHelperImpl::createObject(m_pDevice.get(), KaDbObjectId());
    pHelper->update();
    EXPECT_EQ(pHelper->geoDrawables().marker()->getView(), pView);
    EXPECT_TRUE(pHelper->geoDrawables().showsMap(pView));
    EXPECT_TRUE(holds(pView, pHelper->geoDrawables().chunks2D()));
  }
  EXPECT_TRUE(pView->drawables().empty());
}

TEST_F(GsGeoDrawables, ThePaperHelperKeepsMapAndMarkerOutOfTheSheetView)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true);
  KaDbGeoDataPtr pGeo = KaDbGeoData::createObject();
  ASSERT_EQ(pGeo->setBlockTableRecordId(pDb->getModelSpaceId()), eOk);
  KaDbObjectId geoId;
  ASSERT_EQ(pGeo->postToDb(geoId), eOk);
  pGeo.release();
  // The sheet's viewport and one more, both asking for a map.
  KaDbBlockTableRecordPtr pPaper = KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
  KaDbObjectId viewports[2];
  // The first viewport is the sheet's own, 10 by 10 around (5, 5). The second is 4 by 2 around (3,
  // 3), so it covers x 1 to 5 and y 2 to 4, inside the sheet.
  for (int i = 0; i < 2; ++i)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    // Appended first, as the extension dictionary made below needs an object that is in the
    // drawing.
    viewports[i] = pPaper->appendKaDbEntity(p.get());
    p->setCenterPoint(i == 0 ? KaGePoint3d(5, 5, 0) : KaGePoint3d(3, 3, 0));
    p->setWidth(i == 0 ? 10 : 4);
    p->setHeight(i == 0 ? 10 : 2);
    p->setViewHeight(10);
    askForMap(p.get(), L"1");
  }
  const KaDbObjectId layout = pPaper->getLayoutId();
  // Let go before the helper is set up, so that the record is not still held open for write.
  pPaper.release();
  KaGiContextForDbDatabasePtr pContext = KaGiContextForDbDatabase::createObject();
  pContext->setDatabase(pDb.get(), true);
  KaSmartPtr<KaGsRecordingDevice> pDevice = KaGsRecordingDevice::createObject();
  pDevice->enableModels(true);
  // Outlives the helper that owns the drawable, so after the block it may be compared as an
  // address but not followed.
  const KaGiDrawable* pChunks = nullptr;
  KaGsRecordingView* pViewportView = nullptr;
  {
    KaGsLayoutHelperPtr pHelper = KaDbGsManager::setupLayoutViews(layout, pDevice.get(), pContext.get());
    auto* pHelperImpl = dynamic_cast<KaGsPaperLayoutHelperImpl*>(pHelper.get());
    ASSERT_NE(pHelperImpl, nullptr);
    // The view is found by its viewport's id, which keeps the test free of the order of the views.
    for (int i = 0; i < pDevice->numViews(); ++i)
      if (KaDbObjectId(pDevice->viewAt(i)->clientViewInfo().viewportObjectId) == viewports[1])
        pViewportView = static_cast<KaGsRecordingView*>(pDevice->viewAt(i));
    ASSERT_NE(pViewportView, nullptr);
    pHelperImpl->update();
    const KaGsGeoDrawables& geo = pHelperImpl->geoDrawables();
    EXPECT_EQ(pHelperImpl->activeView(), pHelperImpl->overallView());
    // The sheet's viewport asks for a map too, so it is the helper that keeps this view out and
    // not its GEOMAPMODE.
    EXPECT_FALSE(geo.showsMap(pHelperImpl->overallView()));
    EXPECT_TRUE(geo.showsMap(pViewportView));
    EXPECT_EQ(geo.marker()->getView(), nullptr); // the sheet view is active
    // Making the view active does not move the marker by itself; the update that follows does.
    ASSERT_TRUE(pHelperImpl->makeViewActive(pViewportView));
    pHelperImpl->update();
    EXPECT_EQ(geo.marker()->getView(), pViewportView);
    pChunks = geo.chunks2D();
    EXPECT_TRUE(holds(pViewportView, pChunks));
  }
  // The view is still on the device, so its list shows that the helper took the map off as it
  // went.
  EXPECT_FALSE(holds(pViewportView, pChunks));
}
} // namespace
