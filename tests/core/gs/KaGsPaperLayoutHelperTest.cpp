// A paper layout put on the recording device: the sheet view, one view per viewport placed, scaled and
// clipped at each update, the views following the drawing, and the layout's plot settings and zoom.
#include "ClippingBoundaryBuilder.h"
#include "KaCoreFixture.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDatabasePE.h"
#include "KaDbEntity.h"
#include "KaDbGsManager.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaDbViewport.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGiWorldDraw.h"
#include "KaGiContextualColors.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaGsRecordingContextualColors.h"
#include "KaGsRecordingModel.h"
#include "KaGsRecordingDevice.h"
#include "KaGsRecordingView.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <cmath>
#include <functional>

namespace
{
// A paper-space entity that draws what the test tells it: the clip entities of the viewports.
class KaClipShape : public KaDbEntity
{
public:
  // Set while a test runs and null otherwise: the fixture registers the class in its set-up and
  // deletes it in its tear-down.
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  // A new object starts with one reference, which the attach takes over instead of adding a
  // second.
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaClipShape), kKaRxObjAttach);
  }
  // A shape that was given nothing to draw is valid and simply yields no geometry.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override
  {
    if (draw)
      draw(pWd->geometry());
    return true;
  }
  // Called whenever the shape is drawn, possibly long after it was set, so it must not capture
  // references to locals that are gone by then.
  std::function<void(KaGiGeometry&)> draw;
};

using Flags = KaGsPaperLayoutHelperImpl::ViewFlags;
using Filter = KaGsPaperLayoutHelperImpl::ViewportsFilter;

// Fixture with a drawing whose paper layout has a sheet viewport and one ordinary viewport. The
// tests first adjust the layout, the context or the device, then bind the helper with setUp(), and
// read the results from the recording views.
class PaperHelper : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The class must be registered before a shape can be created through its descriptor.
    KaClipShape::g_pDesc = newKaRxClass(L"KaClipShape", KaDbEntity::desc(), &KaClipShape::pseudoConstructor, 0, 0, 0,
                                        L"CLIPSHAPE", L"Tests");
    m_pDb = m_host.createDatabase(true);
    m_pContext = KaGiContextForDbDatabase::createObject();
    m_pContext->setDatabase(m_pDb.get(), true);
    m_pDevice = KaGsRecordingDevice::createObject();
    m_layout = KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject().get())->getLayoutId();
    // The first viewport is the sheet's: a 10 by 10 sheet seen whole.
    m_overall = addViewport(KaGePoint2d(5, 5), 10, 10, KaGePoint2d(5, 5), 10);
    // Centre (3, 3) and size 4 by 2 put it at (1, 2)-(5, 4) on the sheet. It shows a height of 20
    // model units, and so a width of 40. The numbers in the tests below come from these.
    m_a = addViewport(KaGePoint2d(3, 3), 4, 2, KaGePoint2d(0, 0), 20);
  }
  void TearDown() override
  {
    // Two pointers hold the same helper, and both have to go before the device, the context and
    // the drawing it works on. The shape's class is deleted last, when no entity of the drawing
    // can need it any more.
    m_pPaper.release();
    m_pHelper.release();
    m_pDevice.release();
    m_pContext.release();
    m_pDb.release();
    deleteKaRxClass(KaClipShape::g_pDesc);
    KaClipShape::g_pDesc = nullptr;
    KaCoreTest::TearDown();
  }
  // Order matters: the first viewport appended to the paper block is taken as the sheet's. The
  // block and the viewport are closed on return, so a bound helper has been told of the new
  // viewport by then.
  KaDbObjectId addViewport(const KaGePoint2d& centre, double width, double height, const KaGePoint2d& viewCentre,
                           double viewHeight)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    pPaper->appendKaDbEntity(p.get());
    p->setCenterPoint(KaGePoint3d(centre.x, centre.y, 0));
    p->setWidth(width);
    p->setHeight(height);
    p->setViewCenter(viewCentre);
    p->setViewHeight(viewHeight);
    return p->objectId();
  }
  KaDbObjectId addShape(std::function<void(KaGiGeometry&)> draw)
  {
    // Created through the class descriptor, so it works only between the fixture's set-up and
    // tear-down.
    KaSmartPtr<KaClipShape> p(KaClipShape::desc()->create());
    p->draw = std::move(draw);
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    return pPaper->appendKaDbEntity(p.get());
  }
  // The entity is named before the clipping is switched on, so there is something to clip by when
  // it takes effect.
  void clipBy(const KaDbObjectId& viewport, const KaDbObjectId& entity)
  {
    KaDbViewportPtr p = KaDbViewport::cast(viewport.safeOpenObject(KaDb::kForWrite).get());
    p->setNonRectClipEntityId(entity);
    p->setNonRectClipOn();
  }
  // The object stays open as long as the returned pointer lives. Used as a temporary, it closes at
  // the end of the statement, and that is when the helper can follow the change.
  KaDbViewportPtr openViewport(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbViewport::cast(id.safeOpenObject(mode).get());
  }
  KaSmartPtr<KaDbLayout> openLayout(KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbLayout::cast(m_layout.safeOpenObject(mode).get());
  }
  // Gives access to the plot settings one at a time, written straight into the layout. The queried
  // pointer already has its reference, hence the attach.
  KaSmartPtr<KaDbSetPlotSettingsPE> rawSetter(KaDbLayout* pLayout)
  {
    return KaSmartPtr<KaDbSetPlotSettingsPE>(pLayout->queryX(KaDbSetPlotSettingsPE::desc()), kKaRxObjAttach);
  }
  // Not the fixture's SetUp(): it binds the helper and is called by each test once its
  // preparations are done. A failed assertion here leaves only this function, so the test itself
  // would go on.
  void setUp()
  {
    m_pHelper = KaDbGsManager::setupLayoutViews(m_layout, m_pDevice.get(), m_pContext.get());
    m_pPaper = KaSmartPtr<KaGsPaperLayoutHelperImpl>(dynamic_cast<KaGsPaperLayoutHelperImpl*>(m_pHelper.get()));
    ASSERT_FALSE(m_pPaper.isNull());
  }
  KaGsRecordingView* view(int i) const { return static_cast<KaGsRecordingView*>(m_pDevice->viewAt(i)); }
  // Gives -1 when no view shows the viewport. Indices shift when views are added or erased, so
  // tests that do so ask again.
  int indexOf(const KaDbObjectId& viewport) const
  {
    for (int i = 0; i < m_pDevice->numViews(); ++i)
      if (KaDbObjectId(m_pDevice->viewAt(i)->clientViewInfo().viewportObjectId) == viewport)
        return i;
    return -1;
  }
  static KaGsDCRectDouble deviceRect(const KaGsView* pView)
  {
    KaGsDCRectDouble rect;
    pView->getViewport(rect);
    return rect;
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaGiContextForDbDatabasePtr m_pContext;
  KaSmartPtr<KaGsRecordingDevice> m_pDevice;
  KaGsLayoutHelperPtr m_pHelper;
  KaSmartPtr<KaGsPaperLayoutHelperImpl> m_pPaper;
  KaDbObjectId m_layout;
  KaDbObjectId m_overall;
  KaDbObjectId m_a;
};
} // namespace

