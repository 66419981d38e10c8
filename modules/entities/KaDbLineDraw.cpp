/*
 * Draws a line and maps between its selection marker and its subentities. Drawing sends one
 * polyline under marker 1; the subentity methods describe the line through partsOf and leave the
 * matching to shared curve helpers.
 */
#include "KaDbLine.h"
#include "KaDbCurveSubents.h"
#include "KaDbExplodeGeometry.h"
#include "KaGiWorldDraw.h"

namespace
{
KaDbCurveParts partsOf(const KaDbLine* pLine)
{
  // One edge and two vertices, with index 0 giving the start. The lambda keeps the bare line
  // pointer, so the parts must not outlive the line.
  return {1, 2, false, [pLine](int i) { return i == 0 ? pLine->startPoint() : pLine->endPoint(); }};
}
} // namespace

bool KaDbLine::subWorldDraw(KaGiWorldDraw* pWd) const
{
  const KaGePoint3d points[2] = {startPoint(), endPoint()};
  const KaGeVector3d n = normal();
  // Set before the polyline so that the geometry carries the marker.
  pWd->subEntityTraits().setSelectionMarker(1);
  pWd->geometry().polyline(2, points, &n);
  return true;
}

KaResult KaDbLine::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                               const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                               const KaDbObjectIdArray* pEntAndInsertStack) const
{
  return kaCurveSubentPaths(this, partsOf(this), type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbLine::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  return kaCurveGsMarkers(partsOf(this), path, markers);
}

KaSmartPtr<KaDbEntity> KaDbLine::subSubentPtr(const KaDbFullSubentPath& path) const
{
  const KaDbCurveParts parts = partsOf(this);
  // The edge comes back as a separate line entity with the same thickness and normal; other paths
  // go to the vertex helper.
  if (kaCurveHasPart(parts, path, KaDb::kEdgeSubentType))
  {
    KaDbEntityPtrArray pieces;
    kaExplodeAddLine(this, startPoint(), endPoint(), thickness(), normal(), pieces);
    return pieces.first();
  }
  return kaCurveVertexPoint(this, parts, path);
}

KaResult KaDbLine::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
