/*
 * Draws a 2D polyline and answers for its subentities, the edges and vertices that can be picked.
 * Both start from drawnVertices(), so the numbering of subentities counts the vertices drawn, and
 * control points left out of a spline fit take no number. drawnOf() adds the counts and a function
 * giving world points, which the shared curve helpers use to match paths and markers. It is built
 * anew for each query, so nothing has to be refreshed after an edit.
 */
#include "KaDb2dPolyline.h"
#include "KaDb2dPolylineImpl.h"
#include "KaDbCurveSubents.h"
#include "KaDbEntityGeometry.h"
#include "KaDbExplodeGeometry.h"
#include "KaDbPlanarPolylineDraw.h"
#include "KaDbVertexLikeImpl.h"
#include "KaGiWorldDraw.h"

namespace
{
using Impl = KaDb2dPolylineImpl;

// The vertices drawn, in the plane: a fitted polyline is drawn through its fit vertices, not its control
// points.
void drawnVertices(const KaDb2dPolyline* pLine, std::vector<KaGePoint2d>& points, std::vector<double>& bulges)
{
  const Impl* p = Impl::getImpl(pLine);
  const bool fitted = (p->m_flags & Impl::kSplineFit) != 0;
  p->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pVertex) {
    const auto* v = static_cast<const KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex));
    if (fitted && (v->m_flags & KaDbVertexLikeImpl::kControlPoint))
      return;
    points.emplace_back(v->m_position.x, v->m_position.y);
    bulges.push_back(fitted ? 0.0 : v->m_bulge);
  });
}

// Points and bulges run in parallel: index i is the same vertex in both, and its bulge shapes the
// segment that starts there.
struct Drawn
{
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  KaDbCurveParts parts;
};

Drawn drawnOf(const KaDb2dPolyline* pLine)
{
  Drawn d;
  drawnVertices(pLine, d.points, d.bulges);
  const int count = int(d.points.size());
  const bool closed = pLine->isClosed();
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(pLine->normal());
  const double elevation = pLine->elevation();
  // Five points make five edges when closed and four when open; a single point makes a vertex
  // without edges. The function holds its own copy of the points, so the parts stay usable after
  // the local d is gone, as when a caller keeps only the parts of a temporary.
  d.parts = {count < 2 ? 0 : (closed ? count : count - 1), count, closed,
             [points = d.points, toWorld, elevation](int i) {
               return KaGePoint3d(points[std::size_t(i)].x, points[std::size_t(i)].y, elevation).transformBy(toWorld);
             }};
  return d;
}
} // namespace

bool KaDb2dPolyline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  drawnVertices(this, points, bulges);
  kaDrawPlanarPolyline(pWd->geometry(), points, bulges, (p->m_flags & Impl::kClosed) != 0, p->m_elevation,
                       p->m_normal, &pWd->subEntityTraits());
  return true;
}

KaResult KaDb2dPolyline::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                                     const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                                     const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  return kaCurveSubentPaths(this, drawnOf(this).parts, type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDb2dPolyline::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  return kaCurveGsMarkers(drawnOf(this).parts, path, markers);
}

KaSmartPtr<KaDbEntity> KaDb2dPolyline::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  const Drawn d = drawnOf(this);
  // Edge numbers start at 1 while the lists start at 0. In a closed polyline of four points, edge
  // 4 runs from points[3] to points[4 % 4], the first one. The lists are indexed only after
  // kaCurveHasPart() has accepted the path.
  const int k = int(path.subentId().index());
  if (kaCurveHasPart(d.parts, path, KaDb::kEdgeSubentType))
  {
    const KaGePoint2d& a = d.points[std::size_t(k - 1)];
    const KaGePoint2d& b = d.points[std::size_t(k % d.parts.vertices)];
    KaDbEntityPtrArray pieces;
    kaExplodeAddSegment(this, normal(), elevation(), a.x, a.y, b.x, b.y, d.bulges[std::size_t(k - 1)], thickness(),
                        pieces);
    // A segment that yields no piece gives a null pointer.
    return pieces.isEmpty() ? KaSmartPtr<KaDbEntity>() : pieces.first();
  }
  return kaCurveVertexPoint(this, d.parts, path);
}

KaResult KaDb2dPolyline::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
