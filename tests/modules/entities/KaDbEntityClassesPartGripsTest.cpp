#include "KaDb2dPolyline.h"
#include "KaDb2dVertex.h"
#include "KaDbArc.h"
#include "KaDbCircle.h"
#include "KaDbFace.h"
#include "KaDbGripData.h"
#include "KaDbGripPointsPE.h"
#include "KaDbLine.h"
#include "KaDbPoint.h"
#include "KaDbPolyline.h"
#include "KaEntityClassFixture.h"
#include "KaTestSquarePolyline.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// The grips of the parts of curves and faces: a vertex's grip on the vertex, an edge's on its ends and
// in its middle; moving them moves the vertices they name, and a path or grip the entity does not have
// is refused with nothing moved.
namespace
{
using PartGrips = KaEntityClassTest;

KaDbFullSubentPath pathOf(KaInt32 type, KaInt64 index)
{
  return KaDbFullSubentPath(KaDbObjectIdArray(), KaDbSubentId(type, index));
}

KaArray<KaDbFullSubentPath> pathsOf(std::initializer_list<KaDbFullSubentPath> list)
{
  KaArray<KaDbFullSubentPath> paths;
  for (const KaDbFullSubentPath& path : list)
    paths.append(path);
  return paths;
}

// Through the entity, which hands the work to the grip-points extension of its class.
KaResult moveGrips(KaDbEntity* p, const KaArray<KaDbFullSubentPath>& paths, const KaDbVoidPtrArray& appData,
                   const KaGeVector3d& offset)
{
  EXPECT_NE(KaDbGripPointsPE::of(p), nullptr);
  return p->moveGripPointsAtSubentPaths(paths, appData, offset, 0);
}

// The answer, then each grip as "x,y,z".
std::string gripsOf(const KaDbEntity* p, const KaDbFullSubentPath& path, KaDbGripDataPtrArray* pGrips = nullptr)
{
  KaDbGripDataPtrArray grips;
  KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(p);
  if (!pExt)
    return "none";
  std::string text =
      std::to_string(int(p->getGripPointsAtSubentPath(path, grips, 1.0, 3, KaGeVector3d::kZAxis, 0)));
  for (const KaDbGripDataPtr& grip : grips)
  {
    const KaGePoint3d& q = grip->gripPoint();
    text += " " + std::to_string(int(q.x)) + "," + std::to_string(int(q.y)) + "," + std::to_string(int(q.z));
  }
  if (pGrips)
    *pGrips = grips;
  return text;
}

KaDbVoidPtrArray dataOf(const KaDbGripDataPtrArray& grips, std::initializer_list<int> which)
{
  KaDbVoidPtrArray data;
  for (int i : which)
    data.append(grips[unsigned(i)]->appData());
  return data;
}

KaDbLinePtr makeLine()
{
  KaDbLinePtr p = KaDbLine::createObject();
  p->setStartPoint({0, 0, 0});
  p->setEndPoint({10, 0, 0});
  return p;
}

std::string pointsOf(const KaDbPolyline* p)
{
  std::string text;
  for (unsigned i = 0; i < p->numVerts(); ++i)
  {
    KaGePoint2d q;
    p->getPointAt(i, q);
    text += (i ? " " : "") + std::to_string(int(q.x)) + "," + std::to_string(int(q.y));
  }
  return text;
}
} // namespace

TEST_F(PartGrips, ALinesEdgeHasItsEndsAndMiddle)
{
  KaDbLinePtr p = makeLine();
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 1), &grips), "0 0,0,0 10,0,0 5,0,0");
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kVertexSubentType, 2)), "0 10,0,0");

  // The middle drags the whole edge.
  const KaArray<KaDbFullSubentPath> edge = pathsOf({pathOf(KaDb::kEdgeSubentType, 1)});
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {2}), {0, 5, 0}), eOk);
  EXPECT_EQ(p->startPoint(), KaGePoint3d(0, 5, 0));
  EXPECT_EQ(p->endPoint(), KaGePoint3d(10, 5, 0));
  // An end alone, named twice, moves once.
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {1, 1}), {2, 0, 0}), eOk);
  EXPECT_EQ(p->startPoint(), KaGePoint3d(0, 5, 0));
  EXPECT_EQ(p->endPoint(), KaGePoint3d(12, 5, 0));
  // The end and the middle together: each vertex moves once.
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {1, 2}), {0, 1, 0}), eOk);
  EXPECT_EQ(p->startPoint(), KaGePoint3d(0, 6, 0));
  EXPECT_EQ(p->endPoint(), KaGePoint3d(12, 6, 0));
}

