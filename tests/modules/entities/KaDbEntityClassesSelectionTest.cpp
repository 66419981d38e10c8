/*
 * Picks entities in a small drawing and compares what comes back by name. The fixture builds model
 * space, a block and a sheet with a viewport, and keeps the object ids; pick() runs a selection
 * and members() turns the result into strings such as "path:insert:circle". The tests cover nested
 * paths, searching through viewports, clip outlines, endless lines, the lookup of viewports under
 * a point, and the clip boundary of a block reference. Objects are closed as soon as they are
 * built, because the calls that follow open them again by id.
 */
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCircle.h"
#include "KaDbEntitiesModule.h"
#include "KaDbIndexFilterManager.h"
#include "KaDbLine.h"
#include "KaDbLookupViewport.h"
#include "KaDbPolyline.h"
#include "KaDbRay.h"
#include "KaDbSelectionSet.h"
#include "KaDbSelectionSetIterator.h"
#include "KaDbSpatialFilter.h"
#include "KaDbViewport.h"
#include "KaDbXline.h"
#include "KaDbVisualSelection.h"
#include "KaEntityClassFixture.h"
#include "KaResBuf.h"
#include "KaRxDynamicLinker.h"

#include <string>

// Picking real entities: the paths into block references, the search through a sheet's viewports, the
// viewports under a point, and a block reference's clip boundary taken from a polyline.
namespace
{
using V = KaDbVisualSelection;

class VisualSelection : public KaEntityClassDbTest
{
protected:
  // Model space: a line (0,0)-(10,0) and an insert at (20,0) of a block holding a circle of radius 1 and a
  // line (-1,-1)-(2,2). The sheet: its own viewport over (0,0)-(100,100), a line (80,80)-(90,80), and a
  // viewport centred (30,30), 20 square, showing model space round (10,0) at half size.
  void SetUp() override
  {
    // The base fixture comes first, then the module with the entity classes, then the database
    // that holds objects of those classes. TearDown undoes this in reverse.
    KaEntityClassDbTest::SetUp();
    kaRegisterLinkedEntitiesModule();
    m_pDb = m_host.createDatabase(true);
    m_line = line({0, 0, 0}, {10, 0, 0}, m_pDb->getModelSpaceId());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"B"));
    const KaDbObjectId block =
        KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
    // The record must be closed before add() opens it for writing to append the circle and the
    // line.
    pBlock.release();
    KaSmartPtr<KaDbCircle> pCircle = KaDbCircle::createObject();
    pCircle->setRadius(1.0);
    m_circle = add(pCircle.get(), block);
    m_blockLine = line({-1, -1, 0}, {2, 2, 0}, block);
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(block);
    // With this offset the circle lies round (20, 0) in model space and the block's line runs from
    // (19, -1) to (22, 2); the picks below rely on these places.
    pInsert->setPosition({20, 0, 0});
    m_insert = add(pInsert.get(), m_pDb->getModelSpaceId());

    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
    // A sheet may already have its own viewport. The search stops at the first one found, and one
    // is made only if there is none.
    KaDbObjectId overall;
    for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done() && overall.isNull(); it->step())
      if (!KaDbViewport::cast(it->entity().get()).isNull())
        overall = it->objectId();
    // Opened for reading; it has to be closed before add() opens the same space for writing.
    pPaper.release();
    if (overall.isNull())
      overall = add(KaDbViewport::createObject().get(), m_pDb->getPaperSpaceId());
    {
      KaDbViewportPtr pSheet = KaDbViewport::cast(overall.safeOpenObject(KaDb::kForWrite).get());
      pSheet->setCenterPoint({50, 50, 0});
      pSheet->setWidth(100);
      pSheet->setHeight(100);
      pSheet->setViewCenter({50, 50});
      // View height equals the paper height and the two centres agree, so the sheet is shown one
      // to one and pick points are plain paper coordinates.
      pSheet->setViewHeight(100);
    }
    m_sheet = overall;
    m_paperLine = line({80, 80, 0}, {90, 80, 0}, m_pDb->getPaperSpaceId());
    // Twenty paper units show forty model units, a scale of one half. A model point is the paper
    // offset from (30, 30) doubled and added to (10, 0).
    m_viewport = viewport({30, 30, 0}, 20, {10, 0}, 40);
  }
  void TearDown() override
  {
    // The database goes before the module, since the classes of its entities belong to the module
    // and must still be there when the entities are destroyed.
    m_pDb.release();
    karxUnloadApp(KaDbEntitiesModule::kModuleName);
    karxUnregisterLinkedModule(KaDbEntitiesModule::kModuleName);
    KaEntityClassDbTest::TearDown();
  }
  // Holds the space open for writing just for the append, so the caller must not have it open. The
  // caller's own pointer to the entity stays open until it is released.
  KaDbObjectId add(KaDbEntity* pEntity, const KaDbObjectId& space)
  {
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(space.safeOpenObject(KaDb::kForWrite).get());
    return pSpace->appendKaDbEntity(pEntity);
  }
  KaDbObjectId line(const KaGePoint3d& a, const KaGePoint3d& b, const KaDbObjectId& space)
  {
    KaSmartPtr<KaDbLine> p = KaDbLine::createObject();
    p->setStartPoint(a);
    p->setEndPoint(b);
    return add(p.get(), space);
  }
  // Goes into paper space in every case. The scale is the size divided by the view height.
  KaDbObjectId viewport(const KaGePoint3d& centre, double size, const KaGePoint2d& viewCentre, double viewHeight)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    p->setCenterPoint(centre);
    p->setWidth(size);
    p->setHeight(size);
    p->setViewCenter(viewCentre);
    p->setViewHeight(viewHeight);
    return add(p.get(), m_pDb->getPaperSpaceId());
  }
  // Expects lo to be the lower left corner. Vertex 0 is lo and vertex 2 is hi, which the clip
  // boundary test relies on when it checks those two indices.
  KaDbObjectId square(const KaGePoint2d& lo, const KaGePoint2d& hi, const KaDbObjectId& space)
  {
    KaSmartPtr<KaDbPolyline> p = KaDbPolyline::createObject();
    p->addVertexAt(0, lo);
    p->addVertexAt(1, {hi.x, lo.y});
    p->addVertexAt(2, hi);
    p->addVertexAt(3, {lo.x, hi.y});
    p->setClosed(true);
    return add(p.get(), space);
  }
  // Each member as "ids" for a plain id, or "path:ids" for each of its paths, ids by name.
  std::vector<std::string> members(const KaDbSelectionSet* pSet) const
  {
    std::vector<std::string> out;
    for (KaDbSelectionSetIteratorPtr it = pSet->newIterator(); !it->done(); it->next())
    {
      // A member without subentities gives one string; one with several paths gives a string for
      // each, so the result can be longer than the set.
      if (it->subentCount() == 0)
        out.push_back(nameOf(it->objectId()));
      for (int i = 0; i < it->subentCount(); ++i)
      {
        KaDbFullSubentPath path;
        it->getSubentity(i, path);
        std::string text = "path";
        for (const KaDbObjectId& id : path.objectIds())
          text += ":" + nameOf(id);
        out.push_back(text);
      }
    }
    return out;
  }
  std::string nameOf(const KaDbObjectId& id) const
  {
    // Built anew on each call because tests reassign m_other and m_viewport, and the names must
    // follow the current ids. An id that matches none becomes "?", which then shows up in a failed
    // comparison.
    const std::pair<KaDbObjectId, const char*> names[] = {
        {m_line, "line"},         {m_circle, "circle"}, {m_blockLine, "blockLine"}, {m_insert, "insert"},
        {m_paperLine, "paperLine"}, {m_viewport, "viewport"}, {m_sheet, "sheet"},    {m_other, "other"}};
    for (const auto& [known, name] : names)
      if (id == known)
        return name;
    return "?";
  }
  // Opens the way for comparing with literal lists: the strings keep the order of the selection
  // set, so an expected list has to be in that order too.
  std::vector<std::string> pick(const KaDbObjectId& view, std::vector<KaGePoint3d> points, int mode, int flags,
                                const KaRxObject* pFilter = nullptr)
  {
    KaDbSelectionSetPtr pSet =
        KaDbSelectionSet::select(view, static_cast<int>(points.size()), points.data(), mode, flags, pFilter);
    return members(pSet.get());
  }

  // Null until a test stores the id of an entity it adds itself, which is then reported as
  // "other".
  KaDbObjectId m_line, m_circle, m_blockLine, m_insert, m_paperLine, m_viewport, m_sheet, m_other;
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(VisualSelection, NestedEntitiesComeAsPathsFromTheInsertDown)
{
  // The points are in model coordinates. (21, 0) is the rightmost point of the circle, while the
  // block's line is at y 1 there, so one entity is hit. The larger window reaches (22.5, 2.5) and
  // holds the line's end at (22, 2); the smaller stops at (21.5, 1.5) and leaves it out.
  const struct
  {
    const char* name;
    std::vector<KaGePoint3d> points;
    int mode;
    int flags;
    Names want;
  } cases[] = {
      {"a pick on the circle names the insert", {{21, 0, 0}}, V::kPoint, 0, {"insert"}},
      {"with nesting, the circle inside it", {{21, 0, 0}}, V::kPoint, V::kNestedEntities, {"path:insert:circle"}},
      {"a window takes each entity inside", {{18, -2, 0}, {22.5, 2.5, 0}}, V::kWindow, V::kNestedEntities,
       {"path:insert:circle", "path:insert:blockLine"}},
      {"a window over part of the insert takes the entity wholly in it", {{18.5, -1.5, 0}, {21.5, 1.5, 0}},
       V::kWindow, V::kNestedEntities, {"path:insert:circle"}},
      {"an entity of the space is a path of one", {{5, 0, 0}}, V::kPoint, V::kNestedEntities, {"path:line"}},
      {"nothing under the pick", {{5, 5, 0}}, V::kPoint, V::kNestedEntities, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pick(m_viewport, c.points, c.mode, c.flags), c.want);
  }
  // The filter judges the innermost entity.
  KaResBufPtr pCircles = KaResBuf::newRb(0, L"CIRCLE");
  // Were the insert judged instead, its type would not match CIRCLE and the set would be empty.
  // The same window without a filter gives the block's line as well.
  EXPECT_EQ(pick(m_viewport, {{18, -2, 0}, {22.5, 2.5, 0}}, V::kWindow, V::kNestedEntities, pCircles.get()),
            Names{"path:insert:circle"});
  // Paths carry no method; plain members the call's.
  const KaGePoint3d at[] = {{21, 0, 0}};
  KaDbSelectionSetPtr pSet = KaDbSelectionSet::select(m_viewport, 1, at, V::kPoint, V::kNestedEntities, nullptr);
  KaDbSelectionSetIteratorPtr it = pSet->newIterator();
  ASSERT_FALSE(it->done());
  EXPECT_TRUE(it->method().isNull());
  // Asked for subentities, the circle gives its edge, with nesting behind the insert.
  EXPECT_EQ(pick(m_viewport, {{21, 0, 0}}, V::kPoint, V::kEnableSubents | V::kNestedEntities),
            Names{"path:insert:circle"});
  // Without nesting the path starts at the circle itself and the insert is not named.
  EXPECT_EQ(pick(m_viewport, {{21, 0, 0}}, V::kPoint, V::kEnableSubents), Names{"path:circle"});
}

