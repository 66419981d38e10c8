/*
 * Forwards drawing, and the mapping between graphics markers and sub-entity paths, to shared mesh
 * helpers once the mesh is asserted open for read. Both directions of the mapping have to agree
 * with the markers that drawing sets.
 */
#include "KaDbSubDMesh.h"
#include "KaDbMeshDraw.h"

bool KaDbSubDMesh::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  return kaMeshWorldDraw(this, pWd);
}

KaResult KaDbSubDMesh::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                                   const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                                   const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  return kaMeshSubentPaths(this, type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbSubDMesh::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  return kaMeshGsMarkers(this, path, markers);
}
