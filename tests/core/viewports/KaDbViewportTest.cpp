/*
 * Exercises viewports in a small in-memory drawing: their settings, clipping, links, file forms,
 * conversion for older versions and the system variables that read the active one. Tests mostly
 * act through the public class or the view data protocol and look at what comes back; where a
 * state cannot be reached that way, or a save step must run alone, they go through
 * KaDbViewportImpl. The first viewport put into paper space becomes the sheet's own and behaves
 * differently, so many tests add one just to fill that place. A smart pointer keeps its object
 * open, so tests release it before opening the same object again by id. Run-time classes, reactors
 * and global switches set up inside a test are taken back at its end.
 */
#include "../tables/KaTablesFixture.h"
#include "KaDbAbstractPlotData.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbAnnotationScale.h"
#include "KaDbBlockReference.h"
#include "KaDbDefaultScales.h"
#include "KaDbScale.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbRegAppTable.h"
#include "KaDbViewTable.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualStyle.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaDbXrefObjectId.h"
#include "KaDbToneOperatorParameters.h"
#include "KaRxClass.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleReactor.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbObjectContextManager.h"
#include "KaStaticRxObject.h"
#include "KaDbUCSTable.h"
#include "KaDbUCSTableRecord.h"
#include "KaRxObjectImpl.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaDbGsViewSync.h"
#include "KaGsRecordingView.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"

#include <cmath>
#include <functional>
#include <set>

#include "KaGiRecordingDraw.h"
#include "KaGiRecordingViewportTraits.h"

namespace
{
using Impl = KaDbViewportImpl;

// Gives each test a drawing with the standard tables and the model and paper space blocks. It has
// no named objects dictionary yet; tests that need scales or styles file one themselves.
class ViewportTest : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    KaDbBlockTablePtr pTable = addSpaceBlocks();
  }

  // A viewport of paper space.
  KaDbViewportPtr addViewport()
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    pPaper->appendKaDbEntity(p.get());
    return p;
  }

  // The layer and its table are closed again when the function returns, so callers hold just the
  // id and may open the layer as they like.
  KaDbObjectId addLayer(const wchar_t* name)
  {
    KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(name);
    return pLayers->add(pLayer.get());
  }

  // Values away from every default.
  void fill(KaDbViewport* p, const KaDbObjectId& layer)
  {
    // expectView() and the file form tests compare with these very numbers, so change them
    // together. Each value must differ from the default of a new viewport, or a field that was
    // lost on the way would look as if it had been read.
    p->setCenterPoint(KaGePoint3d(5, 6, 0));
    p->setWidth(8);
    p->setHeight(4);
    p->setViewTarget(KaGePoint3d(1, 2, 3));
    p->setViewDirection(KaGeVector3d(1, 1, 1));
    p->setViewHeight(20);
    p->setViewCenter(KaGePoint2d(7, 9));
    p->setTwistAngle(0.25);
    p->setLensLength(35);
    p->setFrontClipDistance(2);
    p->setBackClipDistance(-3);
    p->setRenderMode(3);
    p->setSnapAngle(0.5);
    p->setSnapBasePoint(KaGePoint2d(1, 1));
    p->setSnapIncrement(KaGeVector2d(2, 3));
    p->setGridIncrement(KaGeVector2d(4, 5));
    p->setCircleSides(500);
    p->setGridOn();
    p->setLocked();
    p->setGridMajor(7);
    p->setPlotStyleSheet(L"mono.ctb");
    p->setUcs(KaGePoint3d(1, 0, 0), KaGeVector3d::kYAxis, -KaGeVector3d::kXAxis);
    p->setElevation(2.5);
    p->setShadePlot(KaDbViewport::kHidden);
    p->setBrightness(0.5);
    p->setContrast(0.25);
    p->setDefaultLightingOn(false);
    KaDbObjectIdArray frozen;
    frozen.append(layer);
    p->freezeLayersInViewport(frozen);
  }

  // The paper rectangle must have arrived in any case. The rest must equal what fill() set when
  // view is true and must differ from it when view is false, so the helper also proves that an old
  // version does not carry the view: after R14, for example, 500 circle sides must not come back.
  static void expectView(const KaDbViewport* q, bool view, const std::string& what)
  {
    EXPECT_EQ(q->centerPoint(), KaGePoint3d(5, 6, 0)) << what;
    EXPECT_EQ(q->width(), 8.0) << what;
    EXPECT_EQ(q->height(), 4.0) << what;
    EXPECT_EQ(q->viewTarget() == KaGePoint3d(1, 2, 3), view) << what;
    EXPECT_EQ(q->viewHeight() == 20.0, view) << what;
    EXPECT_EQ(q->viewCenter() == KaGePoint2d(7, 9), view) << what;
    EXPECT_EQ(std::abs(q->twistAngle() - 0.25) < 1e-12, view) << what;
    EXPECT_EQ(q->lensLength() == 35.0, view) << what;
    EXPECT_EQ(q->circleSides() == 500, view) << what;
    EXPECT_EQ(q->snapIncrement().isEqualTo(KaGeVector2d(2, 3)), view) << what;
    EXPECT_EQ(q->isGridOn(), view) << what;
  }
};
} // namespace

TEST_F(ViewportTest, ANewViewportAndItsDefaults)
{
  KaDbViewportPtr p = KaDbViewport::createObject();
  EXPECT_TRUE(p->isOn());
  EXPECT_TRUE(p->isUcsIconVisible());
  EXPECT_TRUE(p->isUcsIconAtOrigin());
  EXPECT_TRUE(p->isGridAdaptive());
  EXPECT_TRUE(p->isGridBoundToLimits());
  EXPECT_TRUE(p->isGridSubdivisionRestricted());
  EXPECT_TRUE(p->isTransparent());
  EXPECT_FALSE(p->isLocked());
  // A new viewport starts with a negative view height, although the next test shows the setter
  // refusing -2. Code that divides by the view height has to reckon with this until a height is
  // set.
  EXPECT_EQ(p->viewHeight(), -1.0);
  EXPECT_EQ(p->circleSides(), 100);
  EXPECT_TRUE(p->snapIncrement().isEqualTo(KaGeVector2d(0.5, 0.5)));
  EXPECT_TRUE(p->isUcsSavedWithViewport());
  // The DXF status test below writes the same number as group 90, so the two belong together if
  // the default flags change.
  EXPECT_EQ(p->statusFlags(), 0x88060u);
  // -1 says that no status or number came from a file. It has to differ from 0, which a file can
  // give and which then has a meaning of its own.
  EXPECT_EQ(Impl::getImpl(p.get())->m_statusAsRead, -1);
  EXPECT_EQ(Impl::getImpl(p.get())->m_numberAsRead, -1);
  EXPECT_EQ(p->gridMajor(), 5);
  EXPECT_STREQ(p->isA()->dxfName().c_str(), L"VIEWPORT");
}

// Two kinds of refusal stand side by side here: some setters throw and keep the old value, others
// ignore the value without a word. Callers cannot rely on an error to learn that a value was not
// taken.
TEST_F(ViewportTest, SettersRefuseOrIgnoreWhatTheyCannotHold)
{
  KaDbViewportPtr p = KaDbViewport::createObject();
  p->setWidth(3);
  EXPECT_EQ(codeOf([&] { p->setWidth(0); }), eInvalidInput);
  EXPECT_EQ(p->width(), 3.0);
  // The setter tests against zero and not against a tolerance, so even this tiny width is kept.
  // The audit is stricter and replaces a width of 1e-11.
  p->setWidth(1e-40);
  EXPECT_EQ(p->width(), 1e-40);
  EXPECT_EQ(codeOf([&] { p->setViewHeight(-2); }), eInvalidInput);
  // One zero part makes the whole vector be ignored: the 1 is not taken for Y either, and both
  // spacings stay at the default of 0.5.
  p->setSnapIncrement(KaGeVector2d(0, 1));
  EXPECT_TRUE(p->snapIncrement().isEqualTo(KaGeVector2d(0.5, 0.5)));
  p->setRenderMode(7);
  EXPECT_EQ(p->renderMode(), 0);
  p->setFrontClipAtEyeOff();
  EXPECT_FALSE(p->isFrontClipAtEyeOn());
  // The stored bit has the opposite sense of the question asked: 0x10 is set when the front clip
  // is not at the eye.
  EXPECT_TRUE(p->statusFlags() & 0x10);
  // The shade plot carries the hidden-line flag with it, on for hidden and off for rendered. Code
  // that wants another value of the flag has to set it after the shade plot.
  p->setShadePlot(KaDbViewport::kHidden);
  EXPECT_TRUE(p->hiddenLinesRemoved());
  p->setShadePlot(KaDbViewport::kRendered);
  EXPECT_FALSE(p->hiddenLinesRemoved());
  p->setGridBoundToLimits(false);
  // Another bit stored the other way round: 0x40000 set means that the grid is not bound to the
  // limits.
  EXPECT_TRUE(p->statusFlags() & 0x40000);
  EXPECT_EQ(codeOf([&] { p->updateDisplay(); }), eNotImplementedYet);
}

// The list acts as a set that keeps the order of first freezing. Freezing A, A, B and then B, C
// leaves A, B, C: neither a repeat within one call nor one across calls adds a second entry.
TEST_F(ViewportTest, FrozenLayersKeepTheirOrderOnce)
{
  KaDbViewportPtr p = addViewport();
  const KaDbObjectId a = addLayer(L"A"), b = addLayer(L"B"), c = addLayer(L"C"), d = addLayer(L"D");
  KaDbObjectIdArray ids;
  ids.append(a);
  ids.append(a);
  ids.append(b);
  p->freezeLayersInViewport(ids);
  ids.clear();
  ids.append(b);
  ids.append(c);
  p->freezeLayersInViewport(ids);
  KaDbObjectIdArray got;
  p->getFrozenLayerList(got);
  ASSERT_EQ(got.length(), 3u);
  EXPECT_TRUE(got[0] == a && got[1] == b && got[2] == c);
  ids.clear();
  ids.append(c);
  // D was never frozen. Thawing it must pass without an error and without touching the other
  // entries.
  ids.append(d);
  p->thawLayersInViewport(ids);
  got.clear();
  got.append(d);
  p->getFrozenLayerList(got);
  ASSERT_EQ(got.length(), 3u) << "appends to what the array held";
  EXPECT_TRUE(got[0] == d && got[1] == a && got[2] == b);
  EXPECT_TRUE(p->isLayerFrozenInViewport(a));
  EXPECT_FALSE(p->isLayerFrozenInViewport(c));
  p->thawAllLayersInViewport();
  EXPECT_FALSE(p->isLayerFrozenInViewport(a));
}

// Axes that are not at right angles are refused, here (1,0,0) with (1,1,0). Perpendicular axes of
// other lengths are accepted and stored as unit vectors, so lengths 2 and 3 both come back as 1.
TEST_F(ViewportTest, UcsAxesAreCheckedAndNormalised)
{
  KaDbViewportPtr p = KaDbViewport::createObject();
  EXPECT_EQ(codeOf([&] { p->setUcs(KaGePoint3d(), KaGeVector3d(1, 0, 0), KaGeVector3d(1, 1, 0)); }),
            static_cast<KaResult>(148));
  p->setUcs(KaGePoint3d(1, 2, 3), KaGeVector3d(2, 0, 0), KaGeVector3d(0, 3, 0));
  KaGePoint3d origin;
  KaGeVector3d x, y;
  p->getUcs(origin, x, y);
  EXPECT_EQ(origin, KaGePoint3d(1, 2, 3));
  EXPECT_EQ(x, KaGeVector3d::kXAxis);
  EXPECT_EQ(y, KaGeVector3d::kYAxis);
  // Left without a value on purpose: the call has to write kNonOrthoView even when it answers
  // false.
  KaDb::OrthographicView view;
  EXPECT_FALSE(p->isUcsOrthographic(view));
  EXPECT_EQ(view, KaDb::kNonOrthoView);
}