TEST_F(VisualSelection, ThroughTheSheetsViewportsIntoModelSpace)
{
  // Paper (27.5, 30) shows model (5, 0), on the line; (35.5, 30) model (21, 0), on the circle.
  const struct
  {
    const char* name;
    std::vector<KaGePoint3d> points;
    int mode;
    int flags;
    Names want;
  } cases[] = {
      {"the sheet alone has nothing there", {{27.5, 30, 0}}, V::kPoint, 0, {}},
      {"through the viewport", {{27.5, 30, 0}}, V::kPoint, V::kPickThroughViewports, {"path:viewport:line"}},
      {"through the viewport and into the insert", {{35.5, 30, 0}}, V::kPoint,
       V::kPickThroughViewports | V::kNestedEntities, {"path:viewport:insert:circle"}},
      {"a window through the viewport", {{24, 28, 0}, {31, 32, 0}}, V::kWindow, V::kPickThroughViewports,
       {"path:viewport:line"}},
      {"what the sheet has is found there, no viewport searched", {{85, 80, 0}}, V::kPoint,
       V::kPickThroughViewports, {"paperLine"}},
      {"outside every viewport", {{60, 60, 0}}, V::kPoint, V::kPickThroughViewports, {}},
  };
  // The window (24, 28)-(31, 32) becomes (-2, -4)-(12, 4) in model space, which holds the whole
  // line and stays clear of the insert. The paper line is reported as a plain id, not as a path,
  // because it was found on the sheet itself.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pick(m_sheet, c.points, c.mode, c.flags), c.want);
  }
}