TEST_F(PaperHelper, TheSheetViewComesFirstThenOneViewPerViewport)
{
  const KaDbObjectId off = addViewport(KaGePoint2d(8, 8), 2, 2, KaGePoint2d(0, 0), 2);
  // Switched off before the helper is bound, so the view has to be made hidden from the start.
  openViewport(off, KaDb::kForWrite)->setOff();
  setUp();
  // The sheet, the ordinary viewport and the one that is off: being off does not save the view.
  ASSERT_EQ(m_pDevice->numViews(), 3);
  EXPECT_EQ(m_pDevice->userGiContext(), m_pContext.get());
  EXPECT_EQ(m_pPaper->overallView(), view(0));
  EXPECT_EQ(KaDbObjectId(view(0)->clientViewInfo().viewportObjectId), m_overall);
  EXPECT_EQ(view(0)->clientViewInfo().viewportFlags, KaGsClientViewInfo::kHelperView);
  // The overall view draws two things in this order: the layout itself, then the block of the
  // paper space.
  ASSERT_EQ(view(0)->drawables().size(), 2u);
  EXPECT_EQ(view(0)->drawables()[0].pDrawable, openLayout().get());
  EXPECT_EQ(view(0)->drawables()[1].pDrawable, m_pDb->getPaperSpaceId().safeOpenObject().get());
  EXPECT_EQ(view(0)->target(), KaGePoint3d(5, 5, 0));
  EXPECT_DOUBLE_EQ(view(0)->fieldHeight(), 10);

  const int a = indexOf(m_a);
  // Greater than 0 rules out both a missing view, which gives -1, and the sheet's view at 0.
  ASSERT_GT(a, 0);
  EXPECT_EQ(view(a)->clientViewInfo().viewportFlags, KaGsPaperLayoutHelperImpl::kViewportView);
  ASSERT_EQ(view(a)->drawables().size(), 1u);
  EXPECT_EQ(view(a)->drawables()[0].pDrawable, m_pDb->getModelSpaceId().safeOpenObject().get());
  EXPECT_EQ(view(a)->clearColor(), KaGsView::kTransparent);
  EXPECT_DOUBLE_EQ(view(a)->fieldHeight(), 20);
  // Width follows from the viewport's proportions: 20 * 4 / 2 = 40.
  EXPECT_DOUBLE_EQ(view(a)->fieldWidth(), 40);
  KaGePoint2d lowerLeft, upperRight;
  // In sheet units: the centre (3, 3) less and plus half of 4 by 2 gives (1, 2) and (5, 4).
  ASSERT_TRUE(m_pPaper->viewPsCoordinates(a, lowerLeft, upperRight));
  EXPECT_EQ(lowerLeft, KaGePoint2d(1, 2));
  EXPECT_EQ(upperRight, KaGePoint2d(5, 4));
  EXPECT_TRUE(view(a)->isVisible());
  // The viewport that is off has a view, hidden.
  const int o = indexOf(off);
  ASSERT_GT(o, 0);
  EXPECT_FALSE(view(o)->isVisible());
  EXPECT_TRUE(m_pPaper->viewInfo(o)->flags & Flags::kOff);
  // Linked: each viewport names its view.
  EXPECT_TRUE(m_pPaper->linkReactorsAttached());
  EXPECT_EQ(openViewport(m_overall)->gsView(), view(0));
  EXPECT_EQ(openViewport(m_a)->gsView(), view(a));
  // The active view is compared with the layout's own active viewport, not with a fixed index.
  EXPECT_EQ(KaDbObjectId(m_pPaper->activeView()->clientViewInfo().viewportObjectId), openLayout()->activeViewportId());
}

TEST_F(PaperHelper, ALayoutWithoutSheetViewportGetsOneMadeForIt)
{
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
  // The ordinary viewport goes too, so that the one made by the setup is the only one left to have
  // a view.
  openViewport(m_a, KaDb::kForWrite)->erase();
  openViewport(m_overall, KaDb::kForWrite)->erase();
  // The block is let go before the setup, which needs it to add the new viewport.
  pBlock.release();
  setUp();
  ASSERT_GE(m_pDevice->numViews(), 1);
  const KaDbObjectId made(view(0)->clientViewInfo().viewportObjectId);
  ASSERT_TRUE(made.isValid());
  // The erased viewport must not be brought back; a new one with an id of its own is wanted.
  EXPECT_NE(made, m_overall);
  KaDbViewportPtr p = openViewport(made);
  // The size of the made viewport depends on the drawing's units, so both cases are allowed for.
  const bool english = m_pDb->getMEASUREMENT() == KaDb::kEnglish;
  EXPECT_DOUBLE_EQ(p->width(), english ? 8.4 : 205.6);
  EXPECT_DOUBLE_EQ(p->height(), english ? 6.4 : 156.0);
  ASSERT_EQ(m_pDevice->numViews(), 1);
  EXPECT_EQ(KaDbObjectId(view(0)->clientViewInfo().viewportObjectId), made);
}

