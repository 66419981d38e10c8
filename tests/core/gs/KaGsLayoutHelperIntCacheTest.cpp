// The layout helpers of one drawing on recording devices: the Gs models they share through the drawing's
// cache, what the models (or the devices) are told of changes, and the view under a point of the device.
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaGeExtents3d.h"
#include "KaGiContextualColors.h"
#include "KaGsDrawingFixture.h"
#include "KaGsLayoutHelperIntCache.h"
#include "KaGsModelLayoutHelperImpl.h"
#include "KaGsRecordingContextualColors.h"
#include "KaGsRecordingModel.h"
#include "KaGsRecordingView.h"

#include <algorithm>
#include <thread>

namespace
{
// Fixture on a drawing whose database, context, device and helper members come from the base. The
// helper is bound inside the tests, not here, because models, plot settings and colours must be
// switched on at the context and the device before the setup that reads them.
class GsLayoutHelpers : public KaGsDrawingTest
{
protected:
  // Gives a further context on the same drawing, so that two helpers of one drawing can differ in
  // the plot setting alone.
  KaGiContextForDbDatabasePtr newContext(bool plot)
  {
    KaGiContextForDbDatabasePtr p = KaGiContextForDbDatabase::createObject();
    p->setDatabase(m_pDb.get(), true);
    p->setPlotGeneration(plot);
    return p;
  }
  // The setup takes the id of a layout, so the way goes from the space's block record to the
  // layout it names.
  KaDbObjectId paperLayout() const
  {
    return KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject().get())->getLayoutId();
  }
  KaDbObjectId modelLayout() const
  {
    return KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject().get())->getLayoutId();
  }
  // The table and the record are held by local pointers that let go on return, so a caller may
  // check the effect of the change straight after the call.
  KaDbObjectId addLayer(const wchar_t* name)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    p->setName(KaString(name));
    return pTable->add(p.get());
  }
  // Adds one more record under the shared name "*Active"; each record of that name gets a view in
  // the model layout. The corners are fractions of the device, so (0.5, 0)-(1, 1) is the right
  // half.
  KaDbObjectId addActiveRecord(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight)
  {
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
    p->setName(KaString(L"*Active"));
    p->setLowerLeftCorner(lowerLeft);
    p->setUpperRightCorner(upperRight);
    pTable->add(p.get());
    return p->objectId();
  }
  // Looked up at each call and not kept, because the cache disappears with the last helper and a
  // stored pointer would outlive it.
  KaGsLayoutHelperIntCache* cache() const { return KaGsLayoutHelperIntCache::of(m_pDb.get()); }
};
} // namespace

TEST_F(GsLayoutHelpers, TheModelHelperMakesTheLastVisibleViewUnderAPointActive)
{
  // Added before the setup so that two views are made: the drawing's own record gives view 0, this
  // one view 1.
  const KaDbObjectId right = addActiveRecord(KaGePoint2d(0.5, 0), KaGePoint2d(1, 1));
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  ASSERT_EQ(m_pDevice->numViews(), 2);
  ASSERT_EQ(KaDbObjectId(m_pDevice->viewAt(1)->clientViewInfo().viewportObjectId), right);
  // The device is 1000 by 1000: the second view covers its right half, over the first.
  EXPECT_TRUE(m_pHelper->setActiveViewport(KaGePoint2d(750, 500)));
  // x = 750 lies in both views, since the first covers the whole device; the later one in device
  // order wins.
  EXPECT_EQ(m_pHelper->activeView(), m_pDevice->viewAt(1));
  // x = 250 is left of the second view, which starts at 500, so only the first can be hit.
  EXPECT_TRUE(m_pHelper->setActiveViewport(KaGePoint2d(250, 500)));
  EXPECT_EQ(m_pHelper->activeView(), m_pDevice->viewAt(0));
  // The same point as the first time now falls through to view 0, which shows that hidden views
  // are skipped and not merely ranked lower.
  m_pDevice->viewAt(1)->hide();
  EXPECT_TRUE(m_pHelper->setActiveViewport(KaGePoint2d(750, 500)));
  EXPECT_EQ(m_pHelper->activeView(), m_pDevice->viewAt(0));
  // Off the device: nothing changes.
  m_pDevice->viewAt(1)->show();
  // View 1 is made active first, so that an unchanged active view can be told from a fallback to
  // view 0.
  m_pHelper->makeViewActive(m_pDevice->viewAt(1));
  EXPECT_FALSE(m_pHelper->setActiveViewport(KaGePoint2d(2000, 2000)));
  EXPECT_EQ(m_pHelper->activeView(), m_pDevice->viewAt(1));
}