TEST_F(VisualSelection, PickingAViewportsClipOutlinePicksTheViewport)
{
  // The outline's left edge is at x 60, while the viewport, 12 wide round (65, 15), has its
  // rectangle's edge at 59. A pick at (60, 15) therefore meets the outline and not the rectangle.
  m_other = square({60, 10}, {70, 20}, m_pDb->getPaperSpaceId());
  const KaDbObjectId clipped = viewport({65, 15, 0}, 12, {0, 0}, 10);
  {
    KaDbViewportPtr p = KaDbViewport::cast(clipped.safeOpenObject(KaDb::kForWrite).get());
    p->setNonRectClipEntityId(m_other);
    p->setNonRectClipOn();
  }
  m_viewport = clipped; // named "viewport" in the results
  EXPECT_EQ(pick(m_sheet, {{60, 15, 0}}, V::kPoint, 0), (Names{"other", "viewport"}));
  KaResBufPtr pViewports = KaResBuf::newRb(0, L"VIEWPORT");
  // The outline and the viewport are judged separately: the filter drops the polyline and the
  // viewport remains.
  EXPECT_EQ(pick(m_sheet, {{60, 15, 0}}, V::kPoint, 0, pViewports.get()), Names{"viewport"});
}

TEST_F(VisualSelection, ViewportsUnderTheCentreOfThePoints)
{
  // With no transformation the device coordinates are the paper coordinates.
  const KaGeMatrix3d identity;
  KaArray<KaGePoint2d> points;
  points.append({26, 26});
  points.append({34, 34});
  KaDbLookupViewport lookup;
  ASSERT_TRUE(lookup.findViewport(m_pDb->getPaperSpaceId(), identity, points));
  // The sheet's own viewport covers the centre (30, 30) as well, yet it is not counted.
  ASSERT_EQ(lookup.numViewports(), 1);
  EXPECT_EQ(lookup.getViewport(0), m_viewport);
  EXPECT_THROW(lookup.getViewport(1), KaError);
  EXPECT_THROW(lookup.getViewport(-1), KaError);
  // Overlapping: both, the later one first.
  const KaDbObjectId later = viewport({35, 30, 0}, 20, {0, 0}, 10);
  // The new viewport spans x 25 to 45 and y 20 to 40, so the centre lies in both.
  ASSERT_TRUE(lookup.findViewport(m_pDb->getPaperSpaceId(), identity, points));
  ASSERT_EQ(lookup.numViewports(), 2);
  EXPECT_EQ(lookup.getViewport(0), later);
  EXPECT_EQ(lookup.getViewport(1), m_viewport);
  // The matrix carries the outlines onto the device.
  EXPECT_FALSE(lookup.findViewport(m_pDb->getPaperSpaceId(), KaGeMatrix3d::translation({100, 0, 0}), points));
  EXPECT_EQ(lookup.numViewports(), 0);
  // Model space is no layout's sheet with viewports; nor is a line a block.
  EXPECT_FALSE(lookup.findViewport(m_pDb->getModelSpaceId(), identity, points));
  EXPECT_FALSE(lookup.findViewport(m_line, identity, points));
  // A non-rectangular clip outline is what counts, not the rectangle.
  m_other = square({28, 28}, {32, 32}, m_pDb->getPaperSpaceId());
  {
    KaDbViewportPtr p = KaDbViewport::cast(later.safeOpenObject(KaDb::kForWrite).get());
    p->setNonRectClipEntityId(m_other);
    p->setNonRectClipOn();
  }
  ASSERT_TRUE(lookup.findViewport(m_pDb->getPaperSpaceId(), identity, points));
  // The clip outline from (28, 28) to (32, 32) still contains the centre, so the count is
  // unchanged.
  EXPECT_EQ(lookup.numViewports(), 2);
  KaArray<KaGePoint2d> aside;
  // Within the bounds of the later viewport's rectangle but outside its clip outline, so just the
  // first viewport is left.
  aside.append({25, 39});
  ASSERT_TRUE(lookup.findViewport(m_pDb->getPaperSpaceId(), identity, aside));
  ASSERT_EQ(lookup.numViewports(), 1);
  EXPECT_EQ(lookup.getViewport(0), m_viewport);

  EXPECT_EQ(KaDbLookupViewport::centerPoint(points), KaGePoint3d(30, 30, 0));
  // No points give the origin; an average over none would otherwise divide by zero.
  EXPECT_EQ(KaDbLookupViewport::centerPoint(KaArray<KaGePoint2d>()), KaGePoint3d(0, 0, 0));
  EXPECT_EQ(KaDbLookupViewport::pt3d({1, 2}), KaGePoint3d(1, 2, 0));
}

