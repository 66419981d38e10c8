// The Gs state of layout helpers kept in a caller's stream through the recording stand-in's state filer:
// what comes back, what is refused and where the stream is left.
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbGsManager.h"
#include "KaDbLayout.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsDrawingFixture.h"
#include "KaGsModelLayoutHelperImpl.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaGsRecordingDevice.h"
#include "KaGsRecordingFilerCreator.h"
#include "KaMemoryStreamImpl.h"
#include "KaRoundTripHost.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"

namespace
{
using KaStateStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

// Fixture that adds an empty stream to the drawing, for each test to store into and restore from.
// No filer creator is installed here: a test that wants state kept installs one itself.
class GsLayoutState : public KaGsDrawingTest
{
protected:
  void SetUp() override
  {
    KaGsDrawingTest::SetUp();
    m_pStream = KaStateStream::createObject();
  }
  void TearDown() override
  {
    // The installed creator is shared beyond one test, so it is removed each time, before the
    // drawing goes; otherwise the test that expects no filer would depend on the order of the run.
    KaGsRecordingFilerCreator::uninstall();
    KaGsDrawingTest::TearDown();
  }
  KaDbObjectId layoutOf(const KaDbObjectId& space) const
  {
    return KaDbBlockTableRecord::cast(space.safeOpenObject().get())->getLayoutId();
  }

  KaSmartPtr<KaStreamBuf> m_pStream;
};
} // namespace

TEST_F(GsLayoutState, WithoutAFilerFromTheGraphicsSystemNothingIsKept)
{
  m_pHelper = KaDbGsManager::setupLayoutViews(layoutOf(m_pDb->getModelSpaceId()), m_pDevice.get(), m_pContext.get());
  // The answer is about the helper's ability and does not depend on a filer, so it may be true
  // although storing fails.
  EXPECT_TRUE(m_pHelper->supportLayoutGsStateSaving());
  EXPECT_FALSE(m_pHelper->storeLayoutGsState(m_pStream.get()));
  // A failed store must leave the caller's stream as it was, here empty.
  EXPECT_EQ(m_pStream->length(), 0u);
  EXPECT_FALSE(m_pHelper->restoreLayoutGsState(m_pStream.get()));
  KaDbObjectId layout;
  EXPECT_FALSE(KaGsLayoutHelper::extractLayoutIdForGsState(m_pStream.get(), m_pDb.get(), layout));
}

TEST_F(GsLayoutState, TheModelHelpersStateComesBackWithItsDevices)
{
  KaGsRecordingFilerCreator::install();
  const KaDbObjectId layout = layoutOf(m_pDb->getModelSpaceId());
  m_pHelper = KaDbGsManager::setupLayoutViews(layout, m_pDevice.get(), m_pContext.get());
  // The setting reaches the helper at the next update, hence the call that follows.
  m_pDb->setLWDISPLAY(true);
  m_pHelper->update();
  auto* pModel = dynamic_cast<KaGsModelLayoutHelperImpl*>(m_pHelper.get());
  ASSERT_NE(pModel, nullptr);
  ASSERT_TRUE(pModel->lineweightDisplayApplied());
  // The background belongs to the device and the lineweight display to the helper, so the two
  // together show that both parts of the state are kept.
  m_pDevice->setBackgroundColor(0x123456);
  ASSERT_TRUE(m_pHelper->storeLayoutGsState(m_pStream.get()));
  EXPECT_GT(m_pStream->length(), 0u);

  // Where the stream is, the layout it keeps can be read, and the stream stays there, found or not.
  m_pStream->rewind();
  KaDbObjectId found;
  EXPECT_TRUE(KaGsLayoutHelper::extractLayoutIdForGsState(m_pStream.get(), m_pDb.get(), found));
  EXPECT_EQ(found, layout);
  EXPECT_EQ(m_pStream->tell(), 0u);
  // Three bytes in, no state begins: the lookup fails, and the position must still be 3 and not
  // wherever the reading stopped.
  m_pStream->seek(3, KaDb::kSeekFromStart);
  EXPECT_FALSE(KaGsLayoutHelper::extractLayoutIdForGsState(m_pStream.get(), m_pDb.get(), found));
  EXPECT_EQ(m_pStream->tell(), 3u);
  EXPECT_FALSE(KaGsLayoutHelper::extractLayoutIdForGsState(nullptr, m_pDb.get(), found));

  // Both values are changed from what was stored; otherwise a restore that did nothing would pass.
  m_pDb->setLWDISPLAY(false);
  m_pHelper->update();
  EXPECT_FALSE(pModel->lineweightDisplayApplied());
  m_pDevice->setBackgroundColor(0);
  m_pStream->rewind();
  EXPECT_TRUE(m_pHelper->restoreLayoutGsState(m_pStream.get()));
  // Checked without a further update: the restore itself puts the helper's value back.
  EXPECT_TRUE(pModel->lineweightDisplayApplied());
  EXPECT_EQ(m_pDevice->getBackgroundColor(), 0x123456u);
  EXPECT_EQ(m_pHelper->layoutId(), layout);
}