TEST_F(PaperHelper, UpdatePlacesEachViewportViewOnTheDeviceWithItsScales)
{
  m_pDb->setLWDISPLAY(true);
  openLayout(KaDb::kForWrite)->setPSLTSCALE(true);
  setUp();
  // The scales and places are worked out in the update, not in the setup, so nothing below holds
  // before this call.
  m_pPaper->update();
  EXPECT_EQ(m_pDevice->updates(), 1);
  const int a = indexOf(m_a);
  // The sheet (0, 0)-(10, 10) fills the 1000 by 1000 device.
  const KaGsDCRectDouble rect = deviceRect(view(a));
  // 100 device units per sheet unit turn (1, 2)-(5, 4) into (100, 200)-(500, 400).
  EXPECT_NEAR(rect.m_min.x, 100, 1e-9);
  EXPECT_NEAR(rect.m_min.y, 200, 1e-9);
  EXPECT_NEAR(rect.m_max.x, 500, 1e-9);
  EXPECT_NEAR(rect.m_max.y, 400, 1e-9);
  // 40 model units across 4 sheet units.
  EXPECT_DOUBLE_EQ(view(a)->linetypeScaleMultiplier(), 10.0);
  // The sheet is drawn at its own size, so its linetypes are not scaled.
  EXPECT_DOUBLE_EQ(view(0)->linetypeScaleMultiplier(), 1.0);
  EXPECT_EQ(view(0)->clearColor(), KaGsView::kDeviceBackground);
  // Worked out with the helper's own function: this test checks that the views receive the value,
  // while the value itself is checked in the test of the lineweight scale.
  const double scale = KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), openLayout().get(), false);
  // Rules out zero, for which the comparisons below would pass even if no scale were set.
  EXPECT_GT(scale, 0.0);
  EXPECT_DOUBLE_EQ(view(0)->lineweightToDcScale(), scale);
  EXPECT_DOUBLE_EQ(view(a)->lineweightToDcScale(), scale);
  EXPECT_TRUE(view(a)->clipCounts().empty());

  // Without PSLTSCALE the viewport draws linetypes as they are; without LWDISPLAY one pixel wide.
  openLayout(KaDb::kForWrite)->setPSLTSCALE(false);
  m_pDb->setLWDISPLAY(false);
  m_pPaper->update();
  EXPECT_DOUBLE_EQ(view(a)->linetypeScaleMultiplier(), 1.0);
  EXPECT_DOUBLE_EQ(view(a)->lineweightToDcScale(), 0.0);

  // A new device size places the views anew.
  m_pPaper->onSize(KaGsDCRect{0, 2000, 0, 2000});
  // The right edge is at 5 of 10 sheet units, so on a device 2000 wide it comes to 1000.
  EXPECT_NEAR(deviceRect(view(a)).m_max.x, 1000, 1e-9);
}

TEST_F(PaperHelper, LineweightScaleFollowsTheSheetThePrintScaleAndThePlot)
{
  setUp();
  // Stays open through the test. The function under test is handed this very object, so it sees
  // each setting as soon as it is made.
  KaSmartPtr<KaDbLayout> pLayout = openLayout(KaDb::kForWrite);
  KaSmartPtr<KaDbSetPlotSettingsPE> pSet = rawSetter(pLayout.get());
  pSet->setPlotLayoutFlags(pLayout.get(), 1 << 4); // standard scale
  pSet->setScaleFactor(pLayout.get(), 1.0);
  pSet->setPlotPaperUnits(pLayout.get(), KaDbPlotSettings::kMillimeters);
  pLayout->setPrintLineweights(false);
  // 100 device units per sheet unit.
  const double imperial = m_pDb->getMEASUREMENT() == KaDb::kEnglish ? 25.4 : 1.0;
  // Without a layout only the drawing's units count: a sheet unit is taken as 25.4 mm for an
  // English drawing and as 1 mm otherwise.
  EXPECT_DOUBLE_EQ(KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), nullptr, false), 1.0 / imperial);
  EXPECT_DOUBLE_EQ(KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), pLayout.get(), false), 1.0);
  // When plotting, a layout that does not print lineweights gives 0, whatever its scale; the same
  // layout on the screen still gives 1.
  EXPECT_EQ(KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), pLayout.get(), true), 0.0);
  pLayout->setPrintLineweights(true);
  pLayout->setScaleLineweights(true);
  pSet->setScaleFactor(pLayout.get(), 2.0);
  // Half the distance per sheet unit at scale 2, scaled back by 2 when plotting with scaled lineweights.
  EXPECT_DOUBLE_EQ(KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), pLayout.get(), false), 0.5);
  EXPECT_DOUBLE_EQ(KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), pLayout.get(), true), 1.0);
  pSet->setPlotPaperUnits(pLayout.get(), KaDbPlotSettings::kInches);
  // An inch sheet divides the value by 25.4: 0.5 / 25.4 is about 0.0197.
  EXPECT_DOUBLE_EQ(KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), pLayout.get(), false), 0.5 / 25.4);
  // A custom scale of 0 / 1 counts as 1; so does one with no denominator.
  for (double denominator : {1.0, 0.0})
  {
    // Clears the bit for the standard scale, so that the custom print scale set next is the one
    // used.
    pSet->setPlotLayoutFlags(pLayout.get(), 0);
    pSet->setPrintScale(pLayout.get(), 0.0, denominator);
    pSet->setPlotPaperUnits(pLayout.get(), KaDbPlotSettings::kMillimeters);
    EXPECT_DOUBLE_EQ(KaGsPaperLayoutHelperImpl::calcLwScale(view(0), m_pDb.get(), pLayout.get(), false), 1.0)
        << denominator;
  }
}

