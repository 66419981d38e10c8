// The link of a paper-space viewport to its view in a paper layout helper on the recording device: a
// change of the viewport reaches its view, erasing it takes the view off the device and unerasing puts it
// back where it was; entities of the sheet reach the helper's model.
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbGsLinkReactor.h"
#include "KaDbGsManager.h"
#include "KaDbLayout.h"
#include "KaDbViewport.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsDrawingFixture.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaGsRecordingDevice.h"
#include "KaGsRecordingModel.h"
#include "KaGsRecordingView.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

namespace
{
using Flags = KaGsPaperLayoutHelperImpl::ViewFlags;

class PaperLinkReactor : public KaGsDrawingTest
{
protected:
  void SetUp() override
  {
    KaGsDrawingTest::SetUp();
    m_layout = KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject().get())->getLayoutId();
    addViewport(KaGePoint3d(5, 5, 0), 10, 10);
    m_a = addViewport(KaGePoint3d(3, 3, 0), 4, 2);
    m_b = addViewport(KaGePoint3d(8, 8, 0), 2, 2);
  }
  void TearDown() override
  {
    m_pPaper.release();
    KaGsDrawingTest::TearDown();
  }
  KaDbObjectId append(KaDbEntity* pEntity)
  {
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    return pPaper->appendKaDbEntity(pEntity);
  }
  KaDbObjectId addViewport(const KaGePoint3d& centre, double width, double height)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    append(p.get());
    p->setCenterPoint(centre);
    p->setWidth(width);
    p->setHeight(height);
    p->setViewCenter(KaGePoint2d(0, 0));
    p->setViewHeight(10);
    return p->objectId();
  }
  void setUp()
  {
    m_pHelper = KaDbGsManager::setupLayoutViews(m_layout, m_pDevice.get(), m_pContext.get());
    m_pPaper = KaSmartPtr<KaGsPaperLayoutHelperImpl>(dynamic_cast<KaGsPaperLayoutHelperImpl*>(m_pHelper.get()));
    ASSERT_FALSE(m_pPaper.isNull());
  }
  static KaDbViewportPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbViewport::cast(id.safeOpenObject(mode, true).get());
  }
  int indexOf(const KaDbObjectId& viewport) const
  {
    for (int i = 0; i < m_pDevice->numViews(); ++i)
      if (KaDbObjectId(m_pDevice->viewAt(i)->clientViewInfo().viewportObjectId) == viewport)
        return i;
    return -1;
  }
  // The paper link reactors on the viewport.
  static std::vector<KaDbGsLinkReactor*> linksOn(const KaDbObjectId& id)
  {
    std::vector<KaDbGsLinkReactor*> links;
    for (const auto& p : open(id)->getTransientReactors())
      if (auto* pLink = dynamic_cast<KaDbGsLinkReactor*>(p.get()))
        links.push_back(pLink);
    return links;
  }

  KaSmartPtr<KaGsPaperLayoutHelperImpl> m_pPaper;
  KaDbObjectId m_layout;
  KaDbObjectId m_a;
  KaDbObjectId m_b;
};
} // namespace