TEST_F(GsLayoutState, ThePaperHelpersStateAndItsRefusals)
{
  // The creator is kept in a variable because a section is declined through it further down.
  KaGsRecordingFilerCreator* pCreator = KaGsRecordingFilerCreator::install();
  const KaDbObjectId layout = layoutOf(m_pDb->getPaperSpaceId());
  m_pHelper = KaDbGsManager::setupLayoutViews(layout, m_pDevice.get(), m_pContext.get());
  auto* pPaper = dynamic_cast<KaGsPaperLayoutHelperImpl*>(m_pHelper.get());
  ASSERT_NE(pPaper, nullptr);
  // Remembered before the store, as the values that have to come back.
  const KaDbObjectId active = pPaper->activeViewportTakenOver();
  const int maxActVp = pPaper->maxActVp();
  ASSERT_TRUE(m_pHelper->storeLayoutGsState(m_pStream.get()));
  m_pStream->rewind();
  EXPECT_TRUE(m_pHelper->restoreLayoutGsState(m_pStream.get()));
  EXPECT_EQ(pPaper->activeViewportTakenOver(), active);
  EXPECT_EQ(pPaper->maxActVp(), maxActVp);
  // The overall view is found again on the device and is not a new one.
  EXPECT_EQ(pPaper->overallView(), m_pDevice->viewAt(0));

  // Another drawing's helper does not take it.
  KaDbDatabasePtr pOther = m_host.createDatabase(true);
  KaGiContextForDbDatabasePtr pOtherContext = KaGiContextForDbDatabase::createObject();
  // The context is given the second drawing, so the helper made with it has a sheet of the same
  // sort but ids of another database.
  pOtherContext->setDatabase(pOther.get(), true);
  KaSmartPtr<KaGsRecordingDevice> pOtherDevice = KaGsRecordingDevice::createObject();
  KaGsLayoutHelperPtr pOtherHelper = KaDbGsManager::setupLayoutViews(
      KaDbBlockTableRecord::cast(pOther->getPaperSpaceId().safeOpenObject().get())->getLayoutId(), pOtherDevice.get(),
      pOtherContext.get());
  // The stream was read to some point by the restore above; it is set back so that the refusal is
  // due to the drawing, not to a wrong position.
  m_pStream->rewind();
  EXPECT_FALSE(pOtherHelper->restoreLayoutGsState(m_pStream.get()));
  pOtherHelper.release();

  // A state cut short is refused.
  KaSmartPtr<KaStreamBuf> pCut = KaStateStream::createObject();
  m_pStream->rewind();
  std::vector<KaUInt8> bytes(std::size_t(m_pStream->length()));
  m_pStream->getBytes(bytes.data(), KaUInt32(bytes.size()));
  // Only the first half is copied: of 200 bytes, 100. The state begins properly and ends too
  // early, which the helper must notice while reading.
  pCut->putBytes(bytes.data(), KaUInt32(bytes.size() / 2));
  pCut->rewind();
  EXPECT_FALSE(m_pHelper->restoreLayoutGsState(pCut.get()));

  // A filer that declines the helper's section still keeps the device's: storing succeeds, restoring
  // finds no state of the helper.
  pCreator->declineSection(KaGsLayoutHelper::kHelperStateSection);
  KaSmartPtr<KaStreamBuf> pDeviceOnly = KaStateStream::createObject();
  // The two answers differ on purpose: storing succeeds as soon as something could be kept, while
  // restoring needs the helper's own section.
  EXPECT_TRUE(m_pHelper->storeLayoutGsState(pDeviceOnly.get()));
  EXPECT_GT(pDeviceOnly->length(), 0u);
  pDeviceOnly->rewind();
  EXPECT_FALSE(m_pHelper->restoreLayoutGsState(pDeviceOnly.get()));
}

TEST_F(GsLayoutState, AStateOfMoreViewsThanTheDeviceHasIsRefused)
{
  KaGsRecordingFilerCreator::install();
  KaDbViewportTablePtr pTable =
      KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
  pRecord->setName(KaString(L"*Active"));
  pRecord->setLowerLeftCorner(KaGePoint2d(0.5, 0));
  pTable->add(pRecord.get());
  // Record and table are let go before the setup, which reads the table to make the views.
  pRecord.release();
  pTable.release();
  m_pHelper = KaDbGsManager::setupLayoutViews(layoutOf(m_pDb->getModelSpaceId()), m_pDevice.get(), m_pContext.get());
  ASSERT_EQ(m_pDevice->numViews(), 2);
  // The stored state then speaks of two views with the second active, which a device of one view
  // cannot satisfy.
  m_pHelper->makeViewActive(m_pDevice->viewAt(1));
  ASSERT_TRUE(m_pHelper->storeLayoutGsState(m_pStream.get()));
  // Leaves one view, and the active view falls back to view 0.
  m_pHelper->eraseView(1);
  m_pStream->rewind();
  EXPECT_FALSE(m_pHelper->restoreLayoutGsState(m_pStream.get()));
  // A refused state must change nothing: the active view is still the one from before the restore.
  EXPECT_EQ(m_pHelper->activeView(), m_pDevice->viewAt(0));
}
