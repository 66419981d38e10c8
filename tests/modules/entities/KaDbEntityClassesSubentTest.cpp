/*
 * Checks that drawing, picking, highlighting and copying agree on one numbering of an entity's
 * parts. Edges and vertices count from 1, and the graphics marker of a segment equals its edge
 * index; in the tables type 1 is a face, 2 an edge and 3 a vertex. Small shapes with known corners
 * are built by helper functions, and the fixture turns the library's answers into short strings,
 * so a table row can hold the whole expected result. Tests that go through object ids first append
 * the shape to model space; the others ask the entity directly while it is in no drawing.
 */
#include "KaDb2dPolyline.h"
#include "KaDb2dVertex.h"
#include "KaDbArc.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCircle.h"
#include "KaDbFace.h"
#include "KaDbGsPath.h"
#include "KaDbLine.h"
#include "KaDbPolyline.h"
#include "KaDbSelectionSet.h"
#include "KaDbSelectionSetIterator.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualSelection.h"
#include "KaEntityClassFixture.h"
#include "KaTestSquarePolyline.h"
#include "KaDbPoint.h"
#include "KaGeExtents3d.h"
#include "KaGiPathNode.h"
#include "KaGiRecordingDraw.h"
#include "KaGsModel.h"

#include <numbers>
#include <string>
#include <vector>

// The parts of curves and faces: each piece drawn under its own graphics marker, and the subentity paths a
// marker and a pick give back, directly and through a visual selection.
namespace
{
using Names = std::vector<std::string>;

// Keeps each highlight as "leaf:marker on|off", the leaf 1 for the entity asked about.
class HighlightModel : public KaGsModel
{
public:
  // Change notices are dropped, so the recorded calls hold highlights and nothing else.
  void onModified(const KaGiDrawable*, std::intptr_t) override {}
  void onModifiedGraphics(const KaGiDrawable*, std::intptr_t) override {}
  void highlight(const KaGiPathNode& path, bool on, const KaGsView*) override
  {
    // The comparison prints as 1 or 0, so "1:2 on" means the path ended at the expected entity and
    // marker 2 was switched on. Set leaf before the first highlight, since the text is built at
    // once.
    calls.push_back(std::to_string(path.persistId() == leaf) + ":" + std::to_string(path.selectionMarker()) +
                    (on ? " on" : " off"));
    // Overwritten by each call: after several highlights it tells only the parent of the last
    // path, and 0 if that path had no parent.
    owner = path.parent() ? path.parent()->persistId() : 0;
  }
  std::intptr_t leaf = 0, owner = 0;
  Names calls;
};

// Stands in as the entity's graphics node, whose one task here is to lead highlight calls to the
// recording model. It holds a plain pointer and does not own the model, which has to outlive it.
class HighlightCache : public KaGsCache
{
public:
  KaGsModel* model() const override { return m_pModel; }
  KaGsModel* m_pModel = nullptr;
};

// Gives each test a model space to append to, and helpers that write paths and markers as text.
class Subents : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    m_space = kaTestModelSpace(m_pDb.get());
  }
  // Opens the space for this one statement only, so it is not left open for write between calls.
  // The caller's own pointer stays usable afterwards, and the returned id serves to reopen the
  // entity.
  KaDbObjectId add(KaDbEntity* pEntity)
  {
    return KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pEntity);
  }
  // The paths as "type:index", and the answer.
  static std::string pathsAt(const KaDbEntity* p, KaInt32 type, std::intptr_t marker, const KaGePoint3d& pick,
                             const KaGeMatrix3d& view = KaGeMatrix3d::kIdentity)
  {
    KaArray<KaDbFullSubentPath> paths;
    // The stack holds just the entity itself, with no block reference around it, which is why each
    // returned path is expected to carry exactly one id.
    KaDbObjectIdArray stack;
    stack.append(p->objectId());
    const KaResult result = p->getSubentPathsAtGsMarker(type, marker, pick, view, paths, &stack);
    // The result code comes first as a number. "0 3:2" is code 0 with one path to vertex 2, while
    // a bare "5" also proves that no path was added on failure.
    std::string text = std::to_string(int(result));
    for (const KaDbFullSubentPath& path : paths)
    {
      EXPECT_EQ(path.objectIds().length(), 1u);
      EXPECT_EQ(path.objectIds().first(), p->objectId());
      text += " " + std::to_string(path.subentId().type()) + ":" + std::to_string(path.subentId().index());
    }
    return text;
  }
  // Builds the path a caller would pass in. For an entity that was never appended the id in it is
  // null, and the tests that ask such entities rely on the type and index alone.
  static KaDbFullSubentPath pathOf(const KaDbEntity* p, KaInt32 type, KaInt64 index)
  {
    KaDbObjectIdArray ids;
    ids.append(p->objectId());
    return KaDbFullSubentPath(ids, KaDbSubentId(type, index));
  }
  // The markers as text after the answer.
  static std::string markersOf(const KaDbEntity* p, KaInt32 type, KaInt64 index)
  {
    // Markers are written in the order they were returned, so the expected strings fix that order
    // too: "0 2 3" would not match "0 3 2".
    KaDbGsMarkerArray markers;
    std::string text = std::to_string(int(p->getGsMarkersAtSubentPath(pathOf(p, type, index), markers)));
    for (const std::intptr_t m : markers)
      text += " " + std::to_string(m);
    return text;
  }
  KaDbObjectId m_space;
};