TEST_F(GsLayoutHelpers, HelpersShareOneModelPerKindOfDevicePlotSettingAndThread)
{
  // The context must ask for models and the device must be able to make them; with only one of the
  // two the helper has no model.
  m_pContext->enableGsModel(true);
  m_pDevice->enableModels(true);
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  KaGsModel* pShared = m_pHelper->gsModel();
  ASSERT_NE(pShared, nullptr);
  // The view draws its content through the shared model, so what the model caches is used by the
  // views.
  EXPECT_EQ(static_cast<KaGsRecordingView*>(m_pDevice->viewAt(0))->drawables()[0].pModel, pShared);
  EXPECT_NE(static_cast<KaGsRecordingModel*>(pShared)->openDrawableFn(), nullptr);

  // A paper helper on another device of the same kind takes the same model.
  KaSmartPtr<KaGsRecordingDevice> pPaperDevice = KaGsRecordingDevice::createObject();
  // This device could make a model, which gives the count of zero made below its meaning: it was
  // not asked, because a fitting one was in the cache.
  pPaperDevice->enableModels(true);
  KaGsLayoutHelperPtr pPaper = KaDbGsManager::setupLayoutViews(paperLayout(), pPaperDevice.get(), m_pContext.get());
  EXPECT_EQ(pPaper->gsModel(), pShared);
  EXPECT_EQ(pPaperDevice->modelsMade(), 0);
  ASSERT_NE(cache(), nullptr);
  ASSERT_EQ(cache()->numModels(), 1);
  // The use count is the number of helpers bound to the entry: the model helper and the paper
  // helper make 2.
  EXPECT_EQ(cache()->entryAt(0)->useCount, 2);
  // With a single entry the drawing's node hands out that model itself, with nothing in between.
  EXPECT_EQ(m_pDb->gsNode()->model(), pShared);
  // The drawing's node caches no drawable of its own: no extents, and letting go of the drawable changes nothing.
  KaGeExtents3d extents;
  EXPECT_FALSE(m_pDb->gsNode()->extents(extents));
  m_pDb->gsNode()->setDrawableNull();
  EXPECT_EQ(m_pDb->gsNode()->model(), pShared);

  // Plotting, or another kind of device, gets a model of its own; the drawing's model then passes every
  // call on to all of them.
  KaGiContextForDbDatabasePtr pPlotContext = newContext(true);
  pPlotContext->enableGsModel(true);
  KaSmartPtr<KaGsRecordingDevice> pPlotDevice = KaGsRecordingDevice::createObject();
  pPlotDevice->enableModels(true);
  KaGsLayoutHelperPtr pPlot = KaDbGsManager::setupLayoutViews(modelLayout(), pPlotDevice.get(), pPlotContext.get());
  KaSmartPtr<KaGsRecordingDevice> pOtherKind = KaGsRecordingDevice::createObject();
  // The second argument sets the kind the device reports; the other devices here leave it at its
  // default and so count as one kind.
  pOtherKind->enableModels(true, 1);
  KaGsLayoutHelperPtr pOther = KaDbGsManager::setupLayoutViews(modelLayout(), pOtherKind.get(), m_pContext.get());
  ASSERT_NE(pPlot->gsModel(), nullptr);
  ASSERT_NE(pOther->gsModel(), nullptr);
  EXPECT_NE(pPlot->gsModel(), pShared);
  EXPECT_NE(pOther->gsModel(), pShared);
  // One entry for the two helpers that share, one for the plot and one for the other kind of
  // device make 3.
  EXPECT_EQ(cache()->numModels(), 3);
  // Asked for again, since the node's model is no longer the shared one once the cache has several
  // entries.
  KaGsModel* pAll = m_pDb->gsNode()->model();
  EXPECT_NE(pAll, pShared);
  EXPECT_NE(pAll, pPlot->gsModel());
  pAll->setEnableLightsInBlocks(true);
  // The flag was set once, on the node's model, and must be found on each of the three cached
  // ones.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(cache()->gsModelAt(i)->isLightsInBlocksEnabled()) << i;
  EXPECT_TRUE(pAll->isLightsInBlocksEnabled());

  // The cache leaves the drawing with its last helper.
  pOther.release();
  pPlot.release();
  EXPECT_EQ(cache()->numModels(), 1);
  pPaper.release();
  EXPECT_EQ(cache()->entryAt(0)->useCount, 1);
  m_pHelper.release();
  EXPECT_EQ(m_pDb->gsNode(), nullptr);
}

