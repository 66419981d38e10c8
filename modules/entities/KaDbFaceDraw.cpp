/*
 * Draws a face one edge at a time and answers selection queries about its edges and corners. The
 * corners are wrapped in one place, partsOf, and drawing, marker lookup and subentity extraction
 * all take them from there. That keeps one numbering throughout: corners are read from 0, while
 * edges and vertices are named from 1.
 */
#include "KaDbFace.h"
#include "KaDbCurveSubents.h"
#include "KaDbExplodeGeometry.h"
#include "KaGiWorldDraw.h"

namespace
{
KaDbCurveParts partsOf(const KaDbFace* pFace)
{
  // The function holds the bare pointer and reads the face at each call, so the parts must not
  // outlive the face.
  return {4, 4, true, [pFace](int i) {
            KaGePoint3d point;
            pFace->getVertexAt(KaUInt16(i), point);
            return point;
          }};
}
} // namespace

bool KaDbFace::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbCurveParts parts = partsOf(this);
  for (int i = 0; i < 4; ++i)
  {
    bool visible = true;
    isEdgeVisibleAt(KaUInt16(i), visible);
    const KaGePoint3d points[2] = {parts.vertexAt(i), parts.vertexAt((i + 1) % 4)};
    // The fourth corner of a triangle repeats the third: that edge has no length.
    if (!visible || points[0] == points[1])
      continue;
    // The marker has to be set before the polyline that is to carry it.
    pWd->subEntityTraits().setSelectionMarker(i + 1);
    pWd->geometry().polyline(2, points);
  }
  return true;
}

KaResult KaDbFace::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                               const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                               const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  return kaCurveSubentPaths(this, partsOf(this), type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbFace::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  return kaCurveGsMarkers(partsOf(this), path, markers);
}

KaSmartPtr<KaDbEntity> KaDbFace::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  const KaDbCurveParts parts = partsOf(this);
  const int k = int(path.subentId().index());
  if (kaCurveHasPart(parts, path, KaDb::kEdgeSubentType))
  {
    KaDbEntityPtrArray pieces;
    // Edge k runs from corner k - 1 to corner k % 4: edge 2 joins corners 1 and 2, edge 4 joins
    // corner 3 back to corner 0.
    kaExplodeAddLine(this, parts.vertexAt(k - 1), parts.vertexAt(k % 4), 0.0, KaGeVector3d::kZAxis, pieces);
    return pieces.first();
  }
  return kaCurveVertexPoint(this, parts, path);
}

KaResult KaDbFace::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