TEST_F(PartGrips, APolylinesVertexMovesInItsPlane)
{
  KaDbPolylinePtr p = kaTestSquarePolyline();
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kVertexSubentType, 3), &grips), "0 10,10,0");
  const KaArray<KaDbFullSubentPath> vertex = pathsOf({pathOf(KaDb::kVertexSubentType, 3)});
  // What the offset has along the normal is dropped.
  EXPECT_EQ(moveGrips(p.get(), vertex, dataOf(grips, {0}), {1, 2, 7}), eOk);
  EXPECT_EQ(pointsOf(p.get()), "0,0 10,0 11,12 0,10");
  double bulge = 0.0;
  p->getBulgeAt(1, bulge);
  EXPECT_DOUBLE_EQ(bulge, 0.2);

  // The bulged edge's middle lies on its arc; the closing edge ends at the first vertex.
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 4), &grips), "0 0,10,0 0,0,0 0,5,0");
  EXPECT_EQ(moveGrips(p.get(), pathsOf({pathOf(KaDb::kEdgeSubentType, 4)}), dataOf(grips, {2}), {-1, 0, 0}), eOk);
  EXPECT_EQ(pointsOf(p.get()), "-1,0 10,0 11,12 -1,10");
  KaDbPolylinePtr q = kaTestSquarePolyline();
  EXPECT_EQ(gripsOf(q.get(), pathOf(KaDb::kEdgeSubentType, 2)), "0 10,0,0 10,10,0 11,5,0");
}

TEST_F(PartGrips, AFacesCornerMoves)
{
  KaDbFacePtr p = KaDbFace::createObject();
  p->setVertexAt(0, {0, 0, 0});
  p->setVertexAt(1, {4, 0, 0});
  p->setVertexAt(2, {4, 3, 0});
  p->setVertexAt(3, {0, 3, 0});
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 4), &grips), "0 0,3,0 0,0,0 0,1,0");
  EXPECT_EQ(moveGrips(p.get(), pathsOf({pathOf(KaDb::kEdgeSubentType, 4)}), dataOf(grips, {0}), {0, 0, 2}), eOk);
  KaGePoint3d corner;
  p->getVertexAt(3, corner);
  EXPECT_EQ(corner, KaGePoint3d(0, 3, 2));
  p->getVertexAt(0, corner);
  EXPECT_EQ(corner, KaGePoint3d(0, 0, 0));
}

