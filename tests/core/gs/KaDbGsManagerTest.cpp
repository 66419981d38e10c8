// A drawing's model space put on the recording device: the views, what they show and how lineweights
// and colours are drawn.
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbGsManager.h"
#include "KaGsDrawingFixture.h"
#include "KaGsModelLayoutHelper.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaDbLayout.h"
#include "KaDbHostAppServices.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsRecordingDevice.h"
#include "KaGsRecordingView.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

namespace
{
// Builds a new drawing with its drawing context and a recording device, lets KaDbGsManager make
// the views, and reads back what the device and views recorded. Tests that need more viewport
// records or other header variables prepare them before calling setUp(), because the views are
// made there. The helper that setUp() returns stays in the fixture, and its update() carries later
// changes of the drawing to the views. The lineweight table and the palette are tested through
// static functions of the manager, without a helper.
class GsManager : public KaGsDrawingTest
{
protected:
  KaDbObjectId addActiveRecord(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight)
  {
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
    // Records of this name share the table, and together they are the tiles of the model space
    // screen. One more of them therefore means one more view.
    p->setName(KaString(L"*Active"));
    p->setLowerLeftCorner(lowerLeft);
    p->setUpperRightCorner(upperRight);
    // The record gets its object id by being added, so the id is read after this.
    pTable->add(p.get());
    return p->objectId();
  }
  // The cast is unchecked and relies on the device holding recording views.
  KaGsRecordingView* view(int i) const { return static_cast<KaGsRecordingView*>(m_pDevice->viewAt(i)); }
  // Not the SetUp() that the test framework runs: a test calls this one itself, once the drawing
  // and the context are as it wants them.
  void setUp() { m_pHelper = KaDbGsManager::setupActiveLayoutViews(m_pDevice.get(), m_pContext.get()); }
};
} // namespace

TEST(GsManagerLineweights, TheTableOfStandardLineweightsScales)
{
  // Scaled widths round to the nearest whole number with halves going up: 10 * 0.25 = 2.5 gives 3.
  // A width is one byte, so large results wrap: 26 * 10 = 260 gives 4, and 30 * 10 = 300 gives 44.
  const struct
  {
    double scale;
    std::vector<std::uint8_t> widths;
  } cases[] = {
      {1.0, {2, 2, 2, 2, 2, 2, 2, 2, 6, 6, 8, 10, 10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30}},
      {0.25, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 7, 7, 8, 8}},
      {10.0, {20, 20, 20, 20, 20, 20, 20, 20, 60, 60, 80, 100, 100, 120, 140, 160, 180, 200, 200, 240, 4, 24, 44, 44}},
  };
  for (const auto& c : cases)
  {
    // The stray 99 shows that the function replaces the contents of the vector instead of
    // appending to them.
    std::vector<std::uint8_t> widths{99};
    KaDbGsManager::modelLWeights(widths, c.scale);
    EXPECT_EQ(widths, c.widths) << c.scale;
  }
}

TEST_F(GsManager, ModelSpaceGetsOneViewPerActiveRecordShowingModelSpace)
{
  // The new drawing already has one active record, so this one makes two.
  const KaDbObjectId second = addActiveRecord(KaGePoint2d(0.5, 0), KaGePoint2d(1, 1));
  setUp();
  ASSERT_FALSE(m_pHelper.isNull());
  EXPECT_FALSE(KaGsModelLayoutHelper::cast(m_pHelper.get()).isNull());
  EXPECT_EQ(m_pHelper->underlyingDevice(), m_pDevice.get());
  EXPECT_EQ(m_pDevice->userGiContext(), m_pContext.get());
  ASSERT_EQ(m_pDevice->numViews(), 2);
  // Held open through the loop, because the views are checked for this very object by its address.
  KaDbObjectPtr pModel = m_pDb->getModelSpaceId().safeOpenObject();
  // The views come in the order of the records, so the added record has index 1.
  EXPECT_EQ(KaDbObjectId(view(1)->clientViewInfo().viewportObjectId), second);
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_EQ(view(i)->drawables().size(), 1u) << i;
    EXPECT_EQ(view(i)->drawables()[0].pDrawable, pModel.get()) << i;
    EXPECT_FALSE(view(i)->borderVisible()) << i;
    // Nothing here turned LWDISPLAY on, and a view without lineweights has scale 0 and an empty
    // width list.
    EXPECT_EQ(view(i)->lineweightToDcScale(), 0.0) << i;
    EXPECT_TRUE(view(i)->lineweightEnum().empty()) << i;
  }
  KaGePoint2d lowerLeft, upperRight;
  view(1)->getViewport(lowerLeft, upperRight);
  EXPECT_EQ(lowerLeft.x, 0.5);
  EXPECT_EQ(m_pHelper->layoutId(),
            KaDbBlockTableRecord::cast(pModel.get())->getLayoutId());
}

TEST_F(GsManager, PlottingGetsOneViewOverTheWholeDeviceWithoutLineweights)
{
  // The second record and LWDISPLAY are set so that they can be seen to have no effect: plotting
  // gives one view from (0, 0) to (1, 1), with no widths.
  addActiveRecord(KaGePoint2d(0.5, 0), KaGePoint2d(1, 1));
  m_pDb->setLWDISPLAY(true);
  m_pContext->setPlotGeneration(true);
  setUp();
  ASSERT_EQ(m_pDevice->numViews(), 1);
  KaGePoint2d lowerLeft, upperRight;
  view(0)->getViewport(lowerLeft, upperRight);
  EXPECT_EQ(lowerLeft, KaGePoint2d(0, 0));
  EXPECT_EQ(upperRight, KaGePoint2d(1, 1));
  EXPECT_TRUE(view(0)->lineweightEnum().empty());
}