TEST_F(VisualSelection, AClipBoundaryFromAPolyline)
{
  // The insert, moved and doubled since it was clipped, shows its block at (100,0) twice the size.
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(m_insert.safeOpenObject(KaDb::kForWrite).get());
  // Taken before the insert is moved, since it describes the placement the old boundary was made
  // for.
  const KaGeMatrix3d atClipping = pInsert->blockTransform();
  pInsert->setPosition({100, 0, 0});
  pInsert->setScaleFactors(KaGeScale3d(2.0));
  KaDbSpatialFilterPtr pFilter = KaDbSpatialFilter::createObject();
  KaDbIndexFilterManager::addFilter(pInsert.get(), pFilter.get());
  KaArray<KaGePoint2d> corners;
  corners.append({0, 0});
  corners.append({1, 1});
  pFilter->setDefinition(corners, KaGeVector3d::kZAxis, 0.0, 5.0, KaDbSpatialFilter::kNoClip, true);
  // The first matrix leads from the world at the time of clipping into the block. Its inverse is
  // what carries a new outline from the block into clip space.
  kaDbSetSpatialFilterMatrices(pFilter.get(), atClipping.inverse(), KaGeMatrix3d());
  // Closed with its new placement in force before the filter is asked for a boundary that depends
  // on it.
  pInsert.release();

  // A square round (102, 2): in the block (0.5,0.5)-(1.5,1.5); in clip space, the world of the time of
  // clipping with the insert at (20, 0), (20.5,0.5)-(21.5,1.5).
  const KaDbObjectId outline = square({101, 1}, {103, 3}, m_pDb->getModelSpaceId());
  // The corner (101, 1) loses the offset of 100 and is halved to (0.5, 0.5), then moved by the old
  // insertion point to (20.5, 0.5). The corner (103, 3) ends at (21.5, 1.5) in the same way.
  ASSERT_EQ(pFilter->generateClipBoundaryFromPline(outline), eOk);
  KaArray<KaGePoint2d> points;
  KaGeVector3d normal;
  double elevation = 0, front = 0, back = 0;
  bool enabled = false;
  pFilter->getDefinition(points, normal, elevation, front, back, enabled);
  ASSERT_EQ(points.length(), 4u);
  EXPECT_TRUE(points[0].isEqualTo({20.5, 0.5}));
  EXPECT_TRUE(points[2].isEqualTo({21.5, 1.5}));
  EXPECT_EQ(normal, KaGeVector3d::kZAxis);
  // The new outline replaces the points alone; front distance and the enabled state keep what
  // setDefinition gave them.
  EXPECT_EQ(front, 5.0);
  EXPECT_TRUE(enabled);

  // A line is no polyline; the boundary stays.
  EXPECT_EQ(pFilter->generateClipBoundaryFromPline(m_line), eNotThatKindOfClass);
  KaSmartPtr<KaDbPolyline> pShort = KaDbPolyline::createObject();
  pShort->addVertexAt(0, {0, 0});
  pShort->addVertexAt(1, {1, 0});
  const KaDbObjectId two = add(pShort.get(), m_pDb->getModelSpaceId());
  pShort.release();
  // Two vertices enclose no area, so the polyline is refused although its class is right.
  EXPECT_EQ(pFilter->generateClipBoundaryFromPline(two), eInvalidInput);
  pFilter->getDefinition(points, normal, elevation, front, back, enabled);
  // Checked after both refusals: the four points of the square must still be in place.
  EXPECT_EQ(points.length(), 4u);
}