KaDbLinePtr makeLine(const KaGePoint3d& a, const KaGePoint3d& b)
{
  KaDbLinePtr p = KaDbLine::createObject();
  p->setStartPoint(a);
  p->setEndPoint(b);
  return p;
}

// The same square as an old-style polyline, with a control point that is not drawn.
KaDb2dPolylinePtr makeOldSquare()
{
  KaDb2dPolylinePtr p = KaDb2dPolyline::createObject();
  const KaGePoint3d corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int i = 0; i < 4; ++i)
  {
    KaSmartPtr<KaDb2dVertex> pVertex = KaDb2dVertex::createObject();
    pVertex->setPosition(corners[i]);
    // A bulge belongs to the segment that starts at its vertex. Here i = 1 bends the second
    // segment, from (10,0,0) to (10,10,0); with a half chord of 5 the arc stands 0.2 * 5 = 1 unit
    // off the chord.
    pVertex->setBulge(i == 1 ? 0.2 : 0.0);
    p->appendVertex(pVertex.get());
  }
  // Closing adds the fourth segment, from (0,10,0) back to (0,0,0), without a fifth vertex.
  p->setClosed(true);
  return p;
}

// A 4 by 3 rectangle. The setters count from 0 but markers from 1, so hiding edge 1 hides the
// piece with marker 2, from (4,0,0) to (4,3,0).
KaDbFacePtr makeFace()
{
  KaDbFacePtr p = KaDbFace::createObject();
  p->setVertexAt(0, {0, 0, 0});
  p->setVertexAt(1, {4, 0, 0});
  p->setVertexAt(2, {4, 3, 0});
  p->setVertexAt(3, {0, 3, 0});
  p->makeEdgeInvisibleAt(1);
  return p;
}

// A quarter circle with angles in radians, running from (1,0,0) as vertex 1 to (0,1,0) as vertex
// 2.
KaDbArcPtr makeArc()
{
  KaDbArcPtr p = KaDbArc::createObject();
  p->setRadius(1.0);
  p->setStartAngle(0.0);
  p->setEndAngle(std::numbers::pi / 2);
  return p;
}

// A full circle has no ends, so the tests expect a single edge and no vertices from it.
KaDbCirclePtr makeCircle()
{
  KaDbCirclePtr p = KaDbCircle::createObject();
  p->setRadius(2.0);
  return p;
}
} // namespace