TEST_F(PaperHelper, NonRectangularViewportsAreClippedByTheirEntityOnTheDevice)
{
  // Drawn in sheet units and with four points, not closed; the closing point is added when the
  // boundary is built.
  const KaDbObjectId square = addShape([](KaGiGeometry& g) {
    const KaGePoint3d points[] = {{2, 2, 0}, {2, 4, 0}, {4, 4, 0}, {4, 2, 0}};
    g.polygon(4, points);
  });
  clipBy(m_a, square);
  setUp();
  const int a = indexOf(m_a);
  // The setup only marks the view. The boundary depends on where the sheet lies on the device, so
  // it is built in the update.
  EXPECT_TRUE(m_pPaper->viewInfo(a)->flags & Flags::kClipPending);
  m_pPaper->update();
  EXPECT_FALSE(m_pPaper->viewInfo(a)->flags & Flags::kClipPending);
  ASSERT_EQ(m_pPaper->viewInfo(a)->loops, 1);
  // Four corners and the first one repeated to close the loop make 5.
  ASSERT_EQ(view(a)->clipCounts(), std::vector<int>{5});
  // The corners times 100: (2, 4) on the sheet is (200, 400) on the device.
  const std::vector<KaGePoint2d> expected = {{200, 200}, {200, 400}, {400, 400}, {400, 200}, {200, 200}};
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_NEAR(view(a)->clipPoints()[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(view(a)->clipPoints()[i].y, expected[i].y, 1e-9) << i;
  }

  // A circle is followed within half a device unit.
  const KaDbObjectId circle = addShape([](KaGiGeometry& g) { g.circle(KaGePoint3d(3, 3, 0), 1, KaGeVector3d::kZAxis); });
  // The entity is exchanged while the helper is bound, so the next update has to replace the
  // square's loop instead of adding to it.
  clipBy(m_a, circle);
  m_pPaper->update();
  ASSERT_EQ(view(a)->clipCounts().size(), 1u);
  // A coarse polygon would also have its corners on the circle, so the number of points is checked
  // as well.
  EXPECT_GT(view(a)->clipCounts()[0], 16);
  for (const KaGePoint2d& p : view(a)->clipPoints())
    EXPECT_NEAR(std::hypot(p.x - 300, p.y - 300), 100, 0.5);

  // Clipping switched off: the view draws its whole rectangle again.
  openViewport(m_a, KaDb::kForWrite)->setNonRectClipOff();
  m_pPaper->update();
  EXPECT_TRUE(view(a)->clipCounts().empty());
  EXPECT_EQ(m_pPaper->viewInfo(a)->loops, 0);
}

TEST_F(PaperHelper, AClipEntityOnAFrozenLayerLeavesTheViewUnclipped)
{
  KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  pLayer->setName(L"Frozen");
  pLayer->setIsFrozen(true);
  // The id is kept and the record and its table are let go below, so that the layer is closed when
  // the helper asks whether it is frozen.
  const KaDbObjectId frozen = pLayers->add(pLayer.get());
  pLayer.release();
  pLayers.release();
  const KaDbObjectId square = addShape([](KaGiGeometry& g) {
    const KaGePoint3d points[] = {{2, 2, 0}, {2, 4, 0}, {4, 4, 0}};
    g.polygon(3, points);
  });
  KaDbEntity::cast(square.safeOpenObject(KaDb::kForWrite).get())->setLayer(frozen);
  clipBy(m_a, square);
  setUp();
  m_pPaper->update();
  const int a = indexOf(m_a);
  // The mark is cleared although no loop came out; the work counts as done and is not tried again
  // at each update.
  EXPECT_FALSE(m_pPaper->viewInfo(a)->flags & Flags::kClipPending);
  EXPECT_TRUE(view(a)->clipCounts().empty());
}

TEST(ClippingBoundary, PolylinesThatContinueMakeOneLoopAndClosedPiecesStartNewOnes)
{
  ClippingBoundaryBuilder builder;
  const KaGePoint3d a(0, 0, 0), b(1, 0, 0), c(1, 1, 0);
  // Three pieces that run a to b, b to c and c to a, and a fourth that begins and ends at a.
  const KaGePoint3d first[] = {a, b}, second[] = {b, c}, third[] = {c, a}, closed[] = {a, a};
  builder.polyline(2, first, nullptr);
  builder.polyline(2, second, nullptr);
  builder.polyline(2, third, nullptr);
  // A point where two pieces meet is kept once: a, b, c, a are 4 points, not 6.
  EXPECT_EQ(builder.countsArray(), std::vector<int>{4});
  // A piece that begins where the loop ends but closes on itself starts a loop of its own.
  builder.polyline(2, closed, nullptr);
  EXPECT_EQ(builder.countsArray(), (std::vector<int>{4, 2}));
  // A single point is no loop.
  builder.polyline(1, first, nullptr);
  EXPECT_EQ(builder.loops(), 2);
  // The loops of 4 and 2 points; the single point that was refused left nothing behind in the
  // points either.
  EXPECT_EQ(builder.pointsArray().size(), 6u);
}

TEST_F(PaperHelper, AViewportWithoutItsClipEntityGivesItsRectangle)
{
  const KaDbObjectId square = addShape([](KaGiGeometry& g) {
    const KaGePoint3d points[] = {{2, 2, 0}, {2, 4, 0}, {4, 4, 0}};
    g.polygon(3, points);
  });
  // Filled beforehand to tell appending from replacing.
  std::vector<int> counts{7};
  std::vector<KaGePoint3d> points;
  ASSERT_TRUE(kadbExtractViewportClippingBoundary(openViewport(m_a).get(), counts, points));
  // Four corners without a closing point, starting at the lower left of (1, 2)-(5, 4) and going up
  // first. A loop drawn by an entity does repeat its first point.
  const std::vector<KaGePoint3d> rectangle = {{1, 2, 0}, {1, 4, 0}, {5, 4, 0}, {5, 2, 0}};
  EXPECT_EQ(counts, (std::vector<int>{7, 4})) << "the counts are appended to";
  EXPECT_EQ(points, rectangle);

  clipBy(m_a, square);
  counts.clear();
  const double deviation = 0.01;
  // Only the counts were cleared. That the first point below is the triangle's and not the
  // rectangle's (1, 2) shows that the points, unlike the counts, are started afresh.
  ASSERT_TRUE(kadbExtractViewportClippingBoundary(openViewport(m_a).get(), counts, points, &deviation));
  // Three corners and the closing point.
  EXPECT_EQ(counts, std::vector<int>{4});
  EXPECT_EQ(points.front(), KaGePoint3d(2, 2, 0));

}

TEST_F(PaperHelper, ViewsFollowViewportsChangedAddedAndErased)
{
  // The sheet is drawn in the overall view, so no helper view joins the device.
  openLayout(KaDb::kForWrite)->setDrawViewportsFirst(false);
  setUp();
  const int viewsBefore = m_pDevice->numViews();
  {
    // The block ends the write access; the view is asked only after the viewport has closed.
    KaDbViewportPtr p = openViewport(m_a, KaDb::kForWrite);
    p->setCenterPoint(KaGePoint3d(6, 6, 0));
  }
  int a = indexOf(m_a);
  KaGePoint2d lowerLeft, upperRight;
  ASSERT_TRUE(m_pPaper->viewPsCoordinates(a, lowerLeft, upperRight));
  // The centre (6, 6) less half of 4 by 2 is (4, 5). No update was needed for the place on the
  // sheet.
  EXPECT_EQ(lowerLeft, KaGePoint2d(4, 5));
  EXPECT_EQ(upperRight, KaGePoint2d(8, 7));

  openViewport(m_a, KaDb::kForWrite)->setOff();
  // Whether a view is shown is decided in the update, so it is called after each switch.
  m_pPaper->update();
  EXPECT_FALSE(view(a)->isVisible());
  openViewport(m_a, KaDb::kForWrite)->setOn();
  m_pPaper->update();
  EXPECT_TRUE(view(a)->isVisible());

  const KaDbObjectId added = addViewport(KaGePoint2d(8, 2), 2, 2, KaGePoint2d(0, 0), 5);
  // The new viewport gets its view as soon as it is closed, without an update or a new setup.
  ASSERT_EQ(m_pDevice->numViews(), viewsBefore + 1);
  const int b = indexOf(added);
  ASSERT_GT(b, 0);
  EXPECT_EQ(openViewport(added)->gsView(), view(b));

  // The view goes at once as well, so the index of the erased viewport is looked up anew.
  m_a.safeOpenObject(KaDb::kForWrite)->erase();
  EXPECT_EQ(m_pDevice->numViews(), viewsBefore);
  EXPECT_EQ(indexOf(m_a), -1);
  // Once the views are gone the viewports name none.
  m_pPaper->eraseAllViews();
  // Erasing all views also detaches the reactors; otherwise later changes of the drawing would
  // reach a helper without views.
  EXPECT_FALSE(m_pPaper->linkReactorsAttached());
  EXPECT_EQ(openViewport(added)->gsView(), nullptr);
}

TEST_F(PaperHelper, ViewportsDrawnFirstPutTheSheetInAHelperViewDuringTheUpdate)
{
  openLayout(KaDb::kForWrite)->setDrawViewportsFirst(true);
  // Lets the helper view leave the device at the end of each update; without this it stays there,
  // as another test shows.
  m_pContext->setErasePSLayoutHelperView(true);
  setUp();
  const int views = m_pDevice->numViews();
  m_pPaper->update();
  // The helper view still exists after the update although it is off the device, since the helper
  // itself holds on to it.
  KaGsView* pHelperView = m_pPaper->helperSpaceView();
  ASSERT_NE(pHelperView, nullptr);
  EXPECT_EQ(pHelperView->clientViewInfo().viewportFlags, 0x0Eu);
  // Between updates the sheet is in the overall view and the helper view is off the device.
  EXPECT_EQ(m_pDevice->numViews(), views);
  // During the update the sheet was drawn by the helper view; afterwards the overall view must
  // have both its drawables back.
  EXPECT_EQ(view(0)->drawables().size(), 2u);
  EXPECT_EQ(static_cast<KaGsRecordingView*>(pHelperView)->drawables().size(), 1u);
  EXPECT_EQ(openViewport(m_overall)->gsView(), view(0));
  m_pPaper->update();
  EXPECT_EQ(m_pDevice->numViews(), views);
  EXPECT_EQ(m_pPaper->helperSpaceView(), pHelperView) << "kept for the next update";
}

TEST_F(PaperHelper, AKeptHelperViewShowsTheSheetAfterTheViewports)
{
  // Asks for the helper view to stay on the device between updates.
  m_pContext->enableKeepPSLayoutHelperView(true);
  setUp();
  const int views = m_pDevice->numViews();
  m_pPaper->update();
  ASSERT_EQ(m_pDevice->numViews(), views + 1);
  // The helper view was added last: the views from before the update take the indices below this
  // count.
  auto* pHelperView = static_cast<KaGsRecordingView*>(m_pDevice->viewAt(views));
  EXPECT_EQ(pHelperView, m_pPaper->helperSpaceView());
  EXPECT_EQ(pHelperView->drawables().size(), 1u);
  // Both views must look at the same part of the sheet, or the sheet would not fit the viewports
  // drawn under it.
  EXPECT_EQ(pHelperView->target(), view(0)->target());
  // As long as the helper view draws the sheet, the sheet's viewport names this view and not the
  // overall one.
  EXPECT_EQ(openViewport(m_overall)->gsView(), pHelperView);
  // A viewport added later goes before the helper view.
  const KaDbObjectId added = addViewport(KaGePoint2d(8, 2), 2, 2, KaGePoint2d(0, 0), 5);
  // The new view takes the index the helper view had, which moves up by one. The helper view has
  // to stay last to draw the sheet over the viewports.
  EXPECT_EQ(indexOf(added), views);
  m_pPaper->update();
  EXPECT_EQ(m_pDevice->numViews(), views + 2);
  // A second update with the view kept must not add the sheet to it again.
  EXPECT_EQ(static_cast<KaGsRecordingView*>(m_pPaper->helperSpaceView())->drawables().size(), 1u);
}

TEST_F(PaperHelper, ZoomToExtentsSizesTheDeviceAndFitsTheSheetView)
{
  setUp();
  m_pDb->setCurrentLayout(m_layout);
  KaStaticRxObject<KaDbDatabasePE> pe;
  // The caller's extents, as they are.
  KaGeExtents3d extents(KaGePoint3d(0, 0, 0), KaGePoint3d(20, 10, 0));
  // The extents are 20 by 10 and the device is square, so the longer side decides: the field
  // becomes 20 by 20 about the centre (10, 5), and the whole width stays in sight.
  pe.zoomToExtents(KaGsDCRect{0, 800, 0, 800}, m_pHelper.get(), m_pDb.get(), extents, KaDbDatabasePE::kNoExtentsCalc);
  ASSERT_FALSE(m_pDevice->sizes().empty());
  EXPECT_EQ(m_pDevice->sizes().back().xmax, 800);
  EXPECT_EQ(extents.maxPoint(), KaGePoint3d(20, 10, 0));
  EXPECT_EQ(view(0)->target(), KaGePoint3d(10, 5, 0));
  EXPECT_DOUBLE_EQ(view(0)->fieldWidth(), 20);
  EXPECT_DOUBLE_EQ(view(0)->fieldHeight(), 20);

  // The sheet's own extents, widened by 2 percent about their centre.
  KaGeExtents3d own;
  // Opened just to ask for its extents and released before the zoom, which has to change this
  // viewport's view.
  KaDbViewportPtr pOverall = openViewport(m_overall);
  KaSmartPtr<KaDbAbstractViewportData> pData(pOverall->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  ASSERT_TRUE(pData->viewExtents(pOverall.get(), own));
  pOverall.release();
  KaGeExtents3d zoomed;
  pe.zoomToExtents(KaGsDCRect{0, 800, 0, 800}, m_pHelper.get(), m_pDb.get(), zoomed, KaDbDatabasePE::kUseViewExtents);
  const double width = own.maxPoint().x - own.minPoint().x;
  // The argument went in empty and came back with the extents used. A width of 10 would come back
  // as 10.2.
  EXPECT_NEAR(zoomed.maxPoint().x - zoomed.minPoint().x, width * 1.02, 1e-9);
  // The margin is added evenly on both sides, so the centre is that of the extents without it.
  EXPECT_NEAR(view(0)->target().x, (own.minPoint().x + own.maxPoint().x) / 2, 1e-9);

  // From the device's view: the same extents, the tight margin lowered to 1.001 for a small field.
  KaGeExtents3d fromView;
  pe.zoomToExtents(KaGsDCRect{0, 800, 0, 800}, m_pHelper.get(), m_pDb.get(), fromView,
                   KaDbDatabasePE::kExtentsFromGsView | KaDbDatabasePE::kUseViewExtents |
                       KaDbDatabasePE::kZoomTightMargin);
  EXPECT_NEAR(fromView.maxPoint().x - fromView.minPoint().x, width * 1.001, 1e-9);
}

TEST_F(PaperHelper, APaperSizedLayoutFillsTheDeviceAtItsResolution)
{
  setUp();
  m_pDb->setCurrentLayout(m_layout);
  {
    // The layout is closed at the end of this block, before the settings are applied.
    KaSmartPtr<KaDbLayout> pLayout = openLayout(KaDb::kForWrite);
    KaSmartPtr<KaDbSetPlotSettingsPE> pSet = rawSetter(pLayout.get());
    pSet->setPlotPaperSize(pLayout.get(), 210, 297);
    pSet->setMargins(pLayout.get(), 0, 0, 0, 0);
    pSet->setPlotPaperUnits(pLayout.get(), KaDbPlotSettings::kMillimeters);
    pSet->setPlotType(pLayout.get(), KaDbPlotSettings::kLayout);
    pSet->setPlotRotation(pLayout.get(), 0);
    pSet->setPlotLayoutFlags(pLayout.get(), 1 << 4);
    pSet->setScaleType(pLayout.get(), KaDbPlotSettings::k1to1);
    pSet->setScaleFactor(pLayout.get(), 1.0);
    pSet->setOrigin(pLayout.get(), KaGePoint2d(0, 0));
    pLayout->setPaperImageOrigin(KaGePoint2d(0, 0));
  }
  KaStaticRxObject<KaDbDatabasePE> pe;
  KaGsDCRect rect;
  // At 254 units per inch a millimetre takes 254 / 25.4 = 10 device units, so a sheet of 210 by
  // 297 mm becomes 2100 by 2970.
  pe.applyLayoutSettings(rect, m_pHelper.get(), m_pDb.get(), 0, 254);
  EXPECT_EQ(rect.xmin, 0);
  EXPECT_EQ(rect.xmax, 2100);
  EXPECT_EQ(rect.ymin, 0);
  EXPECT_EQ(rect.ymax, 2970);
  const KaGsDCRect device = m_pDevice->sizes().back();
  EXPECT_EQ(device.xmin, 0);
  EXPECT_EQ(device.xmax, 2100);
  EXPECT_EQ(device.ymin, 0);
  EXPECT_EQ(device.ymax, 2970);
  // The view shows exactly the paper, in sheet units, with its middle at (105, 148.5).
  EXPECT_DOUBLE_EQ(view(0)->fieldWidth(), 210);
  EXPECT_DOUBLE_EQ(view(0)->fieldHeight(), 297);
  EXPECT_NEAR(view(0)->target().x, 105, 1e-9);
  EXPECT_NEAR(view(0)->target().y, 148.5, 1e-9);

  // A quarter turn swaps the paper's sides before anything else.
  rawSetter(openLayout(KaDb::kForWrite).get())->setPlotRotation(openLayout(KaDb::kForWrite).get(), 1);
  pe.applyLayoutSettings(rect, m_pHelper.get(), m_pDb.get(), 0, 254);
  EXPECT_EQ(rect.xmax, 2970);
  EXPECT_EQ(rect.ymax, 2100);
  EXPECT_EQ(m_pDevice->sizes().back().xmax, 2970);
  EXPECT_EQ(m_pDevice->sizes().back().ymax, 2100);
}

TEST_F(PaperHelper, RefusalsOfTheHelperAndTheDeviceOperations)
{
  // Comes before the helper is bound: creating one needs the layout and a device, and without the
  // device it is refused by an exception.
  EXPECT_EQ(kaResultOf([&] { KaGsPaperLayoutHelperImpl::createObject(nullptr, m_layout); }), eInvalidInput);
  setUp();
  KaSmartPtr<KaGsRecordingDevice> pOther = KaGsRecordingDevice::createObject();
  // A view of another device, which the helper must not take for one of its own.
  KaGsViewPtr pForeign = pOther->createView(nullptr, false);
  EXPECT_EQ(kaResultOf([&] { m_pPaper->makeViewOverall(pForeign.get()); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { m_pPaper->initGsView(pForeign.get(), openViewport(m_a).get()); }), eInvalidInput);
  // The refused call must not have replaced the overall view before it failed.
  EXPECT_EQ(m_pPaper->overallView(), view(0));
  // Erasing a foreign view is no error: it answers false and throws nothing, unlike the two calls
  // above.
  EXPECT_FALSE(m_pPaper->eraseView(pForeign.get()));

  KaStaticRxObject<KaDbDatabasePE> pe;
  KaGsDCRect rect;
  KaGeExtents3d extents;
  EXPECT_EQ(kaResultOf([&] { pe.applyLayoutSettings(rect, nullptr, m_pDb.get()); }), eNullObjectId);
  EXPECT_EQ(kaResultOf([&] { pe.applyLayoutSettings(rect, m_pHelper.get(), nullptr); }), eNullObjectId);
  EXPECT_EQ(kaResultOf([&] { pe.zoomToExtents(rect, nullptr, m_pDb.get(), extents); }), eNullObjectId);
  EXPECT_EQ(kaResultOf([&] { pe.zoomToExtents(rect, m_pHelper.get(), nullptr, extents); }), eNullObjectId);
  // A device that is no layout helper has no main view.
  EXPECT_EQ(kaResultOf([&] { pe.zoomToExtents(rect, pOther.get(), m_pDb.get(), extents); }), eNullObjectId);
}

TEST_F(PaperHelper, TheFilterHidesViewsBeyondMaxActVpOutsideTheDeviceAndTooSmall)
{
  // No helper view is wanted on the device, so that the loops below from index 1 meet viewport
  // views only.
  openLayout(KaDb::kForWrite)->setDrawViewportsFirst(false);
  const KaDbObjectId b = addViewport(KaGePoint2d(8, 8), 2, 2, KaGePoint2d(0, 0), 2);
  const KaDbObjectId c = addViewport(KaGePoint2d(8, 2), 2, 2, KaGePoint2d(0, 0), 2);
  // The limit includes the sheet's view, so 2 leaves room for one viewport.
  m_pDb->setMAXACTVP(2);
  setUp();
  m_pPaper->update();
  // One active viewport besides the sheet: the first viewport view in activity order.
  std::vector<int> shown;
  for (int i = 1; i < m_pDevice->numViews(); ++i)
    if (view(i)->isVisible())
      shown.push_back(i);
  EXPECT_EQ(shown, std::vector<int>{1});
  // The reason is kept in the view's flags, apart from whether the view is shown.
  for (int i = 2; i < m_pDevice->numViews(); ++i)
    EXPECT_TRUE(m_pPaper->viewInfo(i)->flags & Filter::kClientBeyondLimit) << i;

  // Marking only: nothing is hidden for the limit.
  m_pPaper->setViewportFilter(4, 1, 1, 0);
  m_pPaper->update();
  for (int i = 1; i < m_pDevice->numViews(); ++i)
    EXPECT_TRUE(view(i)->isVisible()) << i;
  // Back to hiding, so that the checks below run under the same limit as the first ones.
  m_pPaper->setViewportFilter(4, 1, 0, 0);

  // Moved off the sheet's device area, or shrunk below 10 device units: hidden.
  openViewport(b, KaDb::kForWrite)->setCenterPoint(KaGePoint3d(30, 30, 0));
  {
    KaDbViewportPtr p = openViewport(c, KaDb::kForWrite);
    // 0.05 sheet units are 5 device units, below the 10 that are asked for.
    p->setWidth(0.05);
  }
  m_pPaper->update();
  // The limit might hide these views as well, so the flag is checked to show that the reason was
  // found.
  EXPECT_TRUE(m_pPaper->viewInfo(indexOf(b))->flags & Filter::kClientOutside);
  EXPECT_FALSE(view(indexOf(b))->isVisible());
  EXPECT_TRUE(m_pPaper->viewInfo(indexOf(c))->flags & Filter::kClientTooSmall);
  EXPECT_FALSE(view(indexOf(c))->isVisible());
  // With the other two out of the way the one free place goes to this viewport.
  EXPECT_TRUE(view(indexOf(m_a))->isVisible());
}

TEST_F(PaperHelper, TurningViewportsFirstOffGivesTheSheetBackToTheOverallViewOnce)
{
  openLayout(KaDb::kForWrite)->setDrawViewportsFirst(true);
  setUp();
  const int views = m_pDevice->numViews();
  m_pPaper->update();
  ASSERT_NE(m_pPaper->helperSpaceView(), nullptr);
  EXPECT_EQ(m_pDevice->numViews(), views + 1) << "the helper view stays while it is not erased";
  openLayout(KaDb::kForWrite)->setDrawViewportsFirst(false);
  // The changed setting takes effect in the update, which takes the helper view off the device and
  // gives the sheet back.
  m_pPaper->update();
  EXPECT_EQ(m_pDevice->numViews(), views);
  KaDbObjectPtr pSheet = m_pDb->getPaperSpaceId().safeOpenObject();
  // Counted, not just looked for: handing the sheet back more than once would draw it twice in the
  // overall view.
  int sheets = 0;
  for (const auto& drawable : view(0)->drawables())
    sheets += drawable.pDrawable == pSheet.get();
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(openViewport(m_overall)->gsView(), view(0));
}

TEST_F(PaperHelper, APointOfTheDeviceMakesTheViewportUnderItActive)
{
  m_pContext->enableKeepPSLayoutHelperView(true);
  setUp();
  m_pPaper->update();
  const int a = indexOf(m_a);
  // The sheet (0, 0)-(10, 10) fills the 1000 by 1000 device; the viewport lies over (100, 200)-(500, 400).
  const KaGePoint2d inA(300, 300), onSheet(800, 800);
  // The helper-space view, last and over the whole sheet, is never the one picked.
  ASSERT_NE(m_pPaper->helperSpaceView(), nullptr);
  // The helper view covers the whole sheet and comes last, so a plain search for the last view
  // under the point would always end at it.
  ASSERT_EQ(m_pDevice->viewAt(m_pDevice->numViews() - 1), m_pPaper->helperSpaceView());
  EXPECT_TRUE(m_pPaper->setActiveViewport(inA));
  EXPECT_EQ(m_pPaper->activeView(), view(a));
  // Where no viewport is, the sheet's view.
  EXPECT_TRUE(m_pPaper->setActiveViewport(onSheet));
  EXPECT_EQ(m_pPaper->activeView(), view(0));
  // A hidden view is passed over.
  view(a)->hide();
  EXPECT_TRUE(m_pPaper->setActiveViewport(inA));
  EXPECT_EQ(m_pPaper->activeView(), view(0));
  view(a)->show();
  // A viewport clipped to a triangle takes only points inside it.
  const int counts[] = {3};
  // The long side runs from (500, 200) to (100, 400). At x = 450 it is at y = 225, so (450, 380)
  // is outside the triangle though inside the rectangle; at x = 150 it is at y = 375, so (150,
  // 250) is inside.
  const KaGePoint2d triangle[] = {{100, 200}, {500, 200}, {100, 400}};
  view(a)->setViewportClipRegion(1, counts, triangle);
  EXPECT_TRUE(m_pPaper->setActiveViewport(KaGePoint2d(450, 380)));
  EXPECT_EQ(m_pPaper->activeView(), view(0));
  EXPECT_TRUE(m_pPaper->setActiveViewport(KaGePoint2d(150, 250)));
  EXPECT_EQ(m_pPaper->activeView(), view(a));
}

TEST(ClippingBoundary, GeometryForSelectionOnlyIsNoLoop)
{
  ClippingBoundaryBuilder builder;
  const KaGePoint3d square[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  const KaGePoint3d triangle[] = {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
  // The flag is read from the builder's traits as each shape arrives, so it has to be set before
  // the shapes it concerns.
  builder.subEntityTraits().setSelectionGeom(true);
  builder.polygon(4, square);
  builder.circle(KaGePoint3d(2, 2, 0), 1, KaGeVector3d::kZAxis);
  EXPECT_EQ(builder.loops(), 0);
  builder.subEntityTraits().setSelectionGeom(false);
  builder.polygon(3, triangle);
  // Only the triangle counts, with its closing point; the square and the circle before it left no
  // trace.
  EXPECT_EQ(builder.countsArray(), std::vector<int>{4});
}

TEST_F(PaperHelper, EachViewsContextualColoursFollowItsKindOnUpdate)
{
  // Installed before the setup, so that the views get colours of the recording kind.
  KaGsRecordingContextualColors::install();
  m_pContext->enableContextualColorsManagement(true);
  setUp();
  const int a = indexOf(m_a);
  // Gives null when the view has no colours or none of the recording kind; the two assertions
  // below guard the later uses.
  const auto colors = [&](int i) {
    return dynamic_cast<KaGsRecordingContextualColors*>(view(i)->clientViewInfo().contextualColors.get());
  };
  ASSERT_NE(colors(0), nullptr);
  ASSERT_NE(colors(a), nullptr);
  // The setup attaches the colours but does not fill them; the update does, once it knows the kind
  // of view.
  EXPECT_EQ(colors(a)->updates(), 0);
  m_pPaper->update();
  EXPECT_EQ(colors(0)->contextualColorsType(), KaGiContextualColors::kLayout);
  EXPECT_EQ(colors(a)->contextualColorsType(), KaGiContextualColors::k2dModel);
  EXPECT_EQ(colors(a)->updates(), 1);
  // Filled again only when the kind changes.
  m_pPaper->update();
  EXPECT_EQ(colors(a)->updates(), 1);
  view(a)->setRenderMode(2);
  m_pPaper->update();
  EXPECT_EQ(colors(a)->contextualColorsType(), KaGiContextualColors::k3dParallel);
  // The values of the view are passed back as they are, so only the projection changes, and with
  // it the kind.
  view(a)->setView(view(a)->position(), view(a)->target(), view(a)->upVector(), view(a)->fieldWidth(),
                   view(a)->fieldHeight(), KaGsView::kPerspective);
  m_pPaper->update();
  EXPECT_EQ(colors(a)->contextualColorsType(), KaGiContextualColors::k3dPerspective);
  // One fill for each kind the view has had: flat, parallel and perspective. The update without a
  // change added none.
  EXPECT_EQ(colors(a)->updates(), 3);
  // Without the management nothing is touched.
  m_pContext->enableContextualColorsManagement(false);
  // Going back to the first render mode would change the kind again, so an unchanged count shows
  // that the colours were left alone.
  view(a)->setRenderMode(0);
  m_pPaper->update();
  EXPECT_EQ(colors(a)->updates(), 3);
  // Both pointers to the helper go, then the views with the colours they hold, and only then is
  // the recording kind uninstalled.
  m_pPaper.release();
  m_pHelper.release();
  m_pDevice->eraseAllViews();
  KaGsRecordingContextualColors::uninstall();
}

TEST_F(PaperHelper, AChangedMaxActVpIsTakenOverAndRedrawn)
{
  setUp();
  m_pPaper->update();
  // The device has to be valid beforehand, or the last check would say nothing about the change.
  ASSERT_TRUE(m_pDevice->isValid());
  m_pDb->setMAXACTVP(3);
  // Taken over through the reactors as soon as the variable is set; no update lies between. The
  // device is only marked for redrawing.
  EXPECT_EQ(m_pPaper->maxActVp(), 3);
  EXPECT_FALSE(m_pDevice->isValid());
}

TEST_F(PaperHelper, TheHelperFollowsAChangeBeforeItsModelHearsOfIt)
{
  m_pContext->enableGsModel(true);
  m_pDevice->enableModels(true);
  setUp();
  auto* pModel = static_cast<KaGsRecordingModel*>(m_pPaper->gsModel());
  ASSERT_NE(pModel, nullptr);
  const int a = indexOf(m_a);
  // A place that the viewport never has, so that a listener that was not called is noticed.
  KaGePoint2d seenLowerLeft(-1, -1);
  // Runs inside the notice and asks the helper at that moment. If the model were told first, it
  // would still read the old corner (1, 2) and could redraw from it.
  pModel->setListener([&](const KaGsRecordingModel::Notice& notice) {
    KaGePoint2d upperRight;
    if (notice.kind == "modified" && dynamic_cast<const KaDbViewport*>(notice.pDrawable))
      m_pPaper->viewPsCoordinates(a, seenLowerLeft, upperRight);
  });
  openViewport(m_a, KaDb::kForWrite)->setCenterPoint(KaGePoint3d(6, 6, 0));
  EXPECT_EQ(seenLowerLeft, KaGePoint2d(4, 5));
  // The listener refers to locals of this test, so it is removed before they go out of scope; the
  // model may live on until the tear-down.
  pModel->setListener(nullptr);
}

TEST_F(PaperHelper, FlagWordsAreRestoredKeepingEachViewsShownBit)
{
  setUp();
  m_pPaper->update();
  const int a = indexOf(m_a);
  std::vector<std::uint32_t> flags;
  // One word per view, in the order of the device.
  m_pPaper->storeFlags(flags);
  ASSERT_EQ(int(flags.size()), m_pDevice->numViews());
  EXPECT_EQ(flags[std::size_t(a)], m_pPaper->viewInfo(a)->flags);

  // Flags that differ from the present ones for the viewport's view, without the shown bit.
  std::vector<std::uint32_t> saved(flags.size(), Flags::kOff | Flags::kPriority);
  saved[0] = Flags::kShown;
  // The shown bit tells the present state of the view on the device, so the restore keeps it from
  // the view and does not take it from the list.
  const std::uint32_t shownA = m_pPaper->viewInfo(a)->flags & Flags::kShown;
  m_pPaper->restoreFlags(saved);
  EXPECT_EQ(m_pPaper->viewInfo(a)->flags, Flags::kOff | Flags::kPriority | shownA);
  // The shown bit is masked out, as it is the view's own; apart from it the word restored for the
  // sheet is empty.
  EXPECT_EQ(m_pPaper->viewInfo(0)->flags & ~std::uint32_t(Flags::kShown), 0u);
  // A shorter list leaves the views beyond it alone.
  m_pPaper->restoreFlags({});
  EXPECT_EQ(m_pPaper->viewInfo(a)->flags, Flags::kOff | Flags::kPriority | shownA);

  // MAXACTVP is taken over only while linked; the answer says whether it changed.
  m_pDb->setMAXACTVP(5);
  // The reactors took the 5 over when the variable was set, so asking again finds no change.
  EXPECT_FALSE(m_pPaper->MAXACTVPChanged(false));
  m_pPaper->detachLinkReactors();
  m_pDb->setMAXACTVP(9);
  // While detached the helper does not take the new value and answers false although the drawing
  // already has 9.
  EXPECT_FALSE(m_pPaper->MAXACTVPChanged(true));
  EXPECT_EQ(m_pPaper->maxActVp(), 5);
  m_pPaper->attachLinkReactors();
  // Attaching catches up with what changed in the meantime; from then on changes are followed
  // again, as the 11 shows.
  EXPECT_EQ(m_pPaper->maxActVp(), 9);
  m_pDb->setMAXACTVP(11);
  EXPECT_EQ(m_pPaper->maxActVp(), 11);
}