TEST_F(GsLayoutHelpers, ChangesOfTheDrawingReachTheModelOrElseInvalidateTheDevice)
{
  // No model from the device: no cache, and every change invalidates the device.
  m_pContext->enableGsModel(true);
  // The context asks for models, but the recording device has not been told to make them, so the
  // setup has to do without.
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  EXPECT_EQ(m_pHelper->gsModel(), nullptr);
  EXPECT_EQ(m_pDb->gsNode(), nullptr);
  // An update makes the device valid, which is the baseline: without it the invalid state after
  // the change would prove nothing.
  m_pDevice->update();
  ASSERT_TRUE(m_pDevice->isValid());
  // A layer draws nothing itself, yet without a model there is no finer way to pass the change on
  // than to invalidate the whole device.
  addLayer(L"one");
  EXPECT_FALSE(m_pDevice->isValid());
  m_pHelper.release();

  // With a model, the model hears of each object with its owner.
  m_pDevice->enableModels(true);
  // Bound anew after the models were enabled, because the helper gets its model at the setup.
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  auto* pModel = static_cast<KaGsRecordingModel*>(m_pHelper->gsModel());
  ASSERT_NE(pModel, nullptr);
  // Drops what the model was told during the setup, so that the notices below come from the change
  // under test.
  pModel->clearNotices();
  m_pDevice->update();
  const KaDbObjectId insert = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
                                  ->appendKaDbEntity(KaDbBlockReference::createObject().get());
  // With a model the change goes to the model alone, and the device keeps its valid state.
  EXPECT_TRUE(m_pDevice->isValid());
  // Finds the first notice of a kind, or the end of the list. The iterator points into the model's
  // own list, so it must be used before the notices are cleared again.
  const auto noticed = [&](const char* kind) {
    return std::find_if(pModel->notices().begin(), pModel->notices().end(), [&](const KaGsRecordingModel::Notice& n) {
      return n.kind == kind;
    });
  };
  const auto added = noticed("added");
  ASSERT_NE(added, pModel->notices().end());
  EXPECT_EQ(added->pDrawable, insert.safeOpenObject()->drawable());
  // The parent is passed as an integer made from the stub pointer of the owner's id, hence the two
  // casts.
  EXPECT_EQ(added->parentId, reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(m_pDb->getModelSpaceId())));
  pModel->clearNotices();
  // The object is opened by a temporary, which closes it at the end of the statement, before the
  // notices are read.
  insert.safeOpenObject(KaDb::kForWrite)->erase();
  EXPECT_NE(noticed("erased"), pModel->notices().end());
  // What draws nothing is not the model's business.
  pModel->clearNotices();
  addLayer(L"two");
  EXPECT_EQ(noticed("added"), pModel->notices().end());
  // The model opens what it is given by id.
  KaSmartPtr<KaGiDrawable> pOpened = pModel->openDrawableFn()(m_pDb->getModelSpaceId());
  EXPECT_EQ(pOpened.get(), m_pDb->getModelSpaceId().safeOpenObject()->drawable());
}