TEST_F(Subents, EachPieceIsDrawnUnderItsMarker)
{
  // The kinds and markers are parallel lists in drawing order, so a piece drawn out of turn fails
  // as well as one under a wrong marker.
  const struct
  {
    const char* name;
    KaDbEntityPtr entity;
    std::vector<std::string> kinds;
    std::vector<std::intptr_t> markers;
  } cases[] = {
      {"line", makeLine({0, 0, 0}, {1, 0, 0}), {"polyline"}, {1}},
      {"circle", makeCircle(), {"circle"}, {1}},
      {"arc", makeArc(), {"arc"}, {1}},
      // Straight neighbours no longer run together: each segment is drawn alone.
      {"polyline", kaTestSquarePolyline(), {"polyline", "arc", "polyline", "polyline"}, {1, 2, 3, 4}},
      {"old polyline", makeOldSquare(), {"polyline", "arc", "polyline", "polyline"}, {1, 2, 3, 4}},
      // The invisible second edge is left out.
      {"face", makeFace(), {"polyline", "polyline", "polyline"}, {1, 3, 4}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaGiRecordingDraw draw;
    EXPECT_TRUE(c.entity->worldDraw(&draw));
    std::vector<std::string> kinds;
    std::vector<std::intptr_t> markers;
    for (const auto& prim : draw.primitives)
    {
      kinds.push_back(prim.kind);
      markers.push_back(prim.marker);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(markers, c.markers);
  }
  // The face's first edge runs from corner 1 to corner 2.
  KaGiRecordingDraw draw;
  makeFace()->worldDraw(&draw);
  // Stops the test before the first primitive is indexed if nothing was drawn.
  ASSERT_FALSE(draw.primitives.empty());
  EXPECT_EQ(draw.primitives[0].points, (std::vector<KaGePoint3d>{{0, 0, 0}, {4, 0, 0}}));
}

TEST_F(Subents, AMarkerGivesTheEdgeAndAPickTheNearerVertex)
{
  KaDbLinePtr pLine = makeLine({0, 0, 0}, {10, 0, 0});
  KaDbPolylinePtr pSquare = kaTestSquarePolyline();
  KaDbFacePtr pFace = makeFace();
  KaDbArcPtr pArc = makeArc();
  KaDbCirclePtr pCircle = makeCircle();
  // All the shapes are appended first so that each has its own object id, which pathsAt compares
  // with the id in every path. The casts give the list one common element type.
  for (KaDbEntity* p : {(KaDbEntity*)pLine.get(), (KaDbEntity*)pSquare.get(), (KaDbEntity*)pFace.get(),
                        (KaDbEntity*)pArc.get(), (KaDbEntity*)pCircle.get()})
    add(p);
  // Code 4 is expected for a kind of part the entity does not have, code 5 for a marker it does
  // not use. For vertices the marker picks the segment and the point picks its end: at (8,0,0) the
  // line's ends are 8 and 2 away, so vertex 2 wins. Marker 2 of the face still answers although
  // its edge is invisible.
  const struct
  {
    const char* name;
    const KaDbEntity* entity;
    KaInt32 type;
    std::intptr_t marker;
    KaGePoint3d pick;
    std::string want;
  } cases[] = {
      {"line edge", pLine.get(), 2, 1, {5, 0, 0}, "0 2:1"},
      {"line vertex near the end", pLine.get(), 3, 1, {8, 0, 0}, "0 3:2"},
      {"line vertex near the start", pLine.get(), 3, 1, {1, 0, 0}, "0 3:1"},
      {"a line has no faces", pLine.get(), 1, 1, {5, 0, 0}, "4"},
      {"nor text parts", pLine.get(), 5, 1, {5, 0, 0}, "4"},
      {"a marker the line never drew", pLine.get(), 2, 2, {5, 0, 0}, "5"},
      {"no marker", pLine.get(), 2, 0, {5, 0, 0}, "5"},
      {"polyline's bulged segment", pSquare.get(), 2, 2, {10, 5, 0}, "0 2:2"},
      {"closing segment's end is the first vertex", pSquare.get(), 3, 4, {0, 1, 0}, "0 3:1"},
      {"closing segment's start", pSquare.get(), 3, 4, {0, 9, 0}, "0 3:4"},
      {"past the last segment", pSquare.get(), 2, 5, {0, 0, 0}, "5"},
      {"face edge", pFace.get(), 2, 3, {2, 3, 0}, "0 2:3"},
      {"face corner", pFace.get(), 3, 2, {4, 2.5, 0}, "0 3:3"},
      {"arc end", pArc.get(), 3, 1, {0.1, 1, 0}, "0 3:2"},
      {"circle edge", pCircle.get(), 2, 1, {2, 0, 0}, "0 2:1"},
      {"a circle has no vertices", pCircle.get(), 3, 1, {2, 0, 0}, "4"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathsAt(c.entity, c.type, c.marker, c.pick), c.want);
  }
}

TEST_F(Subents, TheNearerVertexIsTheOneSeenNearer)
{
  // A line along Z: from above both ends lie under the pick, seen from the side the far end is nearer.
  KaDbLinePtr pLine = makeLine({0, 0, 0}, {0, 0, 10});
  add(pLine.get());
  // The quarter turn about Y lays the line along X on the screen: the ends come to x = 0 and x =
  // 10, and the pick to x = 9. The far end is then 1 away against 9.
  KaGeMatrix3d side;
  side.setToRotation(std::numbers::pi / 2, KaGeVector3d::kYAxis);
  // Without the turn both ends fall on the same screen point, and the tie goes to the first
  // vertex. That the pick's z of 9 is closer to the far end does not count, as depth is ignored.
  EXPECT_EQ(pathsAt(pLine.get(), 3, 1, {0, 0, 9}), "0 3:1");
  EXPECT_EQ(pathsAt(pLine.get(), 3, 1, {0, 0, 9}, side), "0 3:2");
}

TEST_F(Subents, AVisualSelectionPicksTheSegmentUnderThePoint)
{
  using V = KaDbVisualSelection;
  KaDbViewportTablePtr pTable =
      KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbViewportTableRecordPtr pView = KaDbViewportTableRecord::createObject();
  pView->setName(KaString(L"Look"));
  // Centre (5,5) and a size of 40 show x and y from -15 to 25, so the whole square is in view with
  // room around it.
  pView->setCenterPoint(KaGePoint2d(5, 5));
  pView->setHeight(40);
  pView->setWidth(40);
  const KaDbObjectId view = pTable->add(pView.get());
  // The view, its table and later the square are let go before the first pick, because the
  // selection reaches them through their ids.
  pView.release();
  pTable.release();
  KaDbPolylinePtr pSquare = kaTestSquarePolyline();
  const KaDbObjectId square = add(pSquare.get());
  pSquare.release();
  // Runs a one-point selection and lists what it found. An item without subentities is written as
  // "whole", which tells a plain pick from one that names a part; an empty list would mean a miss.
  auto pick = [&](const KaGePoint3d& at, int flags) {
    KaDbSelectionSetPtr pSet = KaDbSelectionSet::select(view, 1, &at, V::kPoint, flags, nullptr);
    Names out;
    for (KaDbSelectionSetIteratorPtr it = pSet->newIterator(); !it->done(); it->next())
    {
      EXPECT_EQ(it->objectId(), square);
      if (it->subentCount() == 0)
        out.push_back("whole");
      for (int i = 0; i < it->subentCount(); ++i)
      {
        KaDbFullSubentPath path;
        it->getSubentity(i, path);
        out.push_back(std::to_string(path.subentId().type()) + ":" + std::to_string(path.subentId().index()));
      }
    }
    return out;
  };
  // The point (5,10,0) is the middle of the third segment and (0,5,0) that of the closing fourth.
  // The same point without the subentity flag gives the entity as a whole.
  EXPECT_EQ(pick({5, 10, 0}, V::kEnableSubents), Names{"2:3"});
  EXPECT_EQ(pick({0, 5, 0}, V::kEnableSubents), Names{"2:4"});
  EXPECT_EQ(pick({5, 10, 0}, 0), Names{"whole"});
}

TEST_F(Subents, APartsMarkersAreThoseItIsDrawnUnder)
{
  KaDbLinePtr pLine = makeLine({0, 0, 0}, {10, 0, 0});
  KaDbPolylinePtr pSquare = kaTestSquarePolyline();
  KaDbFacePtr pFace = makeFace();
  KaDbCirclePtr pCircle = makeCircle();
  KaDb2dPolylinePtr pOld = makeOldSquare();
  // A vertex answers with the segment that ends at it and then the one that starts there: vertex 3
  // gives 2 and 3, and vertex 1 of a closed shape gives 4 and 1. A line's end has only the one
  // marker. Code 189 goes with a kind of part the entity lacks, code 5 with an index out of range;
  // index 0 is out of range because counting starts at 1.
  const struct
  {
    const char* name;
    const KaDbEntity* entity;
    KaInt32 type;
    KaInt64 index;
    std::string want;
  } cases[] = {
      {"line edge", pLine.get(), 2, 1, "0 1"},
      {"line end", pLine.get(), 3, 2, "0 1"},
      {"polyline edge", pSquare.get(), 2, 3, "0 3"},
      {"polyline vertex between two segments", pSquare.get(), 3, 3, "0 2 3"},
      {"a closed polyline's first vertex ends the last segment", pSquare.get(), 3, 1, "0 4 1"},
      {"no such segment", pSquare.get(), 2, 5, "5"},
      {"no such vertex", pSquare.get(), 3, 0, "5"},
      {"no faces", pSquare.get(), 1, 1, "189"},
      {"face corner", pFace.get(), 3, 1, "0 4 1"},
      {"circle edge", pCircle.get(), 2, 1, "0 1"},
      {"a circle has no vertices", pCircle.get(), 3, 1, "189"},
      {"old polyline vertex", pOld.get(), 3, 1, "0 4 1"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markersOf(c.entity, c.type, c.index), c.want);
  }
}

TEST_F(Subents, APartIsANewEntityWithTheProperties)
{
  KaDbPolylinePtr pSquare = kaTestSquarePolyline();
  pSquare->setColorIndex(3);
  KaDbEntityPtr pEdge = pSquare->subentPtr(pathOf(pSquare.get(), 2, 1));
  KaDbLinePtr pLine = KaDbLine::cast(pEdge.get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->startPoint(), KaGePoint3d(0, 0, 0));
  EXPECT_EQ(pLine->endPoint(), KaGePoint3d(10, 0, 0));
  EXPECT_EQ(pLine->colorIndex(), 3);
  // The part carries the colour of its source but is in no database, so it has no id.
  EXPECT_TRUE(pLine->objectId().isNull());
  // The kind of the new entity follows the piece: a bulged segment becomes an arc, a straight one
  // a line and a vertex a point.
  EXPECT_FALSE(KaDbArc::cast(pSquare->subentPtr(pathOf(pSquare.get(), 2, 2)).get()).isNull());
  KaDbPointPtr pCorner = KaDbPoint::cast(pSquare->subentPtr(pathOf(pSquare.get(), 3, 3)).get());
  ASSERT_FALSE(pCorner.isNull());
  EXPECT_EQ(pCorner->position(), KaGePoint3d(10, 10, 0));
  // An index past the last segment and a kind the polyline lacks both give a null pointer, so
  // callers have to test the result before using it.
  EXPECT_TRUE(pSquare->subentPtr(pathOf(pSquare.get(), 2, 5)).isNull());
  EXPECT_TRUE(pSquare->subentPtr(pathOf(pSquare.get(), 1, 1)).isNull());
  KaDb2dPolylinePtr pOld = makeOldSquare();
  EXPECT_FALSE(KaDbArc::cast(pOld->subentPtr(pathOf(pOld.get(), 2, 2)).get()).isNull());
  pLine = KaDbLine::cast(pOld->subentPtr(pathOf(pOld.get(), 2, 4)).get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->startPoint(), KaGePoint3d(0, 10, 0));

  KaDbLinePtr pSegment = makeLine({0, 0, 0}, {10, 0, 0});
  pCorner = KaDbPoint::cast(pSegment->subentPtr(pathOf(pSegment.get(), 3, 2)).get());
  ASSERT_FALSE(pCorner.isNull());
  EXPECT_EQ(pCorner->position(), KaGePoint3d(10, 0, 0));
  KaDbCirclePtr pCircle = makeCircle();
  // The one edge of a circle is the circle itself, so a circle comes back and not an arc.
  KaDbCirclePtr pRound = KaDbCircle::cast(pCircle->subentPtr(pathOf(pCircle.get(), 2, 1)).get());
  ASSERT_FALSE(pRound.isNull());
  EXPECT_EQ(pRound->radius(), 2.0);
  KaDbFacePtr pFace = makeFace();
  // Edge 4 wraps round, from the fourth corner back to the first.
  pLine = KaDbLine::cast(pFace->subentPtr(pathOf(pFace.get(), 2, 4)).get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->startPoint(), KaGePoint3d(0, 3, 0));
  EXPECT_EQ(pLine->endPoint(), KaGePoint3d(0, 0, 0));

  // The box of a part is the box of that entity.
  KaGeExtents3d extents;
  EXPECT_EQ(pSquare->getSubentPathGeomExtents(pathOf(pSquare.get(), 2, 3), extents), eOk);
  // Segment 3 runs from x = 10 down to x = 0, yet the box has its smaller x in the minimum point.
  // Its height is zero.
  EXPECT_EQ(extents.minPoint(), KaGePoint3d(0, 10, 0));
  EXPECT_EQ(extents.maxPoint(), KaGePoint3d(10, 10, 0));
  EXPECT_EQ(pSquare->getSubentPathGeomExtents(pathOf(pSquare.get(), 2, 9), extents), eNotApplicable);
}

TEST_F(Subents, HighlightingAPartHighlightsItsMarkers)
{
  KaDbPolylinePtr pSquare = kaTestSquarePolyline();
  const KaDbObjectId id = add(pSquare.get());
  HighlightModel model;
  model.leaf = KaDbGsPath::persistIdOf(id);
  HighlightCache cache;
  cache.m_pModel = &model;
  // The node is set on the open entity and has to survive the release, since the highlights below
  // go through a pointer opened anew from the id.
  pSquare->setGsNode(&cache);
  pSquare.release();
  KaDbPolylinePtr p = KaDbPolyline::cast(id.safeOpenObject(KaDb::kForRead).get());
  // A vertex is shown by the two segments it joins, an edge by its own; the whole entity without a marker.
  p->highlight(true, pathOf(p.get(), 3, 2));
  p->unhighlight(pathOf(p.get(), 2, 4));
  p->highlight(true);
  // A path the entity has no markers for is highlighted once, as it is.
  p->highlight(true, pathOf(p.get(), 1, 1));
  // In order: vertex 2 lights segments 1 and 2, edge 4 is switched off, then come the whole entity
  // and the face path, both with marker 0.
  EXPECT_EQ(model.calls, (Names{"1:1 on", "1:2 on", "1:4 off", "1:0 on", "1:0 on"}));
  EXPECT_EQ(model.owner, KaDbGsPath::persistIdOf(m_space));
  p.release();
  // The cache and the model are locals of this test, while the entity stays in the fixture's
  // drawing. Clearing the node keeps it from pointing at them once they are gone; the read pointer
  // is released first so the entity can be opened for write.
  KaDbPolyline::cast(id.safeOpenObject(KaDb::kForWrite).get())->setGsNode(nullptr);
}