TEST_F(PartGrips, APathOrGripTheEntityHasNotIsRefused)
{
  KaDbLinePtr p = makeLine();
  KaDbGripDataPtrArray edgeGrips;
  KaDbGripDataPtrArray vertexGrips;
  gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 1), &edgeGrips);
  gripsOf(p.get(), pathOf(KaDb::kVertexSubentType, 1), &vertexGrips);
  const struct
  {
    const char* name;
    KaDbFullSubentPath path;
    const char* grips;
  } bad[] = {
      {"a face of a line", pathOf(KaDb::kFaceSubentType, 1), "189"},
      {"no kind", pathOf(KaDb::kNullSubentType, 1), "189"},
      {"edge 0", pathOf(KaDb::kEdgeSubentType, 0), "5"},
      {"edge 2 of one", pathOf(KaDb::kEdgeSubentType, 2), "5"},
      {"vertex 3 of two", pathOf(KaDb::kVertexSubentType, 3), "5"},
  };
  for (const auto& c : bad)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gripsOf(p.get(), c.path), c.grips);
    EXPECT_EQ(int(moveGrips(p.get(), pathsOf({c.path}), dataOf(edgeGrips, {0}), {1, 1, 1})),
              std::stoi(c.grips));
    // A bad path among good ones spoils the whole move.
    EXPECT_EQ(int(moveGrips(p.get(), pathsOf({pathOf(KaDb::kEdgeSubentType, 1), c.path}), dataOf(edgeGrips, {0}),
                            {1, 1, 1})),
              std::stoi(c.grips));
  }
  const KaArray<KaDbFullSubentPath> vertex2 = pathsOf({pathOf(KaDb::kVertexSubentType, 2)});
  KaDbVoidPtrArray stranger;
  stranger.append(reinterpret_cast<void*>(std::intptr_t(99)));
  EXPECT_EQ(moveGrips(p.get(), KaArray<KaDbFullSubentPath>(), dataOf(edgeGrips, {0}), {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(moveGrips(p.get(), vertex2, KaDbVoidPtrArray(), {1, 0, 0}), eInvalidInput);
  // Vertex 1's grip is no grip of vertex 2, nor is the edge's middle.
  EXPECT_EQ(moveGrips(p.get(), vertex2, dataOf(vertexGrips, {0}), {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(moveGrips(p.get(), vertex2, dataOf(edgeGrips, {2}), {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(moveGrips(p.get(), vertex2, stranger, {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(p->startPoint(), KaGePoint3d(0, 0, 0));
  EXPECT_EQ(p->endPoint(), KaGePoint3d(10, 0, 0));

  // A polyline without segments has no edges; an empty one no vertices either.
  KaDbPolylinePtr pLone = KaDbPolyline::createObject();
  EXPECT_EQ(gripsOf(pLone.get(), pathOf(KaDb::kVertexSubentType, 1)), "189");
  pLone->addVertexAt(0, {3, 4});
  EXPECT_EQ(gripsOf(pLone.get(), pathOf(KaDb::kEdgeSubentType, 1)), "5");
  EXPECT_EQ(gripsOf(pLone.get(), pathOf(KaDb::kVertexSubentType, 1)), "0 3,4,0");
}

TEST_F(PartGrips, ACirclesCentreMovesItAndAQuadrantSetsTheRadius)
{
  KaDbCirclePtr p = KaDbCircle::createObject();
  p->setCenter({1, 1, 0});
  p->setRadius(2.0);
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 1), &grips), "0 1,1,0 3,1,0 1,3,0 -1,1,0 1,-1,0");
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kVertexSubentType, 1)), "189");
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 2)), "5");
  const KaArray<KaDbFullSubentPath> edge = pathsOf({pathOf(KaDb::kEdgeSubentType, 1)});
  // The quadrant on the X axis pulled out by 1 (what it moves along the normal does not count).
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {1}), {1, 0, 5}), eOk);
  EXPECT_DOUBLE_EQ(p->radius(), 3.0);
  EXPECT_EQ(p->center(), KaGePoint3d(1, 1, 0));
  // Pulled onto the centre: no circle is left, so nothing changes.
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {4}), {0, 3, 0}), eInvalidInput);
  EXPECT_DOUBLE_EQ(p->radius(), 3.0);
  // With the centre, the whole circle moves.
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {0, 2}), {0, 0, 4}), eOk);
  EXPECT_EQ(p->center(), KaGePoint3d(1, 1, 4));
  EXPECT_DOUBLE_EQ(p->radius(), 3.0);
  KaDbVoidPtrArray stranger;
  stranger.append(reinterpret_cast<void*>(std::intptr_t(6)));
  EXPECT_EQ(moveGrips(p.get(), edge, stranger, {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(moveGrips(p.get(), pathsOf({pathOf(KaDb::kFaceSubentType, 1)}), dataOf(grips, {0}), {1, 0, 0}),
            KaResult(189));
  EXPECT_EQ(p->center(), KaGePoint3d(1, 1, 4));
}

TEST_F(PartGrips, AnArcsEndDraggedKeepsItThroughItsMiddle)
{
  // The upper half of the unit circle.
  KaDbArcPtr p = KaDbArc::createObject();
  p->setRadius(1.0);
  p->setStartAngle(0.0);
  p->setEndAngle(std::numbers::pi);
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 1), &grips), "0 1,0,0 -1,0,0 0,1,0");
  const KaArray<KaDbFullSubentPath> edge = pathsOf({pathOf(KaDb::kEdgeSubentType, 1)});
  // The end taken round to the bottom: the same circle, now three quarters of it.
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {1}), {1, -1, 0}), eOk);
  EXPECT_NEAR(p->radius(), 1.0, 1e-9);
  EXPECT_NEAR(p->center().distanceTo(KaGePoint3d()), 0.0, 1e-9);
  EXPECT_NEAR(std::cos(p->startAngle()), 1.0, 1e-9);
  EXPECT_NEAR(std::cos(p->endAngle()), 0.0, 1e-9);
  EXPECT_NEAR(std::sin(p->endAngle()), -1.0, 1e-9);
  // An end in line with the middle and the other end leaves no arc: refused, nothing changed.
  gripsOf(p.get(), pathOf(KaDb::kVertexSubentType, 1), &grips);
  const KaArray<KaDbFullSubentPath> start = pathsOf({pathOf(KaDb::kVertexSubentType, 1)});
  const double before = p->radius();
  const KaGePoint3d middle(-std::sqrt(0.5), std::sqrt(0.5), 0);
  // The start moved onto the line from the end (0,-1) through the middle, beyond the middle.
  const KaGePoint3d onLine = middle + (middle - KaGePoint3d(0, -1, 0));
  EXPECT_EQ(moveGrips(p.get(), start, dataOf(grips, {0}), onLine - KaGePoint3d(1, 0, 0)), eInvalidInput);
  EXPECT_DOUBLE_EQ(p->radius(), before);
  // Both ends, or the middle, move the whole arc.
  gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 1), &grips);
  EXPECT_EQ(moveGrips(p.get(), edge, dataOf(grips, {2}), {2, 0, 1}), eOk);
  EXPECT_NEAR(p->center().distanceTo(KaGePoint3d(2, 0, 1)), 0.0, 1e-9);
  EXPECT_NEAR(p->radius(), 1.0, 1e-9);
}