TEST_F(VisualSelection, EndlessLinesArePickedWhereTheyRun)
{
  KaSmartPtr<KaDbXline> pXline = KaDbXline::createObject();
  // The base point is at x 0, so the crossing window and the fence, both at negative x, also show
  // that the line runs backwards from it. The plain window spans almost the whole visible width
  // from -10 to 30 and still cannot contain the line.
  pXline->setBasePoint({0, 5, 0});
  ASSERT_EQ(pXline->setUnitDir({1, 0, 0}), eOk);
  m_other = add(pXline.get(), m_pDb->getModelSpaceId());
  pXline.release();
  const struct
  {
    const char* name;
    std::vector<KaGePoint3d> points;
    int mode;
    Names want;
  } xlineCases[] = {
      {"a pick far along it", {{25, 5, 0}}, V::kPoint, {"other"}},
      {"a crossing window over it", {{-8, 4, 0}, {-6, 6, 0}}, V::kCrossing, {"other"}},
      {"a window never holds it", {{-9, 4, 0}, {29, 6, 0}}, V::kWindow, {}},
      {"a fence across it", {{-5, 3, 0}, {-5, 7, 0}}, V::kFence, {"other"}},
  };
  for (const auto& c : xlineCases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pick(m_viewport, c.points, c.mode, 0), c.want);
  }
  KaSmartPtr<KaDbRay> pRay = KaDbRay::createObject();
  pRay->setBasePoint({0, 8, 0});
  ASSERT_EQ(pRay->setUnitDir({1, 0, 0}), eOk);
  // From here "other" means the ray; the construction line three units below would come out as "?"
  // if a pick reached it.
  m_other = add(pRay.get(), m_pDb->getModelSpaceId());
  pRay.release();
  EXPECT_EQ(pick(m_viewport, {{25, 8, 0}}, V::kPoint, 0), Names{"other"});
  // Behind the base point, where a ray does not run, unlike the construction line.
  EXPECT_EQ(pick(m_viewport, {{-5, 8, 0}}, V::kPoint, 0), Names{});
}