TEST_F(ViewportTest, ScalesOfPaperHeightToViewHeight)
{
  KaDbViewportPtr p = KaDbViewport::createObject();
  struct Case
  {
    double paper, view;
    KaDbViewport::StandardScaleType standard;
  };
  // The scale is paper height divided by view height: 2 / 60 is 1/30 and 2 / 32 is 1/16, both
  // standard. 2 / 7 matches no standard scale and is reported as custom.
  const Case cases[] = {{2, 60, KaDbViewport::k1_30}, {2, 32, KaDbViewport::k1_16}, {2, 2, KaDbViewport::k1_1},
                        {2, 7, KaDbViewport::kCustomScale}};
  for (const Case& c : cases)
  {
    p->setHeight(c.paper);
    p->setViewHeight(c.view);
    EXPECT_EQ(p->standardScale(), c.standard) << c.view;
  }
  p->setHeight(1);
  // m_height is the view height; the paper height is another member, m_paperHeight. Zero is
  // written straight into the field to reach the division by zero, which is answered with 1e300 in
  // place of an infinity.
  Impl::getImpl(p.get())->m_height = 0.0;
  EXPECT_EQ(p->customScale(), 1e300);
  EXPECT_EQ(p->standardScale(), KaDbViewport::kCustomScale);
  p->setHeight(2);
  // Setting a scale changes the view height and leaves the paper rectangle alone. With a paper
  // height of 2, 1:10 gives 2 * 10 = 20, and the custom scale 0.5 below gives 2 / 0.5 = 4.
  p->setStandardScale(KaDbViewport::k1_10);
  EXPECT_DOUBLE_EQ(p->viewHeight(), 20.0);
  p->setCustomScale(0.5);
  EXPECT_DOUBLE_EQ(p->viewHeight(), 4.0);
  EXPECT_DOUBLE_EQ(p->customScale(), 0.5);
  EXPECT_EQ(codeOf([&] { p->setCustomScale(0); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { p->setStandardScale(static_cast<KaDbViewport::StandardScaleType>(35)); }), eInvalidInput);
  // Custom names no ratio, so choosing it leaves the view height where it was.
  p->setStandardScale(KaDbViewport::kCustomScale);
  EXPECT_DOUBLE_EQ(p->viewHeight(), 4.0);
}

// Numbers follow the order in paper space and start at 1 with the sheet's own viewport. A viewport
// switched off answers -1 and gets its old number back when it is switched on again.
TEST_F(ViewportTest, NumbersOnOffAndTheOverallViewport)
{
  KaDbViewportPtr first = addViewport();
  KaDbViewportPtr second = addViewport();
  EXPECT_EQ(first->number(), 1);
  EXPECT_EQ(second->number(), 2);
  EXPECT_TRUE(Impl::isOverallVport(first.get()));
  EXPECT_FALSE(Impl::isOverallVport(second.get()));
  second->setOff();
  EXPECT_EQ(second->number(), -1);
  EXPECT_EQ(Impl::statusField(second.get()), 0);
  second->setOn();
  EXPECT_EQ(second->number(), 2);
  EXPECT_FALSE(Impl::getImpl(second.get())->m_pendingRegistration) << "listed already";

  first->setViewDirection(KaGeVector3d(0, 0, -1));
  first->setRenderMode(3);
  // The answer 3 covers both changes made above, the view from below and the render mode. The same
  // number tells fixOverallParams what to put right, after which the answer is 0.
  EXPECT_EQ(Impl::isOverallInvalid(first.get()), 3);
  Impl::fixOverallParams(first.get(), 3);
  EXPECT_EQ(Impl::isOverallInvalid(first.get()), 0);
  EXPECT_EQ(Impl::isOverallInvalid(second.get()), 0);

  // A viewport in model space is nobody's overall viewport.
  KaDbViewportPtr model = KaDbViewport::createObject();
  KaDbBlockTableRecordPtr pModel =
      KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
  pModel->appendKaDbEntity(model.get());
  EXPECT_FALSE(Impl::isOverallVport(model.get()));
}

// Where a model point shows on the sheet: paper centre + (point - view centre in model) * scale.
KaGePoint2d onSheet(const KaDbViewport* p, const KaGePoint2d& model)
{
  // Holds for a plan view without twist, where the view centre can simply be added to the target.
  // In the next test the scale is 2 / 20 = 0.1 and the view centre in the model is (101, 52), so
  // the model point (103, 55) shows at (5 + 0.2, 3 + 0.3) = (5.2, 3.3).
  const double scale = p->height() / p->viewHeight();
  const KaGePoint2d view(p->viewTarget().x + p->viewCenter().x, p->viewTarget().y + p->viewCenter().y);
  return KaGePoint2d(p->centerPoint().x + (model.x - view.x) * scale, p->centerPoint().y + (model.y - view.y) * scale);
}

// The clip entity decides the viewport's rectangle, both when it is linked and on each later
// change. What happens to the view depends on the change: a pure move takes the picture along, a
// new size leaves the picture in place on the sheet, and in perspective just the rectangle is
// adjusted.
TEST_F(ViewportTest, AViewportFollowsItsClipEntity)
{
  const struct
  {
    const char* what;
    KaGePoint3d clipCenter;
    double clipWidth, clipHeight;
    bool perspective;
    KaGePoint3d center;
    double width, height;
  } cases[] = {
      {"larger, elsewhere", {10, 10, 0}, 6, 4, false, {10, 10, 0}, 6, 4},
      {"same size, moved", {7, 3, 0}, 4, 2, false, {7, 3, 0}, 4, 2},
      {"in perspective: rectangle only", {10, 10, 0}, 6, 4, true, {10, 10, 0}, 6, 4},
  };
  for (const auto& c : cases)
  {
    KaDbViewportPtr p = addViewport();
    p->setCenterPoint(KaGePoint3d(5, 3, 0));
    p->setWidth(4);
    p->setHeight(2);
    p->setViewTarget(KaGePoint3d(100, 50, 0));
    p->setViewCenter(KaGePoint2d(1, 2));
    p->setViewHeight(20);
    if (c.perspective)
      p->setPerspectiveOn();
    const double scale = p->customScale();
    const KaGePoint2d model(103, 55);
    const KaGePoint2d before = onSheet(p.get(), model);
    const bool sameSize = c.clipWidth == 4 && c.clipHeight == 2;
    // Another viewport serves as the outline, since its centre and size are easy to set and to
    // predict.
    KaDbViewportPtr clip = addViewport();
    clip->setCenterPoint(c.clipCenter);
    clip->setWidth(c.clipWidth);
    clip->setHeight(c.clipHeight);
    // For the first row the height grows from 2 to 4, so keeping the scale of 0.1 needs a view
    // height of 40. To leave (103, 55) at (5.2, 3.3) around the new centre (10, 10), the view
    // centre in the model moves to (151, 122).
    p->setNonRectClipEntityId(clip->objectId());
    EXPECT_TRUE(p->isNonRectClipOn()) << c.what;
    EXPECT_EQ(p->centerPoint(), c.center) << c.what;
    EXPECT_DOUBLE_EQ(p->width(), c.width) << c.what;
    EXPECT_DOUBLE_EQ(p->height(), c.height) << c.what;
    if (c.perspective)
    {
      // The paper height doubles here while the view height stays at 20, so the scale does change.
      // The checks that follow assume a kept scale and are skipped.
      EXPECT_DOUBLE_EQ(p->viewHeight(), 20.0) << c.what;
      continue;
    }
    EXPECT_NEAR(p->customScale(), scale, 1e-12) << c.what << ": the model keeps its scale";
    // A new size keeps the model in its place on the sheet; the same size only moves (the model with it).
    const KaGePoint2d moved = KaGePoint2d(before.x + c.center.x - 5, before.y + c.center.y - 3);
    EXPECT_TRUE(onSheet(p.get(), model).isEqualTo(sameSize ? moved : before)) << c.what;

    // The outline moved: the viewport and the model with it. The outline stretched: the model stays.
    const KaDbObjectId clipId = clip->objectId();
    clip.release();
    const KaGePoint2d placed = onSheet(p.get(), model);
    // The temporary pointer ends with the statement, so the clip entity is closed again before the
    // viewport is checked. The viewport itself is still held open by p, and the change must reach
    // it all the same.
    KaDbViewportPtr(KaDbViewport::cast(clipId.safeOpenObject(KaDb::kForWrite).get()))
        ->transformBy(KaGeMatrix3d::translation(KaGeVector3d(1, 0, 0)));
    EXPECT_EQ(p->centerPoint(), c.center + KaGeVector3d(1, 0, 0)) << c.what;
    EXPECT_TRUE(onSheet(p.get(), model).isEqualTo(KaGePoint2d(placed.x + 1, placed.y))) << c.what;
    // Only the width grows, so the outline stretches to both sides of an unchanged centre. The
    // viewport takes the new width, while scale and picture stay where the move had left them.
    KaDbViewportPtr(KaDbViewport::cast(clipId.safeOpenObject(KaDb::kForWrite).get()))->setWidth(c.clipWidth + 2);
    EXPECT_DOUBLE_EQ(p->width(), c.clipWidth + 2) << c.what;
    EXPECT_NEAR(p->customScale(), scale, 1e-12) << c.what;
    EXPECT_TRUE(onSheet(p.get(), model).isEqualTo(KaGePoint2d(placed.x + 1, placed.y))) << c.what;
  }
}

// Only the clip entity is edited, yet the viewport changes with it. One undo step must therefore
// hold both changes; otherwise the clip would return to its old width and leave the viewport at
// the new one.
TEST_F(ViewportTest, UndoingAChangeOfTheClipEntityGivesTheViewportBack)
{
  for (bool differential : {false, true})
  {
    // Runs once with whole-object undo and once with differential undo, since both have to record
    // the change the viewport made on its own.
    kadbSetDiffUndoEnabled(differential);
    KaDbViewportPtr p = addViewport();
    p->setWidth(4);
    p->setHeight(2);
    p->setViewHeight(20);
    KaDbViewportPtr clip = addViewport();
    clip->setWidth(4);
    clip->setHeight(2);
    p->setNonRectClipEntityId(clip->objectId());
    const KaDbObjectId id = p->objectId(), clipId = clip->objectId();
    p.release();
    clip.release();
    // Recording starts after both viewports are built and closed, so the step undone below
    // contains the width change and not their creation.
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
    KaDbViewport::cast(clipId.safeOpenObject(KaDb::kForWrite).get())->setWidth(8);
    EXPECT_EQ(KaDbViewport::cast(id.safeOpenObject(KaDb::kForRead).get())->width(), 8.0);
    m_pDb->undo();
    KaDbViewportPtr pBack = KaDbViewport::cast(id.safeOpenObject(KaDb::kForRead).get());
    EXPECT_EQ(pBack->width(), 4.0) << differential;
    EXPECT_EQ(pBack->viewHeight(), 20.0) << differential;
    m_pDb->disableUndoRecording(true);
  }
  // The switch is global and not part of the drawing; left on, it would carry over into later
  // tests.
  kadbSetDiffUndoEnabled(false);
}

// Erasing passes from the clip entity to the viewport, and so does taking the erasure back. The
// erased viewport keeps the id of its clip entity, which is what ties the two together again on
// the way back.
TEST_F(ViewportTest, ErasingTheClipEntityErasesItsViewportAndBack)
{
  KaDbViewportPtr p = addViewport();
  KaDbViewportPtr clip = addViewport();
  clip->setWidth(4);
  clip->setHeight(2);
  p->setNonRectClipEntityId(clip->objectId());
  const KaDbObjectId id = p->objectId();
  const KaDbObjectId clipId = clip->objectId();
  p.release();
  clip.release();
  for (bool erasing : {true, false})
  {
    // The second argument allows opening an erased object. The first round does not need it, but
    // the second has to open the erased clip entity to bring it back.
    ASSERT_EQ(clipId.safeOpenObject(KaDb::kForWrite, true)->erase(erasing), eOk);
    KaDbViewportPtr pBack = KaDbViewport::cast(id.safeOpenObject(KaDb::kForRead, true).get());
    EXPECT_EQ(pBack->isErased(), erasing);
    EXPECT_EQ(pBack->nonRectClipEntityId(), clipId);
  }
  KaDbViewportPtr pBack = KaDbViewport::cast(id.safeOpenObject(KaDb::kForWrite).get());
  pBack->setNonRectClipEntityId(KaDbObjectId());
  EXPECT_FALSE(pBack->isNonRectClipOn());
}

// The sheet's own viewport cannot be erased: when its outline goes, it stays unclipped, not clipped by an
// outline that is gone.
TEST_F(ViewportTest, TheSheetsViewportStaysWithoutItsErasedClipEntity)
{
  KaDbViewportPtr overall = addViewport(); // the first of the sheet
  // Makes paper space the current space, the setting in which this test expects the sheet's
  // viewport to refuse its own erasure.
  KaDbDatabaseFiling(m_pDb.get()).header().setTILEMODE(false);
  KaDbViewportPtr clip = addViewport();
  clip->setWidth(4);
  clip->setHeight(2);
  overall->setNonRectClipEntityId(clip->objectId());
  ASSERT_TRUE(overall->isNonRectClipOn());
  const KaDbObjectId id = overall->objectId(), clipId = clip->objectId();
  overall.release();
  clip.release();
  ASSERT_EQ(id.safeOpenObject(KaDb::kForWrite)->erase(), static_cast<KaResult>(116)) << "the sheet's viewport stays";
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  ASSERT_EQ(clipId.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  {
    KaDbViewportPtr pBack = KaDbViewport::cast(id.safeOpenObject(KaDb::kForRead).get());
    EXPECT_FALSE(pBack->isErased());
    EXPECT_FALSE(pBack->isNonRectClipOn());
    // Unlike the viewport of the previous test, which keeps the id because it is erased along with
    // the clip, this one lives on, so the id has to be cleared as well as the flag.
    EXPECT_TRUE(pBack->nonRectClipEntityId().isNull());
  }
  // Undone, the outline and the clipping come back together.
  m_pDb->undo();
  KaDbViewportPtr pBack = KaDbViewport::cast(id.safeOpenObject(KaDb::kForRead).get());
  EXPECT_FALSE(clipId.isErased());
  EXPECT_TRUE(pBack->isNonRectClipOn());
  EXPECT_EQ(pBack->nonRectClipEntityId(), clipId);
  m_pDb->disableUndoRecording(true);
}

// A floating viewport draws its own border unless an entity clips it, and the sheet's viewport
// draws none. Drawing reports success in all three cases, so true does not mean that anything was
// drawn.
TEST_F(ViewportTest, AFloatingViewportDrawsItsFrameAndHandsOnItsScene)
{
  KaDbViewportPtr first = addViewport();
  KaDbViewportPtr second = addViewport();
  KaDbViewportPtr clipped = addViewport();
  second->setCenterPoint(KaGePoint3d(10, 20, 5));
  second->setWidth(4);
  second->setHeight(2);
  clipped->setNonRectClipEntityId(second->objectId());
  const struct
  {
    const char* what;
    KaDbViewport* p;
    std::vector<KaGePoint3d> frame; // empty: nothing drawn
  } cases[] = {
      {"overall", first.get(), {}},
      {"floating", second.get(), {{8, 19, 0}, {8, 21, 0}, {12, 21, 0}, {12, 19, 0}}},
      {"clipped by an entity", clipped.get(), {}},
  };
  for (const auto& c : cases)
  {
    KaGiRecordingDraw draw;
    draw.pContext = m_pDb.get();
    EXPECT_TRUE(c.p->worldDraw(&draw)) << c.what;
    if (c.frame.empty())
    {
      EXPECT_TRUE(draw.primitives.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(draw.primitives.size(), 1u) << c.what;
    EXPECT_EQ(draw.primitives[0].kind, "polygon");
    EXPECT_EQ(draw.primitives[0].points, c.frame) << c.what;
    EXPECT_EQ(draw.primitives[0].fillType, KaGiSubEntityTraits::kGiFillNever);
    EXPECT_EQ(draw.linetype, m_pDb->getLinetypeContinuousId());
    EXPECT_EQ(draw.lineWeight, 0);
  }

  // Its scene: the shade plot is no render settings, so none are handed on; the exposure comes last.
  second->setShadePlot(KaDbViewport::kVisualStyle, first->objectId());
  second->setBrightness(30);
  KaDbEntityPtrArray pieces;
  // Its explode is the entity module's work, tested with that module.
  EXPECT_EQ(KaDbViewport::createObject()->explodeGeometry(pieces), static_cast<KaResult>(153)) << "of no drawing";
  EXPECT_EQ(second->explode(pieces), eNotApplicable);
  EXPECT_TRUE(pieces.isEmpty());
  KaGiRecordingViewportTraits traits;
  EXPECT_EQ(second->setAttributes(&traits) & KaGiDrawable::kDrawableIsAnEntity, unsigned(KaGiDrawable::kDrawableIsAnEntity));
  // The vector is compared as a whole, so both the set of calls and their order count: a call
  // added, dropped or moved in setAttributes fails here.
  EXPECT_EQ(traits.calls, (std::vector<std::string>{"lighting on", "lighting type 1", "ambient 256",
                                                    "brightness 30", "contrast 0", "tone"}));
}

TEST_F(ViewportTest, SheetViewAndLabelBlockLinks)
{
  KaDbViewTablePtr pViews = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
  pView->setName(L"Sheet");
  const KaDbObjectId view = pViews->add(pView.get());
  pViews.release();
  KaDbBlockReferencePtr pLabel = KaDbBlockReference::createObject();
  const KaDbObjectId label =
      KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
          ->appendKaDbEntity(pLabel.get());
  // Turns the link record into plain numbers that can be compared in one go. The three flags carry
  // their value in the last digit, so 291 holding true becomes 2911. A missing dictionary or
  // record gives an empty list.
  const auto codes = [](const KaDbViewport* p) {
    std::vector<int> out;
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(p->extensionDictionary().openObject(KaDb::kForRead).get());
    KaSmartPtr<KaDbXrecord> pRecord =
        pDict.isNull() ? KaSmartPtr<KaDbXrecord>()
                       : KaDbXrecord::cast(pDict->getAt(L"ASDK_XREC_VIEWS", KaDb::kForRead).get());
    for (KaResBufPtr rb = pRecord.isNull() ? KaResBufPtr() : pRecord->rbChain(); !rb.isNull(); rb = rb->next())
      out.push_back(rb->restype() >= 290 && rb->restype() <= 292 ? rb->restype() * 10 + rb->getBool()
                                                                 : rb->restype());
    return out;
  };

  // Nothing linked: null ids, removers and refused links write nothing.
  KaDbViewportPtr p = addViewport();
  EXPECT_TRUE(p->getSheetView().isNull());
  EXPECT_TRUE(p->getLabelBlock().isNull());
  p->removeSheetView();
  p->removeLabelBlock();
  EXPECT_EQ(codeOf([&] { p->setSheetView(KaDbObjectId()); }), static_cast<KaResult>(401));
  EXPECT_EQ(codeOf([&] { p->setSheetView(label); }), static_cast<KaResult>(401));
  EXPECT_EQ(codeOf([&] { p->setLabelBlock(view); }), static_cast<KaResult>(401));
  // Refused links and removers with nothing to remove must not even create the dictionary, so an
  // untouched viewport gains no data.
  EXPECT_TRUE(p->extensionDictionary().isNull());

  // Each link in its place, whichever comes first; the flags lead the chain (flag code x 10 + value).
  const struct
  {
    bool sheetFirst;
    // 290 flags the model view, 291 the sheet view and 292 the label block. The sheet view's id
    // follows under 330 and the label's under 331, with the sheet view first in whatever order
    // they were linked.
    std::vector<int> afterFirst;
  } orders[] = {{true, {2900, 2911, 2920, 330}}, {false, {2900, 2910, 2921, 331}}};
  for (const auto& o : orders)
  {
    KaDbViewportPtr q = addViewport();
    o.sheetFirst ? q->setSheetView(view) : q->setLabelBlock(label);
    EXPECT_EQ(codes(q.get()), o.afterFirst) << o.sheetFirst;
    o.sheetFirst ? q->setLabelBlock(label) : q->setSheetView(view);
    EXPECT_EQ(codes(q.get()), (std::vector<int>{2900, 2911, 2921, 330, 331})) << o.sheetFirst;
    q->setSheetView(view);
    EXPECT_EQ(codes(q.get()).size(), 5u) << "replaced, not added";
    EXPECT_EQ(q->getSheetView(), view);
    EXPECT_EQ(q->getLabelBlock(), label);
    q->removeSheetView();
    EXPECT_EQ(codes(q.get()), (std::vector<int>{2900, 2910, 2921, 331})) << o.sheetFirst;
    EXPECT_TRUE(q->getSheetView().isNull());
    q->removeLabelBlock();
    // The record stays after its last link is removed, holding nothing but the three flags, all
    // false.
    EXPECT_EQ(codes(q.get()), (std::vector<int>{2900, 2910, 2920})) << o.sheetFirst;
  }

  // A sheet view flagged whose only 330 is the model view's own is missing, not that one.
  KaResBufPtr pChain = KaResBuf::newRb(290, true);
  KaResBufPtr pTail = pChain;
  for (KaResBufPtr rb : {KaResBuf::newRb(291, true), KaResBuf::newRb(292, false),
                         KaResBuf::newRb(102, L"{AcDbXrefObjectId"), KaResBuf::newRb(330, view),
                         KaResBuf::newRb(90, KaInt32(0)), KaResBuf::newRb(91, KaInt32(0)), KaResBuf::newRb(102, L"}")})
  {
    pTail->setNext(rb.get());
    pTail = rb;
  }
  p->createXrecord(KaString(L"ASDK_XREC_VIEWS"))->setFromRbChain(pChain.get());
  EXPECT_EQ(codeOf([&] { p->getSheetView(); }), static_cast<KaResult>(441));
  p->setSheetView(view);
  EXPECT_EQ(p->getSheetView(), view);
  EXPECT_EQ(codes(p.get())[3], 330) << "placed after the flags, before the model view's group";
}

// Follows a link to a model view from refusal through writing, syncing and removal, first inside
// the drawing and then into an external reference. The link is held as a marked group behind the
// other links, and syncModelView copies view and UCS from what the link resolves to.
TEST_F(ViewportTest, ModelViewLink)
{
  // Works on any drawing, since the last part needs a view in a second one. The direction has
  // length 2 and the UCS is turned, so neither matches what a fresh viewport would hold anyway.
  const auto addView = [](KaDbDatabase* pDb, const wchar_t* name, double height) {
    KaDbViewTablePtr pViews = KaDbViewTable::cast(pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
    pView->setName(name);
    pView->setTarget(KaGePoint3d(1, 2, 3));
    pView->setViewDirection(KaGeVector3d(0, 0, 2));
    pView->setHeight(height);
    pView->setWidth(2 * height);
    pView->setUcs(KaGePoint3d(4, 5, 6), KaGeVector3d(0, 1, 0), KaGeVector3d(-1, 0, 0));
    return pViews->add(pView.get());
  };
  const KaDbObjectId plan = addView(m_pDb.get(), L"Plan", 30);
  const KaDbObjectId detail = addView(m_pDb.get(), L"Detail", 7);
  const auto codes = [](const KaDbViewport* p) {
    std::vector<int> out;
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(p->extensionDictionary().openObject(KaDb::kForRead).get());
    KaSmartPtr<KaDbXrecord> pRecord =
        pDict.isNull() ? KaSmartPtr<KaDbXrecord>()
                       : KaDbXrecord::cast(pDict->getAt(L"ASDK_XREC_VIEWS", KaDb::kForRead).get());
    for (KaResBufPtr rb = pRecord.isNull() ? KaResBufPtr() : pRecord->rbChain(); !rb.isNull(); rb = rb->next())
      out.push_back(rb->restype() >= 290 && rb->restype() <= 292 ? rb->restype() * 10 + rb->getBool()
                                                                 : rb->restype());
    return out;
  };
  // The model view's group as the codes() helper sees it: an opening 102, the id under 330, two
  // integers under 90 and 91, and the closing 102. with() puts it behind the flags and ids of the
  // other links.
  const std::vector<int> group{102, 330, 90, 91, 102};
  const auto with = [&](std::vector<int> head) {
    head.insert(head.end(), group.begin(), group.end());
    return head;
  };

  // Nothing linked; refused links write nothing, each with its own code. (The sheet's own viewport first.)
  addViewport();
  KaDbViewportPtr p = addViewport();
  EXPECT_TRUE(p->getModelView().isNull());
  p->removeModelView();
  EXPECT_EQ(p->syncModelView(), static_cast<KaResult>(419));
  KaDbBlockTableRecordPtr pXref = KaDbBlockTableRecord::createObject();
  pXref->setName(L"Site");
  const KaDbObjectId xrefBlock =
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pXref.get());
  // Three different reasons, three codes: 401 for a null id, 444 for an object that is no view,
  // and 406 for a handle inside a block that has no referenced drawing attached yet.
  const struct
  {
    KaDbXrefObjectId id;
    int code;
  } refused[] = {{KaDbXrefObjectId(), 401},
                 {KaDbXrefObjectId(m_pDb->getLayerTableId()), 444},
                 {KaDbXrefObjectId(xrefBlock, KaDbHandle(0x99)), 406}};
  for (const auto& r : refused)
    EXPECT_EQ(codeOf([&] { p->setModelView(r.id); }), static_cast<KaResult>(r.code)) << r.code;
  EXPECT_TRUE(p->extensionDictionary().isNull());

  // After the sheet view and the label, the model view's group comes last; a second link replaces it.
  KaDbBlockReferencePtr pLabel = KaDbBlockReference::createObject();
  const KaDbObjectId label =
      KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
          ->appendKaDbEntity(pLabel.get());
  p->setSheetView(detail);
  p->setLabelBlock(label);
  p->setModelView(KaDbXrefObjectId(plan));
  EXPECT_EQ(codes(p.get()), with({2901, 2911, 2921, 330, 331}));
  EXPECT_EQ(p->getModelView(), KaDbXrefObjectId(plan));
  p->setModelView(KaDbXrefObjectId(detail));
  EXPECT_EQ(codes(p.get()), with({2901, 2911, 2921, 330, 331})) << "one group, the newest";
  EXPECT_EQ(p->getModelView(), KaDbXrefObjectId(detail));
  EXPECT_EQ(p->getSheetView(), detail);
  EXPECT_EQ(p->getLabelBlock(), label);

  // Taken over: the view, the UCS, the view settings.
  p->setViewHeight(1);
  EXPECT_EQ(p->syncModelView(), eOk);
  EXPECT_NEAR(p->viewHeight(), 7, 1e-9);
  EXPECT_TRUE(p->viewTarget().isEqualTo(KaGePoint3d(1, 2, 3)));
  EXPECT_TRUE(p->viewDirection().normal().isEqualTo(KaGeVector3d::kZAxis));
  KaGePoint3d origin;
  KaGeVector3d xAxis, yAxis;
  p->getUcs(origin, xAxis, yAxis);
  EXPECT_TRUE(origin.isEqualTo(KaGePoint3d(4, 5, 6)));
  EXPECT_TRUE(xAxis.isEqualTo(KaGeVector3d(0, 1, 0)));

  // Removed: the flag off and the group gone, the other links kept.
  p->removeModelView();
  EXPECT_EQ(codes(p.get()), (std::vector<int>{2900, 2911, 2921, 330, 331}));
  EXPECT_TRUE(p->getModelView().isNull());
  EXPECT_EQ(p->syncModelView(), static_cast<KaResult>(419));

  // A new viewport linked to a model view only; flagged without its group it fails to read and to sync.
  KaDbViewportPtr q = addViewport();
  q->setModelView(KaDbXrefObjectId(plan));
  EXPECT_EQ(codes(q.get()), with({2901, 2910, 2920}));
  EXPECT_EQ(codeOf([&] { q->getSheetView(); }), eOk) << "the group's 330 is no sheet view";
  // Claims a model view but carries no group. Reading the link throws 441, whereas syncModelView
  // returns its own code, 445, as its result.
  KaResBufPtr pChain = KaResBuf::newRb(290, true);
  pChain->setNext(KaResBuf::newRb(291, false).get())->setNext(KaResBuf::newRb(292, false).get());
  q->createXrecord(KaString(L"ASDK_XREC_VIEWS"))->setFromRbChain(pChain.get());
  EXPECT_EQ(codeOf([&] { q->getModelView(); }), static_cast<KaResult>(441));
  EXPECT_EQ(q->syncModelView(), static_cast<KaResult>(445));

  // A view inside an external reference: linked by the block and the view's handle there; once the
  // reference's drawing is gone the link no longer resolves.
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  kadbCreateStandardTables(pOther.get());
  const KaDbObjectId remote = addView(pOther.get(), L"Far", 12);
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(xrefBlock.safeOpenObject(KaDb::kForWrite).get());
    // Attaches the second drawing by hand, as loading the reference would. The block is closed
    // again at the end of the braces, so the viewport can open it when it resolves the link.
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->m_pXrefDatabase = pOther.get();
  }
  KaDbUCSTableRecordPtr pUcs = KaDbUCSTableRecord::createObject();
  pUcs->setName(L"FarUcs");
  pUcs->setOrigin(KaGePoint3d(9, 9, 9));
  const KaDbObjectId farUcs =
      KaDbUCSTable::cast(pOther->getUCSTableId().safeOpenObject(KaDb::kForWrite).get())->add(pUcs.get());
  pUcs.release();
  // The view now refers to a UCS record of the other drawing. An id from there has no place in
  // this drawing's viewport, so syncing has to take over origin and axes and leave the UCS name
  // null.
  KaDbViewTableRecord::cast(remote.safeOpenObject(KaDb::kForWrite).get())->setUcs(farUcs);
  const KaDbXrefObjectId far(xrefBlock, remote.getHandle());
  q->setModelView(far);
  EXPECT_EQ(q->getModelView(), far);
  EXPECT_EQ(q->syncModelView(), eOk);
  EXPECT_NEAR(q->viewHeight(), 12, 1e-9);
  q->getUcs(origin, xAxis, yAxis);
  EXPECT_TRUE(origin.isEqualTo(KaGePoint3d(9, 9, 9))) << "the far drawing's named UCS by its axes";
  EXPECT_TRUE(q->ucsName().isNull());
  EXPECT_EQ(codeOf([&] { q->setModelView(KaDbXrefObjectId(xrefBlock, KaDbHandle(0x7777))); }),
            static_cast<KaResult>(406));
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(xrefBlock.safeOpenObject(KaDb::kForWrite).get());
    // The link itself is stored as block id and handle, so it can still be read after this. Only
    // following it fails, with the code of a link that does not resolve.
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->m_pXrefDatabase = nullptr;
  }
  EXPECT_EQ(q->getModelView(), far);
  EXPECT_EQ(q->syncModelView(), static_cast<KaResult>(445));
}

// A sun of the class registered under the sun's name for the test.
class StandInSun : public KaDbObject
{
public:
  // Set by the test while the class is registered and null otherwise; pseudoConstructor is what
  // the class descriptor calls to make an object.
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new StandInSun), kKaRxObjAttach);
  }
};

