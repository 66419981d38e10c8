/*
 * Draws a light polyline and maps its segments and vertices to markers, subentity paths and
 * separate entities. Drawing copies points and bulges from the record and hands them over in plane
 * coordinates with elevation and normal. Marker lookup, its reverse and the making of a piece
 * instead share one description from partsOf, so they agree on how many segments and vertices
 * there are.
 */
#include "KaDbPolyline.h"
#include "KaDbCurveSubents.h"
#include "KaDbExplodeGeometry.h"
#include "KaDbPlanarPolylineDraw.h"
#include "KaDbPolylineImpl.h"
#include "KaGiWorldDraw.h"

namespace
{
// The returned function keeps pLine and reads points on demand, so the result must not outlive the
// polyline.
KaDbCurveParts partsOf(const KaDbPolyline* pLine)
{
  const int count = int(pLine->numVerts());
  // Four vertices give 4 segments closed, 3 open; fewer than two give none.
  const int pieces = count < 2 ? 0 : (pLine->isClosed() ? count : count - 1);
  return {pieces, count, pLine->isClosed(), [pLine](int i) {
            KaGePoint3d point;
            pLine->getPointAt(unsigned(i), point);
            return point;
          }};
}
} // namespace

bool KaDbPolyline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  for (unsigned i = 0; i < p->m_vertices.size(); ++i)
  {
    points.push_back(p->m_vertices.point(i));
    // A vertex without stored bulges yields 0.0, keeping both arrays the same length.
    bulges.push_back(p->m_vertices.bulge(i));
  }
  kaDrawPlanarPolyline(pWd->geometry(), points, bulges, (p->m_flags & KaDbPolylineImpl::kClosed) != 0,
                       p->planeElevation(), p->planeNormal(), &pWd->subEntityTraits());
  return true;
}

KaResult KaDbPolyline::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                                   const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                                   const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  return kaCurveSubentPaths(this, partsOf(this), type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbPolyline::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  return kaCurveGsMarkers(partsOf(this), path, markers);
}

KaSmartPtr<KaDbEntity> KaDbPolyline::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  const KaDbCurveParts parts = partsOf(this);
  const int k = int(path.subentId().index());
  // Tested before the arithmetic below, since k - 1 would wrap for index 0 and the getters'
  // results are ignored.
  if (kaCurveHasPart(parts, path, KaDb::kEdgeSubentType))
  {
    // A zero-length segment gives no piece.
    KaGePoint2d a;
    KaGePoint2d b;
    double bulge = 0.0;
    getPointAt(unsigned(k - 1), a);
    // Edges count from 1, vertices from 0: with 4 vertices, edge 2 joins 1 and 2, and closing edge
    // 4 joins 3 and 4 % 4 = 0.
    getPointAt(unsigned(k % parts.vertices), b);
    getBulgeAt(unsigned(k - 1), bulge);
    KaDbEntityPtrArray pieces;
    kaExplodeAddSegment(this, normal(), elevation(), a.x, a.y, b.x, b.y, bulge, thickness(), pieces);
    return pieces.isEmpty() ? KaSmartPtr<KaDbEntity>() : pieces.first();
  }
  // Reached by every path that failed the edge test, not just vertex paths.
  return kaCurveVertexPoint(this, parts, path);
}

KaResult KaDbPolyline::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