TEST_F(PartGrips, OtherEntitiesHaveNoPartGrips)
{
  KaDbPointPtr pPoint = KaDbPoint::createObject();
  EXPECT_EQ(gripsOf(pPoint.get(), pathOf(KaDb::kVertexSubentType, 1)), "none");
  KaDbGripDataPtrArray none;
  EXPECT_EQ(pPoint->getGripPointsAtSubentPath(pathOf(KaDb::kVertexSubentType, 1), none, 1.0, 3, KaGeVector3d::kZAxis,
                                              0),
            eNotImplementedYet);
  EXPECT_EQ(pPoint->moveGripPointsAtSubentPaths({}, {}, {1, 0, 0}, 0), eNotImplementedYet);
  // Asked about an entity it does not know, the lines' extension has nothing to say.
  KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(makeLine().get());
  ASSERT_NE(pExt, nullptr);
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(pExt->getGripPointsAtSubentPath(pPoint.get(), pathOf(KaDb::kVertexSubentType, 1), grips, 1.0, 3,
                                            KaGeVector3d::kZAxis, 0),
            eNotApplicable);
  EXPECT_EQ(pExt->moveGripPointsAtSubentPaths(pPoint.get(), {}, {}, {1, 0, 0}, 0), eNotApplicable);
  EXPECT_TRUE(grips.isEmpty());
}