// The same protocol calls are made for a viewport and for a view table record, which store
// exposure and sun in their own ways. The setters work on objects opened for read and must leave
// them that way, so callers need not upgrade first.
TEST_F(ViewportTest, SunAndExposureThroughTheViewProtocol)
{
  KaDbViewTablePtr pViews = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbViewTableRecordPtr pNew = KaDbViewTableRecord::createObject();
  pNew->setName(L"Lit");
  const KaDbObjectId view = pViews->add(pNew.get());
  pNew.release();
  pViews.release();
  const KaDbObjectId viewport = addViewport()->objectId();
  const auto dataOf = [](const KaRxObject* p) {
    return KaSmartPtr<KaDbAbstractViewportData>(p->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  };

  // Exposure, on objects open for read alike.
  KaGiToneOperatorParametersStatic exposure;
  exposure.setBrightness(70.0);
  for (const KaDbObjectId& id : {viewport, view})
  {
    KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
    KaGiToneOperatorParametersStatic got;
    dataOf(p.get())->toneOperatorParameters(p.get(), got);
    EXPECT_TRUE(got == KaGiToneOperatorParametersStatic()) << "nothing stored: the defaults";
    dataOf(p.get())->setToneOperatorParameters(p.get(), exposure);
    EXPECT_FALSE(p->isWriteEnabled());
    dataOf(p.get())->toneOperatorParameters(p.get(), got);
    EXPECT_EQ(got.brightness(), 70.0);
  }
  KaGiToneOperatorParametersStatic direct;
  KaDbViewport::cast(viewport.safeOpenObject(KaDb::kForRead).get())->toneOperatorParameters(direct);
  EXPECT_EQ(direct.brightness(), 70.0);

  // Suns: none without their class; a viewport refuses what is no sun, a record takes it as none.
  KaDbObjectPtr pViewport = viewport.safeOpenObject(KaDb::kForRead);
  KaDbObjectPtr pView = view.safeOpenObject(KaDb::kForRead);
  // An object that is certainly no sun. It is used both before the sun class is registered and
  // after, and the errors differ.
  KaDbObjectPtr pOther(KaDbXrecord::createObject().get());
  // Caught by hand because the detail text is checked along with the code.
  try
  {
    dataOf(pViewport.get())->setSun(pViewport.get(), pOther.get());
    ADD_FAILURE() << "a sun without its class";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
    EXPECT_EQ(e.detail(), KaString(L"AcDbSun class not registered"));
  }
  StandInSun::g_pDesc = newKaRxClass(L"AcDbSun", KaDbObject::desc(), &StandInSun::pseudoConstructor);
  EXPECT_EQ(codeOf([&] { dataOf(pViewport.get())->setSun(pViewport.get(), pOther.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { dataOf(pView.get())->setSun(pView.get(), pOther.get()); }), eNullObjectPointer);
  EXPECT_EQ(codeOf([&] { KaDbViewport::cast(pViewport.get())->upgradeOpen(); KaDbViewport::cast(pViewport.get())->setSun(nullptr); }),
            eNullObjectPointer);
  KaDbViewport::cast(pViewport.get())->downgradeOpen();
  for (KaDbObject* p : {pViewport.get(), pView.get()})
  {
    KaDbObjectPtr pSun = KaDbObject::cast(StandInSun::pseudoConstructor().get());
    const KaDbObjectId sun = dataOf(p)->setSun(p, pSun.get());
    EXPECT_FALSE(sun.isNull());
    EXPECT_EQ(dataOf(p)->sunId(p), sun);
    // Setting the sun also makes it a child of the object it lights, for the viewport and for the
    // record alike.
    EXPECT_EQ(pSun->ownerId(), p->objectId());
    EXPECT_FALSE(p->isWriteEnabled());
  }
  pViewport.release();
  pView.release();
  deleteKaRxClass(StandInSun::g_pDesc);
  StandInSun::g_pDesc = nullptr;
}

// Copying a UCS picks the most exact form available: the named record if it still exists, the
// orthographic kind if it is one, and otherwise origin and axes. A source without a UCS of its own
// changes nothing on the target.
TEST_F(ViewportTest, UcsCopiedFromAnotherViewObject)
{
  addViewport();
  KaDbViewportPtr pTo = addViewport();
  KaDbViewTablePtr pViews = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
  pView->setName(L"Source");
  pViews->add(pView.get());
  pViews.release();
  KaDbUCSTableRecordPtr pUcs = KaDbUCSTableRecord::createObject();
  pUcs->setName(L"Tilted");
  pUcs->setOrigin(KaGePoint3d(7, 8, 9));
  pUcs->setXAxis(KaGeVector3d(0, 0, 1));
  pUcs->setYAxis(KaGeVector3d(0, 1, 0));
  const KaDbObjectId ucs =
      KaDbUCSTable::cast(m_pDb->getUCSTableId().safeOpenObject(KaDb::kForWrite).get())->add(pUcs.get());
  pUcs.release();
  KaSmartPtr<KaDbAbstractViewportData> pData(pTo->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  KaGePoint3d origin;
  KaGeVector3d xAxis, yAxis;

  // A view without its own UCS gives nothing, not even its elevation.
  pTo->setUcsPerViewport(true);
  // Differs from the source's 5, so it shows whether the elevation was copied.
  pTo->setElevation(3);
  pView->setElevation(5);
  pData->setUcs(pTo.get(), pView.get());
  EXPECT_EQ(pTo->elevation(), 3);

  // Its axes, then its elevation.
  pView->setUcs(KaGePoint3d(1, 2, 3), KaGeVector3d(0, 1, 0), KaGeVector3d(-1, 0, 0));
  pView->setElevation(5);
  pData->setUcs(pTo.get(), pView.get());
  pTo->getUcs(origin, xAxis, yAxis);
  EXPECT_TRUE(origin.isEqualTo(KaGePoint3d(1, 2, 3)));
  EXPECT_TRUE(xAxis.isEqualTo(KaGeVector3d(0, 1, 0)));
  EXPECT_EQ(pTo->elevation(), 5);

  // A named UCS by its record; once erased, by its axes.
  pView->setUcs(ucs);
  pData->setUcs(pTo.get(), pView.get());
  EXPECT_EQ(pTo->ucsName(), ucs);
  // Takes away the name copied just before. Otherwise the check after the erasure could be looking
  // at the result of the earlier call.
  pTo->setUcsToWorld();
  ucs.safeOpenObject(KaDb::kForWrite)->erase();
  pData->setUcs(pTo.get(), pView.get());
  EXPECT_NE(pTo->ucsName(), ucs);
  pTo->getUcs(origin, xAxis, yAxis);
  EXPECT_TRUE(origin.isEqualTo(KaGePoint3d(7, 8, 9)));

  // An orthographic one by its kind.
  pView->setUcs(KaDb::kFrontView, m_pDb.get());
  pData->setUcs(pTo.get(), pView.get());
  EXPECT_EQ(pTo->ucsOrthographicType(), KaDb::kFrontView);

  // Through the protocol a record open for read takes axes, not a named UCS.
  const KaDbObjectId viewId = pView->objectId();
  // The record is open through pView; it has to be closed before it can be opened for read, which
  // is the state under test.
  pView.release();
  KaDbObjectPtr pRead = viewId.safeOpenObject(KaDb::kForRead);
  KaSmartPtr<KaDbAbstractViewportData> pRecordData(pRead->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  KaDbUCSTableRecordPtr pOther = KaDbUCSTableRecord::createObject();
  pOther->setName(L"Other");
  const KaDbObjectId other =
      KaDbUCSTable::cast(m_pDb->getUCSTableId().safeOpenObject(KaDb::kForWrite).get())->add(pOther.get());
  pOther.release();
  // The way to set a named UCS needs the record open for write and says so. Axes and orthographic
  // kinds get through on the same read-only record, and it stays read-only.
  EXPECT_EQ(codeOf([&] { pRecordData->setUcs(pRead.get(), other); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] {
              pRecordData->setUcs(pRead.get(), KaGePoint3d(1, 1, 1), KaGeVector3d(1, 0, 0), KaGeVector3d(0, 1, 0));
            }),
            eOk);
  EXPECT_TRUE(pRecordData->setUcs(pRead.get(), KaDb::kTopView, m_pDb.get()));
  EXPECT_FALSE(pRead->isWriteEnabled());
}

TEST_F(ViewportTest, ViewCopiedAndIdsMadeFitForTheDrawing)
{
  addViewport();
  KaDbViewportPtr pTo = addViewport();
  // A ratio of 2 to 1, the same as the view's 12 by 6, so the copied view fits exactly and its
  // height of 6 needs no adjustment.
  pTo->setWidth(4);
  pTo->setHeight(2);
  KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
  pView->setName(L"Copied");
  KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get())->add(pView.get());
  pView->setTarget(KaGePoint3d(1, 2, 3));
  pView->setViewDirection(KaGeVector3d(0, 0, 1));
  pView->setHeight(6);
  pView->setWidth(12);
  pView->setLensLength(80);
  KaSmartPtr<KaDbAbstractViewportData> pData(pTo->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  pData->setView(pTo.get(), pView.get());
  EXPECT_NEAR(pTo->viewHeight(), 6, 1e-9);
  EXPECT_NEAR(pTo->lensLength(), 80, 1e-9);
  EXPECT_TRUE(pTo->viewTarget().isEqualTo(KaGePoint3d(1, 2, 3)));

  // Styles of another drawing by name; other ids as they are.
  const auto addStyle = [](KaDbDatabase* pDb, const wchar_t* name) {
    if (pDb->getNamedObjectsDictionaryId().isNull())
      KaDbDatabaseFiling(pDb).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject().get());
    KaDbDictionaryPtr pDict =
        KaDbDictionary::cast(pDb->getVisualStyleDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
    KaDbVisualStylePtr pStyle = KaDbVisualStyle::createObject();
    return pDict->setAt(name, pStyle.get());
  };
  KaDbDatabasePtr pOther = m_host.createDatabase(false, KaDb::kEnglish);
  kadbCreateStandardTables(pOther.get());
  const KaDbObjectId mine = addStyle(m_pDb.get(), L"Sketch");
  const KaDbObjectId theirs = addStyle(pOther.get(), L"Sketch");
  const KaDbObjectId only = addStyle(pOther.get(), L"OnlyThere");
  const struct
  {
    // A null id stays null and a style of this drawing stays itself. A foreign style becomes the
    // one of the same name here, or null when there is none, as with OnlyThere. The foreign layer
    // table id is no style and passes through unchanged.
    KaDbObjectId given, expected;
  } rows[] = {{KaDbObjectId(), KaDbObjectId()},
              {mine, mine},
              {theirs, mine},
              {only, KaDbObjectId()},
              {pOther->getLayerTableId(), pOther->getLayerTableId()}};
  for (const auto& row : rows)
    EXPECT_EQ(pData->compatibleCopyObject(pTo.get(), row.given), row.expected);
  // The protocol object itself is no viewport, so it is refused before the id matters.
  EXPECT_EQ(codeOf([&] { pData->compatibleCopyObject(pData.get(), mine); }), eNotThatKindOfClass);
}

// Hears each change of a viewport's annotation scale.
class HeardScales : public KaDbAnnotationScaleReactor
{
public:
  void annotationScaleChanged(const KaDbDatabase*, const KaDbViewport* pViewport, const KaDbAnnotationScale* pScale,
                              bool initial) override
  {
    // A null viewport stands for a change of the drawing's own scale. The suffix marks the first
    // scale a viewport ever receives.
    heard.push_back((pViewport ? "viewport " : "drawing ") + pScale->getName().toUtf8() + (initial ? " first" : ""));
  }
  std::vector<std::string> heard;
};

TEST_F(ViewportTest, AnAnnotationScaleSetOnceIsWrittenAndToldOnce)
{
  // The scales are filed in dictionaries of the drawing, so their root comes first, then the
  // measurement, then the scales, and last the run-time collection that the lambda below searches.
  KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
  m_pDb->setMEASUREMENT(KaDb::kMetric);
  kadbInitializeAnnotationScales(m_pDb.get());
  kadbAnnotationScaleAccess()->initializeRuntime(m_pDb.get());
  const auto scale = [&](const wchar_t* name) {
    return KaDbAnnotationScale::cast(kadbObjectContextManager(m_pDb.get())
                                         ->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION))
                                         ->getContext(KaString(name))
                                         .get());
  };
  KaStaticRxObject<HeardScales> reactor;
  ASSERT_FALSE(kadbAddAnnotationScaleReactor(&reactor));
  addViewport();
  KaDbViewportPtr p = addViewport();
  ASSERT_FALSE(scale(L"1:2").isNull());
  EXPECT_NE(scale(L"1:2")->uniqueIdentifier(), 0);
  EXPECT_EQ(p->setAnnotationScale(scale(L"1:2").get()), eOk);
  // Setting the scale that is already set succeeds but is not announced: the list below holds 1:2
  // once.
  EXPECT_EQ(p->setAnnotationScale(scale(L"1:2").get()), eOk);
  EXPECT_EQ(p->setAnnotationScale(scale(L"1:4").get()), eOk);
  // A scale object made directly from its class belongs to no collection of the drawing, so the
  // viewport cannot refer to it and refuses.
  KaSmartPtr<KaDbAnnotationScale> pStray = KaDbAnnotationScale::cast(KaDbAnnotationScale::desc()->create().get());
  EXPECT_EQ(p->setAnnotationScale(pStray.get()), eInvalidInput);
  EXPECT_EQ(reactor.heard, (std::vector<std::string>{"viewport 1:2 first", "viewport 1:4"}));
  EXPECT_EQ(p->annotationScale()->getName(), KaString(L"1:4"));
  // The reactor is a local object and its address is registered globally, so it has to be
  // withdrawn before the test returns.
  kadbRemoveAnnotationScaleReactor(&reactor);
}

// Without a shade-plot object the render mode decides, and mode 1 means wireframe. With one, the
// object decides alone: a flat style prints as raster even at mode 1, and a style of type 4 prints
// as wireframe even at mode 2.
TEST_F(ViewportTest, WhetherAViewportPlotsAsWireframe)
{
  KaDbViewportPtr p = addViewport();
  // Passing -1 leaves a trait unset, so the style keeps what its type gave it.
  const auto style = [&](int type, int lighting, int edges) {
    KaDbVisualStylePtr pStyle = KaDbVisualStyle::createObject();
    pStyle->setType(type);
    if (lighting >= 0)
      pStyle->setTrait(0, KaInt32(lighting));
    if (edges >= 0)
      pStyle->setTrait(7, KaInt32(edges));
    return m_pDb->addKaDbObject(pStyle.get());
  };
  const struct
  {
    const char* what;
    int renderMode;
    KaDbObjectId shadePlot;
    bool wireframe;
  } cases[] = {
      {"render mode 1, no shade-plot object", 1, KaDbObjectId(), true},
      {"render mode 2, no shade-plot object", 2, KaDbObjectId(), false},
      {"a style of type 4", 2, style(4, -1, -1), true},
      {"a style of type 5", 2, style(5, -1, -1), true},
      {"a flat style", 1, style(0, -1, -1), false},
      {"unlit faces, isoline edges", 2, style(0, 0, 1), true},
      {"unlit faces, facet edges", 2, style(0, 0, 2), false},
  };
  for (const auto& c : cases)
  {
    p->setRenderMode(c.renderMode);
    p->setShadePlot(KaDbViewport::kVisualStyle, c.shadePlot);
    EXPECT_EQ(p->plotWireframe(), c.wireframe) << c.what;
    EXPECT_EQ(p->plotAsRaster(), !c.wireframe) << c.what;
  }
  // An object that is neither a visual style nor render settings is an error, not an answer.
  p->setShadePlot(KaDbViewport::kVisualStyle, addLayer(L"not a style"));
  // The answer depends on what the object is, so a layer here throws; returning true or false
  // would hide a wrong id.
  EXPECT_THROW(p->plotWireframe(), KaError);
}

// Each row damages one viewport, runs the audit once for reporting and once for repair, and
// compares the logged values, the counts and the result. Rows with no errors mark the limits:
// states that look odd but must be left alone.
TEST_F(ViewportTest, TheAuditRepairsADamagedViewport)
{
  KaDbViewportPtr overall = addViewport();
  const KaDbObjectId walls = addLayer(L"Walls");
  const struct
  {
    const char* what;
    bool metric;
    bool onOverall;
    // Writes into the implementation object, past the setters that would refuse such values.
    std::function<void(Impl*)> damage;
    // Compared as beginnings of the logged text, because some go on with data that is not fixed
    // here, such as the id after "Layer Id ". The list can be shorter than the error count:
    // clipping without an entity counts as an error but logs no line.
    std::vector<std::wstring> lines; // value texts, in order
    int errors;
    std::function<bool(const KaDbViewport*)> repaired;
  } cases[] = {
      {"no width, negative height", false, false,
       [](Impl* p) {
         p->m_paperWidth = 0.0;
         p->m_paperHeight = -5.0;
       },
       {L"Width (0)", L"Height (-5)"}, 2,
       [](const KaDbViewport* p) { return p->width() == 1.0 && p->height() == 1.0; }},
      {"a width of 1e-11", false, false, [](Impl* p) { p->m_paperWidth = 1e-11; }, {L"Width (1e-11)"}, 1,
       [](const KaDbViewport* p) { return p->width() == 1.0; }},
      {"no snap spacing, metric", true, false, [](Impl* p) { p->m_snapIncrement = KaGeVector2d(0, 0); },
       {L"Snap X increment 0", L"Snap Y increment 0"}, 2,
       [](const KaDbViewport* p) { return p->snapIncrement().isEqualTo(KaGeVector2d(10, 10)); }},
      {"snap spacing (0, 2)", false, false, [](Impl* p) { p->m_snapIncrement = KaGeVector2d(0, 2); },
       {L"Snap X increment 0"}, 1, [](const KaDbViewport* p) { return p->snapIncrement().isEqualTo(KaGeVector2d(2, 2)); }},
      {"snap spacing (3, 0)", false, false, [](Impl* p) { p->m_snapIncrement = KaGeVector2d(3, 0); },
       {L"Snap Y increment 0"}, 1, [](const KaDbViewport* p) { return p->snapIncrement().isEqualTo(KaGeVector2d(3, 3)); }},
      {"snap spacing of exactly 1e-13", false, false, [](Impl* p) { p->m_snapIncrement = KaGeVector2d(1e-13, 1e-13); },
       {}, 0, [](const KaDbViewport*) { return true; }},
      {"the sheet's viewport off layer 0", false, true, [&](Impl* p) { p->setLayer(walls); }, {L"Layer Id "}, 1,
       [&](const KaDbViewport* p) { return p->layerId() == m_pDb->getLayerZeroId(); }},
      {"a floating viewport off layer 0", false, false, [&](Impl* p) { p->setLayer(walls); }, {}, 0,
       [&](const KaDbViewport* p) { return p->layerId() == walls; }},
      {"a saved UCS without an X axis", false, false, [](Impl* p) { p->m_xAxis = KaGeVector3d(); },
       {L"Viewport saved UCS"}, 1,
       [](const KaDbViewport* p) {
         KaGePoint3d o;
         KaGeVector3d x, y;
         p->getUcs(o, x, y);
         // The Y axis was intact and must survive; the audit just has to find some X axis at right
         // angles to it.
         return x.isPerpendicularTo(KaGeVector3d::kYAxis) && !x.isZeroLength() && y == KaGeVector3d::kYAxis;
       }},
      {"a saved UCS without axes", false, false,
       [](Impl* p) {
         p->m_xAxis = KaGeVector3d();
         p->m_yAxis = KaGeVector3d();
       },
       {L"Viewport saved UCS"}, 1,
       [](const KaDbViewport* p) {
         KaGePoint3d o;
         KaGeVector3d x, y;
         p->getUcs(o, x, y);
         return x == KaGeVector3d::kXAxis && y == KaGeVector3d::kYAxis;
       }},
      {"no axes, the UCS not saved", false, false,
       [](Impl* p) {
         // The same damage as two rows above, but a UCS that is not saved with the viewport is not
         // checked, so nothing is reported.
         p->m_ucsPerViewport = false;
         p->m_xAxis = KaGeVector3d();
       },
       {}, 0, [](const KaDbViewport*) { return true; }},
      {"clipping on without a clip entity", false, false, [](Impl* p) { p->setStatusBit(KaDbViewport::kNonRectClip, true); },
       {}, 1, [](const KaDbViewport* p) { return !p->isNonRectClipOn(); }},
  };
  for (const auto& c : cases)
  {
    m_pDb->setMEASUREMENT(c.metric ? KaDb::kMetric : KaDb::kEnglish);
    for (bool fix : {false, true})
    {
      // Ordinary rows get a new viewport for each pass. The sheet's viewport exists once and comes
      // back already treated, which is why size and layer are set again before the damage is done.
      KaDbViewportPtr p = c.onOverall ? overall : addViewport();
      p->setWidth(4);
      p->setHeight(2);
      p->setLayer(m_pDb->getLayerZeroId());
      c.damage(Impl::getImpl(p.get()));
      // Taken after the damage, so the pass without fixing can prove that the audit left even the
      // wrong flags as they were.
      const KaUInt32 status = p->statusFlags();
      KaRecordingAudit audit;
      audit.setFixErrors(fix);
      Impl::getImpl(p.get())->audit(&audit);
      ASSERT_EQ(audit.lines.size(), c.lines.size()) << c.what;
      for (std::size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(std::wstring(audit.lines[i].value.c_str()).rfind(c.lines[i], 0), 0u)
            << c.what << ": " << audit.lines[i].value.toUtf8();
      EXPECT_EQ(audit.numErrors(), c.errors) << c.what;
      EXPECT_EQ(audit.numFixes(), fix ? c.errors : 0) << c.what;
      if (fix)
        EXPECT_TRUE(c.repaired(p.get())) << c.what;
      else
        EXPECT_EQ(p->statusFlags(), status) << c.what << ": nothing changes without fixing";
    }
  }
}

// A new viewport starts with a spacing of 0.5 without looking at any drawing. setDatabaseDefaults
// is the step that brings in the measurement, 10 for metric.
TEST_F(ViewportTest, DatabaseDefaultsFollowTheMeasurement)
{
  KaDbViewportPtr p = KaDbViewport::createObject();
  m_pDb->setMEASUREMENT(KaDb::kMetric);
  p->setDatabaseDefaults(m_pDb.get());
  EXPECT_TRUE(p->snapIncrement().isEqualTo(KaGeVector2d(10, 10)));
  EXPECT_TRUE(p->gridIncrement().isEqualTo(KaGeVector2d(10, 10)));
}

// Every point onto the Y axis.
KaGeMatrix3d flatX()
{
  KaGeMatrix3d m;
  // A zero on the diagonal removes X, so the matrix cannot be inverted and the viewport must
  // refuse it.
  m(0, 0) = 0.0;
  return m;
}

// The rectangle is transformed and the view is not. Scaling by 2 turns 2 by 4 into 4 by 8 at an
// unchanged view height of 8, so the model shows twice as large. A refused transform must leave
// centre and size as they were.
TEST_F(ViewportTest, TransformAndExtents)
{
  const struct
  {
    const char* what;
    KaGeMatrix3d xform;
    KaResult result;
    KaGePoint3d center;
    double width, height;
  } cases[] = {
      {"scaled by 2", KaGeMatrix3d::scaling(2.0), eOk, {2, 2, 0}, 4, 8},
      {"moved", KaGeMatrix3d::translation(KaGeVector3d(1, -1, 0)), eOk, {2, 0, 0}, 2, 4},
      {"turned a quarter", KaGeMatrix3d::rotation(std::acos(0.0), KaGeVector3d::kZAxis), eOk, {-1, 1, 0}, 2, 4},
      {"onto a line", flatX(), eInvalidInput, {1, 1, 0}, 2, 4},
  };
  for (const auto& c : cases)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    p->setCenterPoint(KaGePoint3d(1, 1, 0));
    p->setWidth(2);
    p->setHeight(4);
    p->setViewHeight(8);
    EXPECT_EQ(p->transformBy(c.xform), c.result) << c.what;
    EXPECT_TRUE(p->centerPoint().isEqualTo(c.center)) << c.what;
    EXPECT_NEAR(p->width(), c.width, 1e-12) << c.what;
    EXPECT_NEAR(p->height(), c.height, 1e-12) << c.what;
    EXPECT_EQ(p->viewHeight(), 8.0) << c.what << ": the view stays, the model scales with the rectangle";
  }
  KaDbViewportPtr p = KaDbViewport::createObject();
  p->setCenterPoint(KaGePoint3d(10, 5, 0));
  p->setWidth(4);
  p->setHeight(2);
  KaGeExtents3d ext;
  EXPECT_EQ(p->getGeomExtents(ext), eOk);
  // Half of 4 by 2 on each side of (10, 5).
  EXPECT_EQ(ext.minPoint(), KaGePoint3d(8, 4, 0));
  EXPECT_EQ(ext.maxPoint(), KaGePoint3d(12, 6, 0));
}

// Writes the filled viewport in one version, reads it into a new one and compares what that
// version can hold. Up to R14 just the rectangle survives, from 2000 on the view, and the shade
// plot comes with 2004. The copy filer runs through the same code and must lose nothing.
TEST_F(ViewportTest, DwgFormOfEveryVersionAndFiler)
{
  KaDbViewportPtr p = addViewport();
  const KaDbObjectId layer = addLayer(L"Walls");
  fill(p.get(), layer);
  struct Case
  {
    int version;
    KaDb::FilerType type;
    bool view, snapBase, shade;
  };
  const Case cases[] = {
      {KaDb::kDHL_R13, KaDb::kFileFiler, false, false, false},
      {KaDb::kDHL_R14, KaDb::kFileFiler, false, false, false},
      {KaDb::kDHL_2000, KaDb::kFileFiler, true, true, false},
      {KaDb::kDHL_2004, KaDb::kFileFiler, true, true, true},
      {26, KaDb::kFileFiler, true, false, true},
      {KaDb::kDHL_2007, KaDb::kFileFiler, true, true, true},
      {KaDb::kDHL_2010, KaDb::kFileFiler, true, true, true},
      {KaDb::kDHL_2013, KaDb::kFileFiler, true, true, true},
      {KaDb::kDHL_2018, KaDb::kFileFiler, true, true, true},
      {KaDb::kDHL_2018, KaDb::kCopyFiler, true, true, true},
  };
  for (const Case& c : cases)
  {
    const std::string what = std::to_string(c.version) + "/" + std::to_string(c.type);
    KaMemoryDwgFiler dwg;
    // The cast is needed because the table also holds 26, a version given as a bare number. It is
    // the one row with the view where the snap base point is not kept.
    dwg.setVersion(static_cast<KaDb::DwgVersion>(c.version));
    dwg.setFilerType(c.type);
    dwg.setDatabase(m_pDb.get());
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbViewportPtr q = addViewport();
    EXPECT_EQ(q->dwgInFields(&dwg), eOk) << what;
    // Reading must end exactly at the last byte. A field written but not read, or the reverse,
    // would shift everything after it and might still pass some of the value checks.
    EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << what;
    expectView(q.get(), c.view, what);
    EXPECT_EQ(q->snapBasePoint() == KaGePoint2d(1, 1), c.snapBase) << what;
    EXPECT_EQ(q->shadePlot() == KaDbViewport::kHidden, c.shade) << what;
    EXPECT_EQ(q->isLayerFrozenInViewport(layer), c.view) << what;
    EXPECT_EQ(q->plotStyleSheet() == L"mono.ctb", c.view) << what;
    EXPECT_EQ(q->gridMajor() == 7, c.version > KaDb::kDHL_2004) << what;
    EXPECT_EQ(q->brightness() == 0.5, c.version > KaDb::kDHL_2004) << what;
    if (c.view)
      EXPECT_EQ(q->statusFlags(), p->statusFlags()) << what;
    // Removes the copy, so each round starts with the same viewports in paper space.
    q->erase();
  }
}

// Checks the written groups by code and then reads the same groups back. Frozen layers show how a
// code can change between versions: 2000 writes them as 341, from 2004 on they are 331.
TEST_F(ViewportTest, DxfFormOfEveryVersion)
{
  KaDbViewportPtr p = addViewport();
  const KaDbObjectId layer = addLayer(L"Walls");
  fill(p.get(), layer);
  struct Case
  {
    KaDb::DwgVersion version;
    bool r12, view;
    // Groups that tell the versions apart, not complete lists. R12 for instance must not write
    // 100, as it has no subclass markers.
    std::set<int> present, absent;
  };
  const Case cases[] = {
      {KaDb::kDHL_R12, true, false, {10, 40, 41, 68, 69}, {100, 90, 12}},
      {KaDb::kDHL_R13, false, false, {10, 40, 41, 68, 69}, {90, 12, 341}},
      {KaDb::kDHL_R14, false, false, {10, 40, 41, 68, 69}, {90, 12, 341}},
      {KaDb::kDHL_2000, false, true, {12, 17, 45, 341, 90, 1, 281, 110, 146}, {331, 170, 61, 292}},
      {KaDb::kDHL_2004, false, true, {331, 170}, {341, 61, 292}},
      {KaDb::kDHL_2018, false, true, {331, 170, 61, 292, 282, 141, 142, 63}, {341}},
  };
  for (const Case& c : cases)
  {
    const std::string what = std::to_string(c.version);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    dxf.setFilerType(KaDb::kFileFiler);
    dxf.setDatabase(m_pDb.get());
    if (c.r12)
      p->dxfOutFields_R12(&dxf);
    else
      p->dxfOutFields(&dxf);
    std::set<int> codes;
    int status68 = 0;
    for (const auto& g : dxf.groups)
    {
      codes.insert(g.code);
      status68 += g.code == 68;
    }
    for (int code : c.present)
      EXPECT_TRUE(codes.count(code)) << what << " " << code;
    for (int code : c.absent)
      EXPECT_FALSE(codes.count(code)) << what << " " << code;
    // R13 writes group 68 twice, which a set of codes cannot show, so it is counted on the side.
    EXPECT_EQ(status68, c.version == KaDb::kDHL_R13 ? 2 : 1) << what;
    KaDbViewportPtr q = addViewport();
    EXPECT_EQ(c.r12 ? q->dxfInFields_R12(&dxf) : q->dxfInFields(&dxf), eOk) << what;
    expectView(q.get(), c.view, what);
    EXPECT_EQ(Impl::getImpl(q.get())->m_numberAsRead, 1) << what;
    // R12 has its own pair of write and read functions, and a viewport read that way ends up
    // without a saved UCS.
    EXPECT_EQ(q->isUcsSavedWithViewport(), !c.r12) << what;
    q->erase();
  }
}

// The groups are written by hand, so a status of 0 can be given without a viewport that is off.
// Read from a file it switches the viewport off; read through the copy filer it does not, since
// copying is no loading.
TEST_F(ViewportTest, StatusZeroReadFromAFileSwitchesAPaperSpaceViewportOff)
{
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.setFilerType(type);
    dxf.setDatabase(m_pDb.get());
    dxf.wrSubclassMarker(L"AcDbEntity");
    dxf.wrSubclassMarker(L"AcDbViewport");
    dxf.wrPoint3d(10, KaGePoint3d(1, 1, 0), -1);
    dxf.wrInt16(68, 0);
    dxf.wrInt16(69, 2);
    dxf.wrInt32(90, 0x88060);
    KaDbViewportPtr q = addViewport();
    EXPECT_EQ(q->dxfInFields(&dxf), eOk);
    EXPECT_EQ(q->isOn(), type != KaDb::kFileFiler) << type;
    EXPECT_EQ(q->centerPoint(), KaGePoint3d(1, 1, 0));
  }
  // A 2018 file leaves a status of 0 out: read as 0, but only a status given switches off.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setFilerType(KaDb::kFileFiler);
  dxf.setDatabase(m_pDb.get());
  dxf.wrSubclassMarker(L"AcDbEntity");
  dxf.wrSubclassMarker(L"AcDbViewport");
  // No group 68 here. The status counts as 0 in the field all the same, so code that asks whether
  // a viewport is off must not take that field for the answer.
  dxf.wrInt16(69, 2);
  KaDbViewportPtr q = addViewport();
  EXPECT_EQ(q->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(q->isOn());
  EXPECT_EQ(Impl::statusField(q.get()), 0);
}

// Versions up to R14 keep the view of a viewport in extended data under ACAD, in a block named
// MVIEW. decomposeObject writes the block and applyMviewXdata reads and removes it; data of others
// under the same application must come through both untouched.
TEST_F(ViewportTest, MviewExtendedDataCarriesTheViewOfOlderVersions)
{
  KaDbViewportPtr p = addViewport();
  const KaDbObjectId layer = addLayer(L"Walls");
  fill(p.get(), layer);
  KaResBufPtr pOther = KaResBuf::newRb(1001, L"ACAD");
  pOther->setNext(KaResBuf::newRb(1000, L"kept").get());
  p->setXData(pOther.get());
  Impl* pImpl = Impl::getImpl(p.get());
  // Twice: an earlier block is replaced, not repeated.
  for (int i = 0; i < 2; ++i)
    pImpl->decomposeObject(p.get(), KaDb::kDxf, KaDb::kDHL_R14);
  KaResBufPtr pData = p->xData(L"ACAD");
  int mviews = 0;
  for (KaResBufPtr r = pData; !r.isNull(); r = r->next())
    mviews += r->restype() == 1000 && r->getString() == L"MVIEW";
  EXPECT_EQ(mviews, 1);

  // The rectangle is set by hand because the block holds the view and not the paper size.
  KaDbViewportPtr q = addViewport();
  q->setCenterPoint(KaGePoint3d(5, 6, 0));
  q->setWidth(8);
  q->setHeight(4);
  q->setXData(pData.get());
  EXPECT_TRUE(Impl::getImpl(q.get())->applyMviewXdata(q.get()));
  expectView(q.get(), true, "MVIEW");
  EXPECT_TRUE(q->isLayerFrozenInViewport(layer));
  EXPECT_TRUE(q->isLocked() == false) << "the block holds no lock";
  KaResBufPtr pLeft = q->xData(L"ACAD");
  // Left over are the application name and the one foreign string, with nothing behind it.
  ASSERT_FALSE(pLeft.isNull());
  ASSERT_FALSE(pLeft->next().isNull());
  EXPECT_EQ(pLeft->next()->getString(), L"kept");
  EXPECT_TRUE(pLeft->next()->next().isNull());

  // A cut block: what it gave stays applied, the rest is dropped and named.
  KaResBufPtr pCut = KaResBuf::newRb(1001, L"ACAD");
  KaResBufPtr t = pCut;
  for (KaResBufPtr n : {KaResBuf::newRb(1000, L"MVIEW"), KaResBuf::newRb(1002, L"{"), KaResBuf::newRb(1070, KaInt16(16)),
                        KaResBuf::newRb(1010, KaGePoint3d(9, 9, 9))})
  {
    t->setNext(n.get());
    t = n;
  }
  KaDbViewportPtr r = addViewport();
  r->setXData(pCut.get());
  m_host.texts.clear();
  EXPECT_TRUE(Impl::getImpl(r.get())->applyMviewXdata(r.get()));
  EXPECT_EQ(r->viewTarget(), KaGePoint3d(9, 9, 9));
  // Nothing but the MVIEW block stood under the application name, so the whole entry goes with it.
  EXPECT_TRUE(r->xData(L"ACAD").isNull());
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_NE(std::wstring(m_host.texts[0].c_str()).find(L"MVIEW extended data damaged"), std::wstring::npos);
}

// The sections of the viewport's round-trip xrecord, in order; empty when it has none.
std::vector<std::wstring> roundTripSections(const KaDbViewport* p)
{
  std::vector<std::wstring> names;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(p->extensionDictionary().openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return names;
  KaSmartPtr<KaDbXrecord> pRecord =
      KaDbXrecord::cast(pDict->getAt(KaString(L"ACAD_XREC_ROUNDTRIP"), KaDb::kForRead).get());
  // Each section starts with a 102 string holding its name, and the values follow under other
  // codes. Collecting the 102 strings therefore gives the sections in order.
  for (KaResBufPtr r = pRecord.isNull() ? KaResBufPtr() : pRecord->rbChain(); !r.isNull(); r = r->next())
    if (r->restype() == 102)
      names.push_back(r->getString().c_str());
  return names;
}

// Saves to older versions and checks both halves of the promise: what the version lacks goes into
// the record when round trip is on, and whatever goes nowhere is named in the log. Then the
// viewport is reset and the record read back.
TEST_F(ViewportTest, WhatAnOlderVersionCannotHoldTravelsInTheRoundTripRecordOrIsNamed)
{
  using Names = std::vector<std::wstring>;
  // The sections fall into three steps. These four are missing from R14; SHADEPLOT is also missing
  // from 2000; the part3 ones are missing from 2004 too. A save to 2007 needs none of them.
  const Names part1 = {L"UCS", L"VIEW", L"NONRECTVIEWCLIP", L"NEWVIEWCONTROL"};
  const Names part3 = {L"GRIDDISPLAY", L"GRIDMAJOR", L"DEFAULTLIGHTING", L"DEFAULTLIGHTINGTYPE", L"BRIGHTNESS",
                       L"CONTRAST"};
  const auto join = [](std::initializer_list<Names> parts) {
    Names all;
    for (const Names& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const struct
  {
    // Two rows stand out. R14 as DXF writes no record even with round trip on, so all its groups
    // are named. R14 as DWG writes the record and still names group 1, which has no section there.
    KaDb::DwgVersion version;
    KaDb::SaveType type;
    bool roundTrip;
    Names sections;
    const wchar_t* named; // the groups the log names, empty for none
  } cases[] = {
      {KaDb::kDHL_R14, KaDb::kDwg, true, join({part1, {L"SHADEPLOT"}, part3}), L"group 1 left out"},
      {KaDb::kDHL_R14, KaDb::kDxf, true, {}, L"groups 1, 61, 90, 110, 111, 112, 141, 142, 170, 281, 292, 340 left out"},
      {KaDb::kDHL_R14, KaDb::kDwg, false, {}, L"groups 1, 61, 90, 110, 111, 112, 141, 142, 170, 281, 292, 340 left out"},
      {KaDb::kDHL_2000, KaDb::kDxf, true, join({{L"SHADEPLOT"}, part3}), L""},
      {KaDb::kDHL_2000, KaDb::kDwg, false, {}, L"groups 61, 90, 141, 142, 170, 292 left out"},
      {KaDb::kDHL_2004, KaDb::kDwg, true, part3, L""},
      {KaDb::kDHL_2004, KaDb::kDxf, false, {}, L"groups 61, 90, 141, 142, 292 left out"},
      {KaDb::kDHL_2007, KaDb::kDwg, true, {}, L""},
  };
  const KaDbObjectId layer = addLayer(L"Walls");
  for (const auto& c : cases)
  {
    const std::string what = std::to_string(c.version) + (c.type == KaDb::kDwg ? " DWG" : " DXF") +
                             (c.roundTrip ? " round trip on" : " round trip off");
    KaDbViewportPtr p = addViewport();
    fill(p.get(), layer);
    p->setGridFollow(true);
    // The same rectangle as fill() gives the viewport, so linking it does not alter the size or
    // the view being tested.
    KaDbViewportPtr clip = addViewport();
    clip->setCenterPoint(KaGePoint3d(5, 6, 0));
    clip->setWidth(8);
    clip->setHeight(4);
    p->setNonRectClipEntityId(clip->objectId());
    const KaDbObjectId clipId = clip->objectId();
    m_host.roundTrip = c.roundTrip;
    m_host.texts.clear();
    Impl* pImpl = Impl::getImpl(p.get());
    pImpl->decomposeObject(p.get(), c.type, c.version);
    EXPECT_EQ(roundTripSections(p.get()), c.sections) << what;
    std::wstring log;
    // The host collects texts of every kind; just those about a viewport and something left out
    // are gathered here.
    for (const KaString& text : m_host.texts)
      if (text.find(L"VIEWPORT") >= 0 && text.find(L"left out") >= 0)
        log += text.c_str();
    if (*c.named)
      EXPECT_NE(log.find(c.named), std::wstring::npos) << what << ": " << KaString(log.c_str()).toUtf8();
    else
      EXPECT_EQ(log, L"") << what;
    if (c.sections.empty())
      continue;

    // Read back into a viewport that lost them, the record goes with its dictionary.
    pImpl->KaViInfo::setRenderMode(0);
    pImpl->m_origin = KaGePoint3d();
    pImpl->m_clipEntityId = KaDbObjectId();
    pImpl->m_shadePlotMode = 0;
    pImpl->m_gridMajor = 5;
    pImpl->m_brightness = pImpl->m_contrast = 0.0;
    pImpl->m_defaultLightingOn = true;
    pImpl->m_status = KaDbViewport::kDefaultStatus;
    pImpl->readRoundTrip(p.get());
    // Only the R14 record holds the first group of sections. For 2000 and 2004 these values must
    // stay as just reset, because those files carry them in their own fields and the record has
    // nothing to give back.
    const bool old = c.version <= KaDb::kDHL_R14;
    EXPECT_EQ(p->renderMode(), old ? 3 : 0) << what;
    EXPECT_EQ(p->nonRectClipEntityId() == clipId, old) << what;
    EXPECT_EQ(p->isNonRectClipOn(), old) << what;
    EXPECT_EQ(p->isLocked(), old) << what;
    KaGePoint3d origin;
    KaGeVector3d x, y;
    p->getUcs(origin, x, y);
    EXPECT_EQ(origin == KaGePoint3d(1, 0, 0), old) << what;
    EXPECT_EQ(p->shadePlot(), c.version <= KaDb::kDHL_2000 ? KaDbViewport::kHidden : KaDbViewport::kAsDisplayed) << what;
    EXPECT_EQ(p->gridMajor(), 7) << what;
    EXPECT_TRUE(p->isGridFollow()) << what;
    EXPECT_EQ(p->brightness(), 0.5) << what;
    EXPECT_EQ(p->contrast(), 0.25) << what;
    EXPECT_FALSE(p->isDefaultLightingOn()) << what;
    EXPECT_TRUE(p->extensionDictionary().isNull() || roundTripSections(p.get()).empty()) << what;
    // Frozen layers are neither reset above nor part of the record, so reading it must leave them
    // as they were.
    EXPECT_TRUE(p->isLayerFrozenInViewport(layer)) << what;
  }
}

// An older save puts the annotation copies of each scale on layers of their own. A viewport must
// then show just the copies of its own scale, so the layers of the other scales are frozen in it.
TEST_F(ViewportTest, SavedForCopiesPerScaleTheLayersOfOtherScalesAreFrozenInIt)
{
  KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
  kadbInitializeAnnotationScales(m_pDb.get());
  std::vector<KaDbObjectId> scales; // the unit scale first
  {
    KaDbDictionaryPtr pList =
        KaDbDictionary::cast(m_pDb->getScaleListDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      if (KaDbScalePtr pEntry = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get()); !pEntry.isNull())
        scales.insert(pEntry->isUnitScale() ? scales.begin() : scales.end(), it->objectId());
  }
  ASSERT_GE(scales.size(), 2u);
  // A layer of one scale's copies, as an older save makes it.
  const auto scaleLayer = [&](const wchar_t* name, const KaDbObjectId& scale) {
    const KaDbObjectId id = addLayer(name);
    KaSmartPtr<KaDbXrecord> pInfo =
        id.safeOpenObject(KaDb::kForWrite)->createXrecord(KaString(L"ASDK_XREC_ANNO_SCALE_INFO"));
    KaResBufPtr pFirst = KaResBuf::newRb(340);
    pFirst->setObjectId(scale);
    pInfo->setFromRbChain(pFirst.get());
    return id;
  };
  const KaDbObjectId unitLayer = scaleLayer(L"Notes_1_1", scales[0]);
  const KaDbObjectId otherLayer = scaleLayer(L"Notes_other", scales[1]);
  const KaDbObjectId plain = addLayer(L"Notes");
  KaDbViewportPtr overall = addViewport();
  // Without a scale of its own a viewport answers the unit scale, keeps none, and an older save freezes
  // nothing in it: its output stays what it was.
  {
    KaDbViewportPtr pFresh = addViewport();
    KaSmartPtr<KaDbAnnotationScale> pDefault = pFresh->annotationScale();
    ASSERT_FALSE(pDefault.isNull());
    KaSmartPtr<KaDbAnnotationScale> pUnit = kadbGetAnnotationScaleFromLayer(unitLayer);
    EXPECT_EQ(pDefault->getName(), pUnit->getName());
    EXPECT_EQ(pFresh->setAnnotationScale(pUnit.get()), eOk);
    EXPECT_TRUE(pFresh->extensionDictionary().isNull()) << "the scale it answers already: nothing written";
    Impl::getImpl(pFresh.get())->decomposeObject(pFresh.get(), KaDb::kDwg, KaDb::kDHL_2000);
    KaDbObjectIdArray list;
    pFresh->getFrozenLayerList(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(KaDbViewport::createObject()->annotationScale().isNull()) << "no drawing, no scale";
  }
  const struct
  {
    KaDb::DwgVersion version;
    KaDb::SaveType type;
    // True for versions that get copies per scale. 2010 is new enough not to need them, and R14 as
    // DXF is left out although R14 as DWG is not.
    bool frozen;
  } cases[] = {
      {KaDb::kDHL_2000, KaDb::kDwg, true},  {KaDb::kDHL_2000, KaDb::kDxf, true}, {KaDb::kDHL_R14, KaDb::kDwg, true},
      {KaDb::kDHL_R14, KaDb::kDxf, false}, {KaDb::kDHL_2007, KaDb::kDwg, true}, {KaDb::kDHL_2010, KaDb::kDwg, false},
  };
  for (const auto& c : cases)
  {
    KaDbViewportPtr floating = addViewport();
    for (KaDbViewport* p : {floating.get(), overall.get()})
    {
      // The viewport takes the scale of Notes_other. Its own layer must stay visible, while
      // Notes_1_1 belongs to another scale and is the one to be frozen.
      KaSmartPtr<KaDbAnnotationScale> pOwn = kadbGetAnnotationScaleFromLayer(otherLayer);
      ASSERT_FALSE(pOwn.isNull());
      ASSERT_EQ(p->setAnnotationScale(pOwn.get()), eOk);
      // The sheet's viewport is used again in each row, so freezing from an earlier one is cleared
      // first.
      p->thawAllLayersInViewport();
      Impl::getImpl(p)->decomposeObject(p, c.type, c.version);
      Impl::getImpl(p)->decomposeObject(p, c.type, c.version); // frozen already: not twice
      KaDbObjectIdArray list;
      p->getFrozenLayerList(list);
      EXPECT_LE(list.length(), 1u);
      // The sheet's own viewport is left out of the freezing in each version.
      const bool frozen = c.frozen && p != overall.get();
      EXPECT_EQ(p->isLayerFrozenInViewport(unitLayer), frozen) << c.version << " " << c.type;
      EXPECT_FALSE(p->isLayerFrozenInViewport(otherLayer)) << "its own scale";
      EXPECT_FALSE(p->isLayerFrozenInViewport(plain)) << "a layer of no scale";
    }
  }
  // With SAVEFIDELITY 0 nothing is frozen.
  m_host.setSAVEFIDELITY(0);
  KaDbViewportPtr pPlain = addViewport();
  ASSERT_EQ(pPlain->setAnnotationScale(kadbGetAnnotationScaleFromLayer(otherLayer).get()), eOk);
  Impl::getImpl(pPlain.get())->decomposeObject(pPlain.get(), KaDb::kDwg, KaDb::kDHL_2000);
  EXPECT_FALSE(pPlain->isLayerFrozenInViewport(unitLayer));
  m_host.setSAVEFIDELITY(1);
}

// A round-trip record may have been written by another version or be damaged. Reading takes what
// is whole, removes what it used and keeps what it could not use, and the record is erased when
// nothing is left.
TEST_F(ViewportTest, ARoundTripRecordReadAsFarAsItIsWhole)
{
  const KaDbObjectId clipTarget = addViewport()->objectId();
  // Shortens the rows. The type of the value picks the kind of entry, so integers are cast to the
  // width their group needs.
  const auto rb = [](int code, auto value) { return KaResBuf::newRb(code, value); };
  const struct
  {
    const char* what;
    std::vector<KaResBufPtr> items;
    bool renderModeRead;
    std::vector<std::wstring> left; // the sections the record keeps, none: it is erased
  } cases[] = {
      {"written at R13: VIEW without UCS stays",
       {rb(102, L"VIEW"), rb(281, KaInt8(4)), rb(102, L"NEWVIEWCONTROL"), rb(280, KaInt8(3))},
       false,
       {L"VIEW"}},
      {"a UCS section without its elevation drops all after it",
       {rb(102, L"UCS"), rb(74, KaInt16(0)), rb(71, KaInt16(1)), rb(10, KaGePoint3d()), rb(10, KaGePoint3d(1, 0, 0)),
        rb(10, KaGePoint3d(0, 1, 0)), rb(102, L"VIEW"), rb(281, KaInt8(4)), rb(102, L"GRIDMAJOR"), rb(70, KaInt16(9))},
       false,
       {}},
      {"a value of another group stays, its marker goes",
       {rb(102, L"GRIDMAJOR"), rb(40, 2.0), rb(102, L"UNKNOWN"), rb(70, KaInt16(1))},
       false,
       {L"UNKNOWN"}},
      {"the clip section", {rb(102, L"NONRECTVIEWCLIP"), rb(330, clipTarget)}, false, {}},
  };
  for (const auto& c : cases)
  {
    KaDbViewportPtr p = addViewport();
    // The entries are joined here and not in the table. The chain is then handed over by its head.
    KaResBufPtr pHead = c.items.front();
    for (std::size_t i = 1; i < c.items.size(); ++i)
      c.items[i - 1]->setNext(c.items[i].get());
    p->createXrecord(KaString(L"ACAD_XREC_ROUNDTRIP"))->setFromRbChain(pHead.get());
    Impl::getImpl(p.get())->readRoundTrip(p.get());
    EXPECT_EQ(p->renderMode() == 4, c.renderModeRead) << c.what;
    EXPECT_EQ(roundTripSections(p.get()), c.left) << c.what;
    // The extra checks find their row by its text, so a reworded row would drop them without a
    // failure.
    if (std::string(c.what) == "written at R13: VIEW without UCS stays")
    {
      EXPECT_TRUE(p->isLocked()) << c.what;
      EXPECT_FALSE(p->isOn()) << c.what;
      EXPECT_FALSE(p->isTransparent()) << c.what << ": flag 4 clear";
    }
    if (std::string(c.what) == "the clip section")
      EXPECT_EQ(p->nonRectClipEntityId(), clipTarget) << c.what;
  }
}

// R12 has one paper space: a viewport anywhere else (model space, another layout's block, which becomes
// an ordinary block) is left out of the save and named; one of the current paper space stays, and so does
// one of another layout saved to R14.
TEST_F(ViewportTest, SavedToR12AViewportOutsideThePaperSpaceIsLeftOutAndNamed)
{
  KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pOther = KaDbBlockTableRecord::createObject();
  // Named like the block of a layout that is not current, which is what makes it a paper space
  // other than the drawing's own.
  pOther->setName(L"*Paper_Space0");
  const KaDbObjectId other = pBlocks->add(pOther.get());
  pOther.release();
  pBlocks.release();
  const struct
  {
    const char* what;
    KaDbObjectId owner;
    KaDb::DwgVersion version;
    bool leftOut;
  } cases[] = {
      {"model space", m_pDb->getModelSpaceId(), KaDb::kDHL_R12, true},
      {"another layout's block", other, KaDb::kDHL_R12, true},
      {"the paper space", m_pDb->getPaperSpaceId(), KaDb::kDHL_R12, false},
      {"another layout's block at R14", other, KaDb::kDHL_R14, false},
  };
  for (const auto& c : cases)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    KaDbBlockTableRecordPtr pOwner = KaDbBlockTableRecord::cast(c.owner.safeOpenObject(KaDb::kForWrite).get());
    pOwner->appendKaDbEntity(p.get());
    pOwner.release();
    m_host.texts.clear();
    // The version alone decides in the two rows with the other layout: at R12 the viewport is
    // erased and named, at R14 it stays.
    Impl::getImpl(p.get())->decomposeObject(p.get(), KaDb::kDxf, c.version);
    EXPECT_EQ(p->isErased(), c.leftOut) << c.what;
    // Any matching text will do, since a save may log other things as well.
    bool named = false;
    for (const KaString& text : m_host.texts)
      named = named || (text.find(L"VIEWPORT handle ") == 0 &&
                        text.find(L"left out, DXF of this version holds viewports of the one paper-space layout only") > 0);
    EXPECT_EQ(named, c.leftOut) << c.what;
  }
}

namespace
{
// A sun of its own kind: notes each conversion it is given and who owned it then.
class NotingSun : public KaDbObject
{
public:
  // Static, because the suns are made through the class descriptor and the test has no typed
  // pointer to them.
  static inline std::vector<std::pair<std::string, KaDbObjectId>> g_calls;
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new NotingSun), kKaRxObjAttach);
  }
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::SaveType saveType, KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override
  {
    // The owner is noted before the base class runs, so it is the owner at the moment the
    // conversion began.
    g_calls.emplace_back("save", ownerId());
    return KaDbObject::decomposeForSave(saveType, version, replacementId, exchangeXData);
  }
  void composeForLoad(KaDb::SaveType saveType, KaDb::DwgVersion version, KaDbAuditInfo* pAudit) override
  {
    g_calls.emplace_back("load", ownerId());
    KaDbObject::composeForLoad(saveType, version, pAudit);
  }
};
} // namespace

// The viewport converts its sun where it stands, before a 2004 save hands it to the round-trip record, and
// once: the save's walk finds it converted. Loading takes it back first, then composes it.
TEST_F(ViewportTest, TheSunIsConvertedWithItsViewport)
{
  NotingSun::g_pDesc = newKaRxClass(L"NotingSun", KaDbObject::desc(), &NotingSun::pseudoConstructor);
  KaDbViewportPtr p = addViewport();
  const KaDbObjectId sun = p->setSun(KaDbObject::cast(NotingSun::pseudoConstructor().get()).get());
  // Drops whatever was noted while the sun was made and attached.
  NotingSun::g_calls.clear();
  m_host.roundTrip = true;
  Impl::getImpl(p.get())->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2004);
  using Calls = std::vector<std::pair<std::string, KaDbObjectId>>;
  // One call, with the viewport still as owner: the sun was converted first and moved to the
  // record afterwards.
  EXPECT_EQ(NotingSun::g_calls, (Calls{{"save", p->objectId()}}));
  {
    KaDbObjectPtr pSun = sun.safeOpenObject(KaDb::kForWrite);
    EXPECT_NE(pSun->ownerId(), p->objectId());
    // Stands for the save's own walk over all objects, which comes to the sun a second time. The
    // count after it must still be 1.
    KaDbObjectImpl::getImpl(pSun.get())->decomposeForSave(pSun.get(), KaDb::kDwg, KaDb::kDHL_2004);
  }
  EXPECT_EQ(NotingSun::g_calls.size(), 1u);

  NotingSun::g_calls.clear();
  Impl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2004);
  // On loading the order is reversed: the sun belongs to the viewport again before it is composed.
  EXPECT_EQ(NotingSun::g_calls, (Calls{{"load", p->objectId()}}));
  EXPECT_EQ(p->sunId(), sun);
  p.release();
  // The sun is erased while its class still exists, since isA() hands out the descriptor deleted
  // in the next line.
  sun.safeOpenObject(KaDb::kForWrite)->erase();
  deleteKaRxClass(NotingSun::g_pDesc);
  NotingSun::g_pDesc = nullptr;
}

namespace
{
// A drawing with its "*Active" viewport record and, in paper space, viewports of its own.
class ActiveViewportTest : public ViewportTest
{
protected:
  // Opens the record for write on each call. Tests keep the pointer inside braces or use it for
  // one statement, so that the record is closed again before a system variable opens it.
  KaDbViewportTableRecordPtr activeRecord()
  {
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
    return KaDbViewportTableRecord::cast(pTable->getActiveViewportId().safeOpenObject(KaDb::kForWrite).get());
  }
  KaResBufPtr get(const wchar_t* name) { return m_pDb->getSysVar(KaString(name)); }
  // Returns the code of a refused value, so tests can compare accepted and refused values in the
  // same way.
  KaResult set(const wchar_t* name, const KaResBufPtr& pValue)
  {
    return codeOf([&] { m_pDb->setSysVar(KaString(name), pValue.get()); });
  }
};
} // namespace

// In model space the view variables are a window onto the active viewport record: reading takes
// its fields, writing changes them, and the range checks sit in the variable.
TEST_F(ActiveViewportTest, ModelSpaceVariablesReadAndWriteTheActiveRecord)
{
  {
    KaDbViewportTableRecordPtr p = activeRecord();
    p->setTarget(KaGePoint3d(1, 2, 3));
    p->setCenterPoint(KaGePoint2d(0, 0));
    p->setViewDirection(KaGeVector3d(0, 0, 2));
    p->setHeight(40);
    p->setGridEnabled(true);
    p->setPerspectiveEnabled(true);
    p->setFrontClipEnabled(true);
    p->setFrontClipAtEye(true);
  }
  EXPECT_EQ(get(L"TARGET")->getPoint3d(), KaGePoint3d(1, 2, 3));
  EXPECT_EQ(get(L"VIEWSIZE")->getDouble(), 40.0);
  EXPECT_EQ(get(L"GRIDMODE")->getInt16(), 1);
  EXPECT_EQ(get(L"PERSPECTIVE")->getInt16(), 1);
  // 1 for perspective and 2 for front clipping. The later tests add 4 for back clipping.
  EXPECT_EQ(get(L"VIEWMODE")->getInt32(), 3);
  // In the world UCS: the direction as stored, the centre where the view line meets the XY plane.
  EXPECT_EQ(get(L"VIEWDIR")->getPoint3d(), KaGePoint3d(0, 0, 2));
  const KaResBufPtr centre = get(L"VIEWCTR");
  EXPECT_EQ(centre->restype(), 5009);
  EXPECT_EQ(centre->getPoint3d(), KaGePoint3d(1, 2, 0));
  // A view offset moves the centre along the screen axes.
  activeRecord()->setCenterPoint(KaGePoint2d(1, 1));
  // The target (1, 2) plus the offset (1, 1), as the screen axes are X and Y in this plan view.
  EXPECT_TRUE(get(L"VIEWCTR")->getPoint3d().isEqualTo(KaGePoint3d(2, 3, 0)));
  // A view along the UCS X axis meets the UCS ZX plane.
  activeRecord()->setViewDirection(KaGeVector3d(1, 0, 0));
  EXPECT_EQ(get(L"VIEWDIR")->getPoint3d(), KaGePoint3d(1, 0, 0));

  EXPECT_EQ(set(L"GRIDMODE", KaResBuf::newRb(5003, KaInt16(0))), eOk);
  EXPECT_FALSE(activeRecord()->gridEnabled());
  EXPECT_EQ(set(L"SNAPUNIT", KaResBuf::newRb(5002, KaGePoint2d(2, 3))), eOk);
  EXPECT_EQ(activeRecord()->snapIncrements(), KaGePoint2d(2, 3));
  // Values just past the allowed range, or zero where a spacing or count is needed, are refused.
  // For GRIDDISPLAY 16 is too much while 0 is accepted, since it just means that no option is on.
  EXPECT_EQ(set(L"SNAPUNIT", KaResBuf::newRb(5002, KaGePoint2d(0, 3))), eInvalidInput);
  EXPECT_EQ(set(L"UCSICON", KaResBuf::newRb(5003, KaInt16(4))), eInvalidInput);
  EXPECT_EQ(set(L"GRIDDISPLAY", KaResBuf::newRb(5003, KaInt16(16))), eInvalidInput);
  EXPECT_EQ(set(L"GRIDDISPLAY", KaResBuf::newRb(5003, KaInt16(0))), eOk);
  EXPECT_EQ(get(L"GRIDDISPLAY")->getInt16(), 0);
  EXPECT_EQ(set(L"GRIDMAJOR", KaResBuf::newRb(5003, KaInt16(0))), eInvalidInput);
  // The centre is worked out from other values and cannot be set.
  EXPECT_EQ(set(L"VIEWCTR", KaResBuf::newRb(5009, KaGePoint3d())), eNotApplicable);
}

// A graphics view linked to the active viewport shows what VIEW* report, as it was zoomed, turned or
// clipped there: the direction runs from its target to its camera; the target stays the viewport's own.
TEST_F(ActiveViewportTest, ViewValuesComeFromALinkedGraphicsView)
{
  {
    KaDbViewportTableRecordPtr p = activeRecord();
    p->setTarget(KaGePoint3d(0, 0, 0));
    p->setViewDirection(KaGeVector3d(0, 0, 2));
    p->setHeight(10);
    p->setFrontClipEnabled(true);
  }
  KaSmartPtr<KaGsView> pView = KaRxObjectImpl<KaGsRecordingView, KaGsView>::createObject(KaGsClientViewInfo());
  const double twist = 0.5;
  // The camera stands one unit above its target, so the direction read is (0, 0, 1) and not the
  // record's (0, 0, 2). The up vector leans by the twist angle, and the field is 50 wide and 40
  // high, of which VIEWSIZE gives the height.
  pView->setView(KaGePoint3d(1, 2, 4), KaGePoint3d(1, 2, 3), KaGeVector3d(std::sin(twist), std::cos(twist), 0), 50,
                 40, KaGsView::kPerspective);
  activeRecord()->setGsView(pView.get());
  EXPECT_EQ(get(L"VIEWSIZE")->getDouble(), 40.0);
  EXPECT_NEAR(get(L"VIEWTWIST")->getDouble(), twist, 1e-12);
  EXPECT_TRUE(get(L"VIEWDIR")->getPoint3d().isEqualTo(KaGePoint3d(0, 0, 1)));
  EXPECT_TRUE(get(L"VIEWCTR")->getPoint3d().isEqualTo(KaGePoint3d(1, 2, 0)));
  // The view clips nothing, whatever the viewport says.
  EXPECT_EQ(get(L"VIEWMODE")->getInt32(), 1);
  pView->setEnableBackClip(true);
  EXPECT_EQ(get(L"VIEWMODE")->getInt32(), 1 | 4);
  EXPECT_EQ(get(L"TARGET")->getPoint3d(), KaGePoint3d(0, 0, 0));
  // Unlinked, the viewport answers again.
  activeRecord()->setGsView(nullptr);
  EXPECT_EQ(get(L"VIEWSIZE")->getDouble(), 10.0);
  EXPECT_EQ(get(L"VIEWTWIST")->getDouble(), 0.0);
  EXPECT_TRUE(get(L"VIEWDIR")->getPoint3d().isEqualTo(KaGePoint3d(0, 0, 2)));
  EXPECT_EQ(get(L"VIEWMODE")->getInt32(), 2);
}

// A view set from the viewport takes its camera distance, lens and clipping planes, so VIEWDIR and
// VIEWMODE read from it agree with the viewport's own.
TEST_F(ActiveViewportTest, ViewSetFromTheViewportKeepsItsEyeDistanceAndClipping)
{
  {
    KaDbViewportTableRecordPtr p = activeRecord();
    p->setTarget(KaGePoint3d(1, 1, 0));
    // The length of this direction is 5, a round number that the view must keep as its eye
    // distance through all the steps below.
    p->setViewDirection(KaGeVector3d(0, 3, 4));
    p->setHeight(10);
    p->setLensLength(35.0);
    p->setFrontClipEnabled(true);
    p->setFrontClipAtEye(false);
    p->setFrontClipDistance(2.0);
    p->setBackClipEnabled(true);
    p->setBackClipDistance(-1.5);
  }
  KaSmartPtr<KaGsView> pView = KaRxObjectImpl<KaGsRecordingView, KaGsView>::createObject(KaGsClientViewInfo());
  {
    KaDbViewportTableRecordPtr p = activeRecord();
    KaDbGsViewSync::setView(pView.get(), p.get());
  }
  EXPECT_TRUE((pView->position() - pView->target()).isEqualTo(KaGeVector3d(0, 3, 4)));
  EXPECT_EQ(pView->lensLength(), 35.0);
  EXPECT_TRUE(pView->isFrontClipped());
  EXPECT_EQ(pView->frontClip(), 2.0);
  EXPECT_TRUE(pView->isBackClipped());
  EXPECT_EQ(pView->backClip(), -1.5);
  activeRecord()->setGsView(pView.get());
  EXPECT_TRUE(get(L"VIEWDIR")->getPoint3d().isEqualTo(KaGePoint3d(0, 3, 4)));
  const int mode = get(L"VIEWMODE")->getInt32();
  // Only the bits for front and back clipping are compared, as VIEWMODE may hold others for this
  // record.
  EXPECT_EQ(mode & 6, 2 | 4);
  // Zooming keeps the camera's distance.
  EXPECT_TRUE(KaDbGsViewSync::zoomExtents(pView.get(), KaGeExtents3d(KaGePoint3d(0, 0, 0), KaGePoint3d(5, 5, 5)), 1.0));
  EXPECT_NEAR((pView->position() - pView->target()).length(), 5.0, 1e-12);
  // Clipping turned off in the view shows in VIEWMODE though the viewport keeps it on.
  pView->setEnableFrontClip(false);
  pView->setEnableBackClip(false);
  EXPECT_EQ(get(L"VIEWMODE")->getInt32() & 6, 0);
  // A front plane at the eye stands at the camera.
  {
    KaDbViewportTableRecordPtr p = activeRecord();
    p->setGsView(nullptr);
    p->setFrontClipAtEye(true);
    KaDbGsViewSync::setView(pView.get(), p.get());
  }
  // The eye is 5 from the target, so a plane at the eye has the distance 5 and the stored 2 no
  // longer counts.
  EXPECT_EQ(pView->frontClip(), 5.0);
  activeRecord()->setGsView(nullptr);
}

// With TILEMODE off the same variables speak to a paper space viewport. Of the two here it must be
// the second: its view height is 50, that of the sheet's viewport 100.
TEST_F(ActiveViewportTest, PaperSpaceVariablesReadTheActiveViewport)
{
  KaDbBlockTableRecordPtr pPaper =
      KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
  KaDbViewportPtr overall = KaDbViewport::createObject();
  KaDbViewportPtr second = KaDbViewport::createObject();
  pPaper->appendKaDbEntity(overall.get());
  pPaper->appendKaDbEntity(second.get());
  overall->setViewHeight(100);
  second->setHeight(5);
  second->setViewHeight(50);
  second->setSnapOn();
  // The second is first in activity order, as a file lists it with status 1.
  Impl::getImpl(second.get())->m_statusAsRead = 1;
  Impl::getImpl(overall.get())->m_statusAsRead = 2;
  // All three are closed before the variables are used, since reading and writing those opens the
  // active viewport by id.
  overall.release();
  second.release();
  pPaper.release();
  KaDbDatabaseFiling(m_pDb.get()).header().setTILEMODE(false);
  EXPECT_EQ(get(L"VIEWSIZE")->getDouble(), 50.0);
  EXPECT_EQ(get(L"SNAPMODE")->getInt16(), 1);
  EXPECT_EQ(set(L"SNAPMODE", KaResBuf::newRb(5003, KaInt16(0))), eOk);
  EXPECT_EQ(get(L"SNAPMODE")->getInt16(), 0);
  EXPECT_EQ(set(L"NAVVCUBEDISPLAY", KaResBuf::newRb(5003, KaInt16(1))), eOk);
  EXPECT_EQ(get(L"NAVVCUBEDISPLAY")->getInt16(), 1);
}

// One protocol serves viewports and viewport table records, so callers can read a view or copy
// settings without knowing which of the two they hold.
TEST_F(ActiveViewportTest, TheViewDataProtocolAnswersForViewportsAndRecords)
{
  KaDbViewportPtr pViewport = KaDbViewport::createObject();
  pViewport->setWidth(4);
  pViewport->setHeight(2);
  pViewport->setViewHeight(10);
  pViewport->setViewCenter(KaGePoint2d(2, 3));
  pViewport->setViewTarget(KaGePoint3d(1, 1, 0));
  KaSmartPtr<KaDbAbstractViewportData> pData(pViewport->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  ASSERT_FALSE(pData.isNull());
  // The field has the proportions of the paper rectangle: a view height of 10 times 4 / 2 gives
  // 20.
  EXPECT_DOUBLE_EQ(pData->fieldWidth(pViewport.get()), 20.0);
  EXPECT_EQ(pData->fieldHeight(pViewport.get()), 10.0);
  // The offset moves the target along the screen axes of a plan view.
  EXPECT_TRUE(pData->target(pViewport.get()).isEqualTo(KaGePoint3d(3, 4, 0)));
  EXPECT_TRUE(pData->upVector(pViewport.get()).isEqualTo(KaGeVector3d::kYAxis));
  EXPECT_EQ(pData->direction(pViewport.get()), KaGeVector3d::kZAxis);

  // Settings copy from the active record to the viewport; the view stays.
  KaDbViewportTableRecordPtr pRecord = activeRecord();
  pRecord->setCircleSides(250);
  pRecord->setSnapEnabled(true);
  pRecord->setGridIncrements(KaGePoint2d(3, 3));
  // Copies between the two kinds: the source is a table record, the target a viewport. Snap, grid
  // and circle sides come over, and the view height of 10 must not.
  pData->setProps(pViewport.get(), pRecord.get());
  EXPECT_EQ(pViewport->circleSides(), 250);
  EXPECT_TRUE(pViewport->isSnapOn());
  EXPECT_TRUE(pViewport->gridIncrement().isEqualTo(KaGeVector2d(3, 3)));
  EXPECT_EQ(pViewport->viewHeight(), 10.0);

  // The navigation cube: 3 without data, the range kept.
  EXPECT_EQ(pData->navvcubedisplay(pViewport.get()), 3);
  // Out of range is answered with a returned code here, not with an exception, so no codeOf is
  // needed.
  EXPECT_EQ(pData->setNavvcubedisplay(pViewport.get(), 4), static_cast<KaResult>(145));
  KaSmartPtr<KaDbAbstractPlotData> pPlot(pViewport->queryX(KaDbAbstractPlotData::desc()), kKaRxObjAttach);
  pViewport->setPlotStyleSheet(L"a.ctb");
  EXPECT_EQ(pPlot->plotStyleSheet(pViewport.get()), KaString(L"a.ctb"));
  // The implementation obtained from a viewport does not take a record; each kind of object needs
  // the one queried from it.
  EXPECT_EQ(codeOf([&] { pData->fieldHeight(pRecord.get()); }), eNotThatKindOfClass);
}

TEST_F(ActiveViewportTest, SetViewKeepsWhatTheOffsetAndTheProportionSay)
{
  KaDbViewportTableRecordPtr pRecord = activeRecord();
  KaSmartPtr<KaDbAbstractViewportData> pData(pRecord->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  pRecord->setWidth(20);
  pRecord->setHeight(10);
  // The target is stored without the offset: (5, 5) minus (2, 3) gives (3, 2), with the offset
  // kept as the centre point, and reading adds them up again. A height of 0 asks to keep the
  // proportion, so 20 by 10 with the new width of 10 gives a height of 5.
  pData->setView(pRecord.get(), KaGePoint3d(5, 5, 0), KaGeVector3d::kZAxis, KaGeVector3d::kYAxis, 10, 0, false,
                 KaGeVector2d(2, 3));
  EXPECT_EQ(pRecord->target(), KaGePoint3d(3, 2, 0));
  EXPECT_EQ(pRecord->centerPoint(), KaGePoint2d(2, 3));
  EXPECT_TRUE(pData->target(pRecord.get()).isEqualTo(KaGePoint3d(5, 5, 0)));
  EXPECT_EQ(pRecord->width(), 10.0);
  EXPECT_EQ(pRecord->height(), 5.0);
  EXPECT_EQ(pRecord->viewTwist(), 0.0);

  // A viewport's view: what is read back is what was set, the twist included.
  addViewport(); // the first is the sheet's
  KaDbViewportPtr pOther = addViewport();
  pOther->setWidth(4);
  pOther->setHeight(2);
  pData = KaSmartPtr<KaDbAbstractViewportData>(pOther->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  const KaGeVector3d up(std::sin(0.3), std::cos(0.3), 0); // turned by minus the twist
  // The field of 20 by 10 matches the 4 by 2 rectangle, so the height is taken as given. The twist
  // is not passed but has to be worked out from the up vector.
  pData->setView(pOther.get(), KaGePoint3d(1, 1, 0), KaGeVector3d::kZAxis, up, 20, 10, true, KaGeVector2d(0, 0));
  EXPECT_NEAR(pOther->twistAngle(), 0.3, 1e-12);
  EXPECT_TRUE(pData->upVector(pOther.get()).isEqualTo(up));
  EXPECT_EQ(pOther->viewHeight(), 10.0);
  EXPECT_TRUE(pOther->isPerspectiveOn());
}
