/*
 * Draws an arc and lets its curve and two end points be picked as subentities. partsOf describes
 * the arc as one edge and two vertices, and the shared curve helpers use that to translate between
 * markers and paths. The drawing and the end points build on the same plane axes, taken from the
 * arc's normal, so they agree in space.
 */
#include "KaDbArc.h"
#include "KaDbCurveSubents.h"
#include "KaDbEntityGeometry.h"
#include "KaGiWorldDraw.h"

#include <numbers>

namespace
{
KaGePoint3d pointAt(const KaDbArc* pArc, double angle)
{
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(pArc->normal());
  // The first two columns of the matrix are the plane's x and y axes in world coordinates.
  const KaGeVector3d ax(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d ay(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  // center() is already a world point, so only the offset from it is built from the plane's axes.
  return pArc->center() + (ax * std::cos(angle) + ay * std::sin(angle)) * pArc->radius();
}

KaDbCurveParts partsOf(const KaDbArc* pArc)
{
  // The function keeps the bare pointer, so the parts must not outlive the arc. Index 0 is the
  // start and any other index the end.
  return {1, 2, false, [pArc](int i) { return pointAt(pArc, i == 0 ? pArc->startAngle() : pArc->endAngle()); }};
}
} // namespace

bool KaDbArc::subWorldDraw(KaGiWorldDraw* pWd) const
{
  const KaGeVector3d n = normal();
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(n);
  const KaGeVector3d ax(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d ay(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  const double start = startAngle();
  // Counter-clockwise from start to end: 3pi/2 to pi/2 gives -pi, normalised to pi, a half turn
  // through angle 0.
  double sweep = kaEntityNormalAngle(endAngle() - start);
  // Equal angles are a full turn, as the extents take them.
  if (sweep == 0.0)
    sweep = 2.0 * std::numbers::pi;
  // Set before the geometry so that the arc is drawn under the marker that stands for edge 1.
  pWd->subEntityTraits().setSelectionMarker(1);
  pWd->geometry().circularArc(center(), radius(), n, ax * std::cos(start) + ay * std::sin(start), sweep);
  return true;
}

KaResult KaDbArc::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                              const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                              const KaDbObjectIdArray* pEntAndInsertStack) const
{
  return kaCurveSubentPaths(this, partsOf(this), type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbArc::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  return kaCurveGsMarkers(partsOf(this), path, markers);
}

KaSmartPtr<KaDbEntity> KaDbArc::subSubentPtr(const KaDbFullSubentPath& path) const
{
  const KaDbCurveParts parts = partsOf(this);
  if (kaCurveHasPart(parts, path, KaDb::kEdgeSubentType))
  {
    KaSmartPtr<KaDbArc> pArc = KaDbArc::createObject();
    pArc->setPropertiesFrom(this, false);
    // The centre is given as a world point but stored in plane coordinates, so with the normal set
    // first it is converted straight into the final plane.
    pArc->setNormal(normal());
    pArc->setCenter(center());
    pArc->setRadius(radius());
    pArc->setStartAngle(startAngle());
    pArc->setEndAngle(endAngle());
    pArc->setThickness(thickness());
    return KaSmartPtr<KaDbEntity>(pArc.get());
  }
  // Paths that do not name the edge are left to the vertex helper.
  return kaCurveVertexPoint(this, parts, path);
}

KaResult KaDbArc::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