TEST_F(GsLayoutHelpers, ADrawingThatGoesFirstTakesItsCacheAlong)
{
  m_pContext->enableGsModel(true);
  m_pDevice->enableModels(true);
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  ASSERT_NE(m_pHelper->gsModel(), nullptr);
  // The context refers to the drawing and the device refers to the context. Both links are cut
  // first, so that releasing the drawing below really lets it go while the helper still exists.
  m_pContext.release();
  m_pDevice->setUserGiContext(nullptr);
  m_pDb.release();
  // The helper holds nothing of the drawing any more and lets go quietly.
  EXPECT_EQ(m_pHelper->gsModel(), nullptr);
  m_pHelper.release();
}

TEST_F(GsLayoutHelpers, ViewportObjectsNameTheirViewsAgain)
{
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  ASSERT_EQ(m_pDevice->numViews(), 1);
  KaGsView* pView = m_pDevice->viewAt(0);
  // Kept open for the whole test, since each call on the viewport data below takes the record it
  // works on.
  KaDbObjectPtr pRecord = KaDbObjectId(pView->clientViewInfo().viewportObjectId).safeOpenObject();
  // The queried pointer already carries a reference, so it is attached; taking a further reference
  // would leak the object.
  KaSmartPtr<KaDbAbstractViewportData> pData(pRecord->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  ASSERT_FALSE(pData.isNull());
  // The link is cut by hand to have something to restore: the record names no view although the
  // view still names the record.
  pData->setGsView(pRecord.get(), nullptr);
  m_pHelper->restoreGsViewDbLinkState();
  EXPECT_EQ(pData->gsView(pRecord.get()), pView);
}

TEST_F(GsLayoutHelpers, TheModelHelperKeepsItsViewsContextualColoursToTheirKind)
{
  // Installed before the setup, so that the colours given to the view are of the recording kind
  // that the cast below looks for.
  KaGsRecordingContextualColors::install();
  m_pContext->enableContextualColorsManagement(true);
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  ASSERT_EQ(m_pDevice->numViews(), 1);
  // Borrowed from the view's client info, so it may be used only while the view is there.
  auto* pColors =
      dynamic_cast<KaGsRecordingContextualColors*>(m_pDevice->viewAt(0)->clientViewInfo().contextualColors.get());
  ASSERT_NE(pColors, nullptr);
  m_pHelper->update();
  EXPECT_EQ(pColors->contextualColorsType(), KaGiContextualColors::k2dModel);
  m_pDevice->viewAt(0)->setRenderMode(1);
  // Of these two updates only the first sees a new kind. Together with the fill for the flat kind
  // that makes 2 in all, not 3.
  m_pHelper->update();
  m_pHelper->update();
  EXPECT_EQ(pColors->contextualColorsType(), KaGiContextualColors::k3dParallel);
  EXPECT_EQ(pColors->updates(), 2);
  // The helper and the views go before the uninstall, so that no view still holds recording
  // colours by then.
  m_pHelper.release();
  m_pDevice->eraseAllViews();
  KaGsRecordingContextualColors::uninstall();
}

TEST_F(GsLayoutHelpers, ModelSpaceViewsFollowTheirRecordsAndTheActiveRecord)
{
  const KaDbObjectId right = addActiveRecord(KaGePoint2d(0.5, 0), KaGePoint2d(1, 1));
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  ASSERT_EQ(m_pDevice->numViews(), 2);
  KaGsView* pRight = m_pDevice->viewAt(1);
  // Reads which view a viewport record names; the record is open only for the length of the call.
  const auto gsViewOf = [&](const KaDbObjectId& id) {
    KaDbObjectPtr p = id.safeOpenObject();
    KaSmartPtr<KaDbAbstractViewportData> pData(p->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
    return pData->gsView(p.get());
  };
  EXPECT_EQ(gsViewOf(right), pRight);
  const KaDbObjectId left(m_pDevice->viewAt(0)->clientViewInfo().viewportObjectId);
  // View 0 is made active, so that the later switch to the right record's view is a visible
  // change.
  m_pHelper->makeViewActive(m_pDevice->viewAt(0));

  // A record changed: its view takes its view and its place on the device.
  {
    // The inner block matters: the record closes at its end, and the view is looked at only after
    // that.
    KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::cast(right.safeOpenObject(KaDb::kForWrite).get());
    p->setLowerLeftCorner(KaGePoint2d(0.6, 0));
    p->setCenterPoint(KaGePoint2d(7, 3));
    p->setHeight(40);
  }
  KaGePoint2d lowerLeft, upperRight;
  pRight->getViewport(lowerLeft, upperRight);
  // No update is called in between, so the view must have followed the record when it was closed.
  EXPECT_EQ(lowerLeft, KaGePoint2d(0.6, 0));
  EXPECT_DOUBLE_EQ(pRight->fieldHeight(), 40);
  EXPECT_NEAR(pRight->target().x, 7, 1e-9);
  EXPECT_NEAR(pRight->target().y, 3, 1e-9);

  // The table's active record changes: its view becomes the active one.
  KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get())->SetActiveViewport(right);
  EXPECT_EQ(m_pHelper->activeView(), pRight);

  // Erasing the views lets go of the records.
  m_pHelper->eraseAllViews();
  EXPECT_EQ(gsViewOf(right), nullptr);
  EXPECT_EQ(gsViewOf(left), nullptr);
}

TEST_F(GsLayoutHelpers, AContextWithoutLinkReactorsLeavesTheModelViewsUnlinked)
{
  // Set before the setup, because it is there that the helper would attach its reactors.
  m_pContext->disableLayoutHelperLinkReactors(true);
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  // The state of the reactors is known to the implementation class only, not to the general helper
  // interface.
  auto* pModel = dynamic_cast<KaGsModelLayoutHelperImpl*>(m_pHelper.get());
  ASSERT_NE(pModel, nullptr);
  EXPECT_FALSE(pModel->linkReactorsAttached());
}

TEST_F(GsLayoutHelpers, TheModelHelpersActiveViewStaysAViewOfTheDeviceWhenViewsGo)
{
  addActiveRecord(KaGePoint2d(0.5, 0), KaGePoint2d(1, 1));
  addActiveRecord(KaGePoint2d(0.5, 0.5), KaGePoint2d(1, 1));
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  ASSERT_EQ(m_pDevice->numViews(), 3);
  // Kept as a pointer, since the index of this view changes: it is 2 now and becomes 1 once view 0
  // is erased. A helper that remembered the index would then point past the end.
  KaGsView* pLast = m_pDevice->viewAt(2);
  m_pHelper->makeViewActive(pLast);
  // An earlier view goes: the active one is still the same view.
  EXPECT_TRUE(m_pHelper->eraseView(0));
  EXPECT_EQ(m_pHelper->activeView(), pLast);
  // The active one goes: the last view left.
  EXPECT_TRUE(m_pHelper->eraseView(pLast));
  // Of the three views only the middle one is left, now at index 0.
  EXPECT_EQ(m_pHelper->activeView(), m_pDevice->viewAt(0));
  EXPECT_FALSE(m_pHelper->eraseView(pLast));
}

TEST_F(GsLayoutHelpers, AHelperBoundOnAnotherThreadGetsAModelOfItsOwn)
{
  m_pContext->enableGsModel(true);
  m_pDevice->enableModels(true);
  m_pHelper = KaDbGsManager::setupLayoutViews(modelLayout(), m_pDevice.get(), m_pContext.get());
  KaSmartPtr<KaGsRecordingDevice> pOtherDevice = KaGsRecordingDevice::createObject();
  pOtherDevice->enableModels(true);
  KaGsLayoutHelperPtr pOther;
  // Joined at once, so the two setups never run at the same time; what differs is only the thread
  // on which the helper is bound.
  std::thread([&] {
    pOther = KaDbGsManager::setupLayoutViews(modelLayout(), pOtherDevice.get(), m_pContext.get());
  }).join();
  ASSERT_FALSE(pOther.isNull());
  // Kind of device and plot setting are the same for both helpers, so the thread alone keeps them
  // from sharing.
  EXPECT_NE(pOther->gsModel(), m_pHelper->gsModel());
  EXPECT_EQ(cache()->numModels(), 2);
  // Released on the main thread, not the one it was bound on; its entry has to go all the same.
  pOther.release();
  EXPECT_EQ(cache()->numModels(), 1);
}