TEST_F(PaperLinkReactor, AttachMakesAPaperReactorOnlyForAPaperHelper)
{
  setUp();
  KaSmartPtr<KaGsView> pView = m_pDevice->createView(nullptr, false);
  EXPECT_EQ(kaResultOf([&] { KaDbGsLinkReactor::attach(nullptr, open(m_a).get(), m_pPaper.get()); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { KaDbGsLinkReactor::attach(pView.get(), nullptr, m_pPaper.get()); }), eInvalidInput);
  KaSmartPtr<KaDbGsLinkReactorMS> pModel = KaDbGsLinkReactor::attach(pView.get(), open(m_a).get(), nullptr);
  EXPECT_EQ(dynamic_cast<KaDbGsLinkReactor*>(pModel.get()), nullptr);
  pModel->detach();
  EXPECT_EQ(open(m_a)->gsView(), m_pDevice->viewAt(indexOf(m_a)));

  // Every view of the helper has one paper reactor on its viewport.
  EXPECT_EQ(int(m_pPaper->linkReactors().length()), m_pDevice->numViews());
  for (const KaDbObjectId& id : {m_a, m_b})
  {
    ASSERT_EQ(linksOn(id).size(), 1u);
    EXPECT_EQ(linksOn(id)[0]->viewPtr(), m_pDevice->viewAt(indexOf(id)));
    EXPECT_EQ(open(id)->gsView(), m_pDevice->viewAt(indexOf(id)));
  }
}

TEST_F(PaperLinkReactor, AChangedViewportSetsItsViewUpAgain)
{
  setUp();
  const int a = indexOf(m_a);
  auto* pView = static_cast<KaGsRecordingView*>(m_pDevice->viewAt(a));
  {
    KaDbViewportPtr p = open(m_a, KaDb::kForWrite);
    p->setCenterPoint(KaGePoint3d(6, 6, 0));
    p->setViewHeight(20);
    p->setOff();
  }
  KaGePoint2d lowerLeft, upperRight;
  ASSERT_TRUE(m_pPaper->viewPsCoordinates(a, lowerLeft, upperRight));
  EXPECT_EQ(lowerLeft, KaGePoint2d(4, 5));
  EXPECT_EQ(upperRight, KaGePoint2d(8, 7));
  EXPECT_DOUBLE_EQ(pView->fieldHeight(), 20);
  EXPECT_TRUE(m_pPaper->viewInfo(a)->flags & Flags::kOff);
  m_pPaper->update();
  EXPECT_FALSE(pView->isVisible());

  // The layout's state is taken over with it.
  m_pDb->setMAXACTVP(7);
  open(m_a, KaDb::kForWrite)->setOn();
  EXPECT_EQ(m_pPaper->maxActVp(), 7);
  EXPECT_FALSE(m_pPaper->viewInfo(a)->flags & Flags::kOff);
}

TEST_F(PaperLinkReactor, ErasingTakesTheViewOffAndUnerasingPutsItBack)
{
  // With undo recorded an erased viewport stays, to be unerased.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  setUp();
  m_pPaper->update();
  const int views = m_pDevice->numViews();
  const int a = indexOf(m_a);
  KaGsView* pView = m_pDevice->viewAt(a);
  std::vector<std::uint32_t> before;
  m_pPaper->storeFlags(before);
  KaDbGsLinkReactor* pLink = linksOn(m_a).at(0);

  open(m_a, KaDb::kForWrite)->erase();
  EXPECT_EQ(m_pDevice->numViews(), views - 1);
  EXPECT_EQ(indexOf(m_a), -1);
  // The reactor stays, holding the view, which the viewport still names.
  ASSERT_EQ(linksOn(m_a).size(), 1u);
  EXPECT_TRUE(pLink->isViewKept());
  EXPECT_EQ(pLink->viewPtr(), pView);
  EXPECT_EQ(pLink->linkedView(), nullptr);
  EXPECT_EQ(open(m_a)->gsView(), pView);
  EXPECT_EQ(int(m_pPaper->linkReactors().length()), views);

  // A change of the erased viewport changes nothing.
  open(m_a, KaDb::kForWrite)->setCenterPoint(KaGePoint3d(1, 1, 0));
  EXPECT_EQ(m_pDevice->numViews(), views - 1);

  open(m_a, KaDb::kForWrite)->erase(false);
  ASSERT_EQ(m_pDevice->numViews(), views);
  EXPECT_EQ(m_pDevice->viewAt(a), pView);
  EXPECT_FALSE(pLink->isViewKept());
  EXPECT_EQ(linksOn(m_a).size(), 1u);
  EXPECT_EQ(int(m_pPaper->linkReactors().length()), views);
  // Its former flag words, but the shown bit its new entry has, until the next update shows it.
  std::vector<std::uint32_t> after;
  m_pPaper->storeFlags(after);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[std::size_t(a)], before[std::size_t(a)] & ~std::uint32_t(Flags::kShown));
  m_pPaper->update();
  m_pPaper->storeFlags(after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(pView->isVisible());
  // Back with its place on the sheet as the viewport has it now.
  KaGePoint2d lowerLeft, upperRight;
  ASSERT_TRUE(m_pPaper->viewPsCoordinates(a, lowerLeft, upperRight));
  EXPECT_EQ(lowerLeft, KaGePoint2d(-1, 0));

  // Erasing the sheet's viewport leaves the sheet's view where it is.
  const KaDbObjectId overall = KaDbObjectId(m_pPaper->overallView()->clientViewInfo().viewportObjectId);
  KaGsView* pOverall = m_pPaper->overallView();
  open(overall, KaDb::kForWrite)->erase();
  EXPECT_EQ(m_pDevice->numViews(), views);
  EXPECT_EQ(m_pPaper->overallView(), pOverall);
  open(overall, KaDb::kForWrite)->erase(false);
  EXPECT_EQ(m_pDevice->numViews(), views);

  // Erased while the helper lets go: the viewport names no view afterwards.
  open(m_a, KaDb::kForWrite)->erase();
  m_pPaper->eraseAllViews();
  EXPECT_EQ(open(m_a)->gsView(), nullptr);
  EXPECT_TRUE(linksOn(m_a).empty());
}

TEST_F(PaperLinkReactor, EntitiesOfTheSheetReachTheHelpersModel)
{
  m_pContext->enableGsModel(true);
  m_pDevice->enableModels(true);
  setUp();
  auto* pModel = static_cast<KaGsRecordingModel*>(m_pPaper->gsModel());
  ASSERT_NE(pModel, nullptr);
  pModel->clearNotices();
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  const KaDbObjectId id = append(pInsert.get());
  pInsert.release();
  KaDbEntity::cast(id.safeOpenObject(KaDb::kForWrite).get())->setColorIndex(3);
  id.safeOpenObject(KaDb::kForWrite)->erase();
  std::vector<std::string> kinds;
  for (const KaGsRecordingModel::Notice& notice : pModel->notices())
    if (notice.pDrawable && notice.parentId == std::intptr_t(static_cast<KaDbStub*>(m_pDb->getPaperSpaceId())))
      kinds.push_back(notice.kind);
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds.front(), "added");
  EXPECT_EQ(kinds[1], "modified");
  EXPECT_EQ(kinds.back(), "erased");

  // Without a model the device draws anew.
  m_pContext->enableGsModel(false);
  KaSmartPtr<KaGsRecordingDevice> pPlain = KaGsRecordingDevice::createObject();
  KaGsLayoutHelperPtr pHelper = KaDbGsManager::setupLayoutViews(m_layout, pPlain.get(), m_pContext.get());
  pHelper->update();
  ASSERT_TRUE(pPlain->isValid());
  open(m_b, KaDb::kForWrite)->setViewHeight(3);
  EXPECT_FALSE(pPlain->isValid());
}
