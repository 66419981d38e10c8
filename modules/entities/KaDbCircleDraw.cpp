/*
 * Draws a circle as one selectable edge and answers questions about its parts through the shared
 * curve helpers, all given the same table of parts. A path to the edge can also be turned into a
 * separate circle with the same properties and geometry.
 */
#include "KaDbCircle.h"
#include "KaDbCurveSubents.h"
#include "KaGiWorldDraw.h"

namespace
{
// One piece and no vertices, hence no function to find a vertex.
const KaDbCurveParts kCircleParts{1, 0, false, nullptr};
}

bool KaDbCircle::subWorldDraw(KaGiWorldDraw* pWd) const
{
  pWd->subEntityTraits().setSelectionMarker(1);
  pWd->geometry().circle(center(), radius(), normal());
  return true;
}

KaResult KaDbCircle::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                                 const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                                 const KaDbObjectIdArray* pEntAndInsertStack) const
{
  return kaCurveSubentPaths(this, kCircleParts, type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbCircle::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  return kaCurveGsMarkers(kCircleParts, path, markers);
}

KaSmartPtr<KaDbEntity> KaDbCircle::subSubentPtr(const KaDbFullSubentPath& path) const
{
  if (!kaCurveHasPart(kCircleParts, path, KaDb::kEdgeSubentType))
    return KaSmartPtr<KaDbEntity>();
  KaDbCirclePtr pCircle = KaDbCircle::createObject();
  pCircle->setPropertiesFrom(this, false);
  // The normal is set ahead of the centre because setCenter stores the world point in the plane of
  // the normal it finds.
  pCircle->setNormal(normal());
  pCircle->setCenter(center());
  pCircle->setRadius(radius());
  pCircle->setThickness(thickness());
  return KaSmartPtr<KaDbEntity>(pCircle.get());
}

KaResult KaDbCircle::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