TEST_F(PartGrips, A2dPolylinesVerticesAreItsVertexEntitiesMovedInItsPlane)
{
  KaDb2dPolylinePtr p = KaDb2dPolyline::createObject();
  for (const KaGePoint3d& q : {KaGePoint3d(0, 0, 0), KaGePoint3d(10, 0, 0), KaGePoint3d(10, 10, 0)})
  {
    KaSmartPtr<KaDb2dVertex> pVertex(new KaDb2dVertex(q), kKaRxObjAttach);
    p->appendVertex(pVertex.get());
  }
  p->setElevation(2);
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kVertexSubentType, 3)), "0 10,10,2");
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 1), &grips), "0 0,0,2 10,0,2 5,0,2");
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 3)), "5");
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kFaceSubentType, 1)), "189");

  // The middle drags both ends; what the offset has along the normal is dropped.
  EXPECT_EQ(moveGrips(p.get(), pathsOf({pathOf(KaDb::kEdgeSubentType, 1)}), dataOf(grips, {2}), {0, 2, 7}), eOk);
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 2)), "0 10,2,2 10,10,2 10,6,2");
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kVertexSubentType, 1)), "0 0,2,2");

  // A bulged segment's middle lies on its arc: a half circle over the edge from (0,2) to (10,2).
  {
    KaDbObjectIteratorPtr pIt = p->vertexIterator();
    KaSmartPtr<KaDb2dVertex> pFirst = KaDb2dVertex::cast(pIt->entity());
    ASSERT_FALSE(pFirst.isNull());
    pFirst->setBulge(1.0);
  }
  EXPECT_EQ(gripsOf(p.get(), pathOf(KaDb::kEdgeSubentType, 1)), "0 0,2,2 10,2,2 5,-3,2");
}

TEST_F(PartGrips, APathNamingAnotherEntityIsRefused)
{
  KaDbObjectId model = kaTestModelSpace(m_pDb.get());
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(model.safeOpenObject(KaDb::kForWrite).get());
  KaDbLinePtr pLine = makeLine();
  KaDbLinePtr pOther = makeLine();
  KaDbCirclePtr pCircle = KaDbCircle::createObject();
  pSpace->appendKaDbEntity(pLine.get());
  pSpace->appendKaDbEntity(pOther.get());
  pSpace->appendKaDbEntity(pCircle.get());
  KaDbObjectIdArray own, other;
  own.append(pLine->objectId());
  other.append(pOther->objectId());
  const KaDbFullSubentPath mine(own, KaDbSubentId(KaDb::kEdgeSubentType, 1));
  const KaDbFullSubentPath theirs(other, KaDbSubentId(KaDb::kEdgeSubentType, 1));
  KaDbGripDataPtrArray grips;
  EXPECT_EQ(gripsOf(pLine.get(), mine, &grips), "0 0,0,0 10,0,0 5,0,0");
  EXPECT_EQ(gripsOf(pLine.get(), theirs), "5");
  EXPECT_EQ(gripsOf(pCircle.get(), theirs), "5");
  EXPECT_EQ(moveGrips(pLine.get(), pathsOf({mine, theirs}), dataOf(grips, {2}), {0, 1, 0}), eInvalidInput);
  EXPECT_EQ(moveGrips(pCircle.get(), pathsOf({theirs}), dataOf(grips, {0}), {0, 1, 0}), eInvalidInput);
  EXPECT_EQ(pLine->startPoint(), KaGePoint3d(0, 0, 0));
  EXPECT_EQ(moveGrips(pLine.get(), pathsOf({mine}), dataOf(grips, {2}), {0, 1, 0}), eOk);
  EXPECT_EQ(pLine->startPoint(), KaGePoint3d(0, 1, 0));
  // Grips by index still drag the whole entity.
  KaArray<int> indices;
  EXPECT_EQ(pLine->moveGripPointsAt(indices, {1, 0, 0}), eInvalidInput);
  indices.append(0);
  EXPECT_EQ(pLine->moveGripPointsAt(indices, {1, 0, 0}), eOk);
  EXPECT_EQ(pLine->endPoint(), KaGePoint3d(11, 1, 0));
}
