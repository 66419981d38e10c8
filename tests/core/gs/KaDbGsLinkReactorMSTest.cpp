// A graphics view tied to the viewport record it shows by a link reactor on the record, and the list of
// such reactors a model-space layout helper keeps for its views.
#include "KaCoreFixture.h"
#include "KaDbGsLinkReactorMS.h"
#include "KaDbGsLinkReactorsHelper.h"
#include "KaDbDatabase.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaGsRecordingDevice.h"
#include "KaGsRecordingView.h"
#include "KaRoundTripDbTest.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

namespace
{
class GsLinkReactors : public KaRoundTripDbTest
{
protected:
  KaDbObjectId addRecord()
  {
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
    p->setName(KaString(L"*Active"));
    pTable->add(p.get());
    return p->objectId();
  }
  static KaSmartPtr<KaGsView> viewOf(const KaDbObjectId& id)
  {
    KaGsClientViewInfo info;
    info.viewportObjectId = id;
    return KaRxObjectImpl<KaGsRecordingView, KaGsView>::createObject(info);
  }
  static KaDbViewportTableRecordPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbViewportTableRecord::cast(id.safeOpenObject(mode, true).get());
  }
  static int linksOn(const KaDbObjectId& id)
  {
    int count = 0;
    for (const auto& p : open(id)->getTransientReactors())
      count += dynamic_cast<const KaDbGsLinkReactorMS*>(p.get()) != nullptr;
    return count;
  }

};
} // namespace

TEST_F(GsLinkReactors, TheRecordNamesTheViewWhileAttached)
{
  const KaDbObjectId id = addRecord();
  KaSmartPtr<KaGsView> pView = viewOf(id);
  EXPECT_EQ(kaResultOf([&] { KaDbGsLinkReactorMS::attach(nullptr, open(id).get()); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { KaDbGsLinkReactorMS::attach(pView.get(), nullptr); }), eInvalidInput);

  KaSmartPtr<KaDbGsLinkReactorMS> pLink = KaDbGsLinkReactorMS::attach(pView.get(), open(id).get());
  EXPECT_EQ(pLink->viewportObjectId(), id);
  EXPECT_EQ(pLink->viewPtr(), pView.get());
  EXPECT_EQ(open(id)->gsView(), pView.get());
  EXPECT_EQ(linksOn(id), 1);

  // A change of the record reaches the view.
  open(id, KaDb::kForWrite)->setUpperRightCorner({0.5, 0.5});
  KaGePoint2d lowerLeft, upperRight;
  pView->getViewport(lowerLeft, upperRight);
  EXPECT_EQ(upperRight, KaGePoint2d(0.5, 0.5));
  pLink->detach();
  EXPECT_EQ(open(id)->gsView(), nullptr);
  EXPECT_EQ(linksOn(id), 0);

  // A change of an erased record does not; once the record is gone, detaching does nothing.
  pLink = KaDbGsLinkReactorMS::attach(pView.get(), open(id).get());
  KaDbViewportTableRecordPtr pRecord = open(id, KaDb::kForWrite);
  pRecord->setUpperRightCorner({0.25, 0.25});
  pRecord->erase();
  pRecord.release();
  pView->getViewport(lowerLeft, upperRight);
  EXPECT_EQ(upperRight, KaGePoint2d(0.5, 0.5));
  EXPECT_EQ(kaResultOf([&] { pLink->detach(); }), eOk);
}

TEST_F(GsLinkReactors, DetachingOneOfTwoLeavesTheOthersView)
{
  const KaDbObjectId id = addRecord();
  KaSmartPtr<KaGsView> pFirst = viewOf(id);
  KaSmartPtr<KaGsView> pSecond = viewOf(id);
  KaSmartPtr<KaDbGsLinkReactorMS> pA = KaDbGsLinkReactorMS::attach(pFirst.get(), open(id).get());
  KaSmartPtr<KaDbGsLinkReactorMS> pB = KaDbGsLinkReactorMS::attach(pSecond.get(), open(id).get());
  EXPECT_EQ(open(id)->gsView(), pSecond.get());
  pB->detach();
  EXPECT_EQ(open(id)->gsView(), pFirst.get());
  // Detaching one whose view the record does not name changes nothing else.
  pB = KaDbGsLinkReactorMS::attach(pSecond.get(), open(id).get());
  open(id, KaDb::kForWrite)->setGsView(pFirst.get());
  pB->detach();
  EXPECT_EQ(open(id)->gsView(), pFirst.get());
  pA->detach();
  EXPECT_EQ(open(id)->gsView(), nullptr);
  // A reactor told its object is gone has nothing to detach from.
  pA->goodbye(nullptr);
  EXPECT_TRUE(pA->viewportObjectId().isNull());
  pA->detach();
}

TEST_F(GsLinkReactors, TheListHoldsOneReactorAView)
{
  const KaDbObjectId first = addRecord();
  const KaDbObjectId second = addRecord();
  KaSmartPtr<KaGsRecordingDevice> pDevice = KaGsRecordingDevice::createObject();
  KaSmartPtr<KaGsView> pFirst = viewOf(first);
  KaSmartPtr<KaGsView> pSecond = viewOf(second);
  pDevice->addView(pFirst.get());
  pDevice->addView(pSecond.get());
  KaDbGsLinkReactorList list;
  KaDbGsLinkReactorsHelper::attachLinkReactors(pDevice.get(), list);
  ASSERT_EQ(list.length(), 2u);
  KaDbGsLinkReactorsHelper::attachView(list, pFirst.get());
  EXPECT_EQ(list.length(), 2u);
  EXPECT_EQ(linksOn(first), 1);
  EXPECT_EQ(open(second)->gsView(), pSecond.get());

  // A view of no object is left alone; one whose object cannot be opened fails, the list unchanged.
  KaDbGsLinkReactorsHelper::attachView(list, viewOf(KaDbObjectId()).get());
  EXPECT_EQ(list.length(), 2u);
  KaDbObjectId gone = addRecord();
  KaSmartPtr<KaGsView> pGone = viewOf(gone);
  open(gone, KaDb::kForWrite)->erase();
  EXPECT_EQ(kaResultOf([&] { KaDbGsLinkReactorsHelper::attachView(list, pGone.get()); }), eWasErased);
  EXPECT_EQ(list.length(), 2u);

  KaDbGsLinkReactorsHelper::detachView(list, pFirst.get());
  EXPECT_EQ(list.length(), 1u);
  EXPECT_EQ(open(first)->gsView(), nullptr);
  EXPECT_EQ(linksOn(first), 0);
  KaDbGsLinkReactorsHelper::detachView(list, pFirst.get());
  EXPECT_EQ(list.length(), 1u);
  KaDbGsLinkReactorsHelper::detachLinkReactors(list);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(open(second)->gsView(), nullptr);
  EXPECT_EQ(linksOn(second), 0);
}