TEST_F(GsManager, UpdateAppliesLineweightDisplayOnlyWhenItChanged)
{
  m_pDb->setLWDISPLAY(true);
  setUp();
  ASSERT_EQ(m_pDevice->numViews(), 1);
  EXPECT_EQ(view(0)->lineweightEnum().size(), 24u);
  // Set-up may already have given the view its lineweights, so later changes are counted from
  // here.
  const int setUpChanges = view(0)->lineweightChanges();
  m_pHelper->update();
  EXPECT_EQ(view(0)->lineweightChanges(), setUpChanges + 1) << "the first update stores the state";
  m_pHelper->update();
  EXPECT_EQ(view(0)->lineweightChanges(), setUpChanges + 1) << "nothing changed";
  m_pDb->setLWDISPLAY(false);
  m_pHelper->update();
  m_pHelper->update();
  // Switching the display off counts once, although two updates follow it.
  EXPECT_EQ(view(0)->lineweightChanges(), setUpChanges + 2);
  EXPECT_EQ(view(0)->lineweightToDcScale(), 0.0);
  EXPECT_TRUE(view(0)->lineweightEnum().empty());
  // The device is updated by each of the four helper updates, including those that left the
  // lineweights alone.
  EXPECT_EQ(m_pDevice->updates(), 4);
}

TEST_F(GsManager, ConstantLineweightsScaleWithTheViewAndEveryUpdate)
{
  m_pDb->setLWDISPLAY(true);
  m_pContext->enableConstantModelSpaceLineweights(true);
  setUp();
  m_pDevice->onSize(KaGsDCRect{0, 1000, 0, 1000});
  // With the device size above this fixes the zoom: 1000 pixels over a field of 10 units, or 100
  // pixels a unit.
  view(0)->setView(KaGePoint3d(0, 0, 1), KaGePoint3d(0, 0, 0), KaGeVector3d::kYAxis, 10, 10, KaGsView::kParallel);
  // Read after the resize and the new camera, so that only the two updates are counted.
  const int before = view(0)->lineweightChanges();
  m_pHelper->update();
  m_pHelper->update();
  // Constant lineweights follow the zoom, so every update gives them again.
  EXPECT_EQ(view(0)->lineweightChanges(), before + 2);
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_pHelper->layoutId().safeOpenObject().get());
  // The expected scale comes from the paper helper's own calculation times the host's LWDISPSCALE,
  // so the test checks that both ways agree and not a fixed number.
  const double expected = KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), pLayout.get(), false) *
                          m_pDb->appServices()->getLWDISPSCALE();
  EXPECT_GT(expected, 0.0);
  EXPECT_DOUBLE_EQ(view(0)->lineweightToDcScale(), expected);
  // Unbinds the context, which leaves the next set-up without a drawing to make views for.
  m_pContext->setDatabase(nullptr, true);
  EXPECT_EQ(kaResultOf([&] { setUp(); }), eNoDatabase);
}

TEST_F(GsManager, PaletteAndBackgroundFollowTheSpaceAndTheGivenColour)
{
  const KaDbObjectId modelLayout =
      KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject().get())->getLayoutId();
  const KaDbObjectId paperLayout =
      KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject().get())->getLayoutId();
  // The high byte of the given colour is dropped: 0x01123456 gives 0x123456. For a paper layout a
  // colour of 0 becomes white in the palette, while the device itself gets 0xADAEAD.
  const struct
  {
    KaDbObjectId layout;
    std::uint32_t background;
    std::uint32_t paletteBackground;
    std::uint32_t deviceBackground;
  } cases[] = {
      {modelLayout, 0, 0, 0},
      {modelLayout, 0xFF000000, 0, 0},
      {modelLayout, 0x01123456, 0x123456, 0x123456},
      {paperLayout, 0, 0xFFFFFF, 0xADAEAD},
      {KaDbObjectId(), 0, 0, 0}, // TILEMODE on: model space
  };
  for (const auto& c : cases)
  {
    // The rows share one device and one context, so each call has to overwrite what the row before
    // left. The last row must bring back black after the white of paper space.
    KaDbGsManager::setupPalette(m_pDevice.get(), m_pContext.get(), c.layout, c.background);
    int count = 0;
    const std::uint32_t* pColors = m_pDevice->getLogicalPalette(count);
    ASSERT_EQ(count, 256);
    EXPECT_EQ(pColors[0], c.paletteBackground) << std::hex << c.background;
    EXPECT_EQ(m_pContext->paletteBackground(), c.paletteBackground);
    EXPECT_EQ(m_pDevice->getBackgroundColor(), c.deviceBackground);
    // Colour 7 stands out from the background.
    EXPECT_EQ(pColors[7], c.paletteBackground == 0xFFFFFF ? 0u : 0xFFFFFFu);
  }
}

TEST_F(GsManager, AThumbnailFromTheActiveViewNeedsAViewOnADevice)
{
  // No view shows the active viewport: the base's bitmap device.
  EXPECT_TRUE(m_host.gsBitmapDevice(nullptr, m_pDb.get(), 8).isNull());
  setUp();
  KaDbViewportTableRecordPtr pActive = KaDbViewportTableRecord::cast(
      KaDbObjectId(m_pDevice->viewAt(0)->clientViewInfo().viewportObjectId).safeOpenObject(KaDb::kForWrite).get());
  // This link from the record to its view is what the host follows, so the same call now gets past
  // the null answer above.
  pActive->setGsView(m_pDevice->viewAt(0));
  EXPECT_EQ(kaResultOf([&] { m_host.gsBitmapDevice(nullptr, m_pDb.get(), 8); }), eNotImplementedYet);
  // Unlinked while the view still exists, since TearDown() lets the device go before the drawing.
  pActive->setGsView(nullptr);
}
