#ifndef KA_DB_SUB_D_MESH_H
#define KA_DB_SUB_D_MESH_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"

#include <vector>

// MESH: a subdivision mesh by its vertices, its faces (each a vertex count and that many vertex
// indices, in one list), its edges (pairs of vertex indices) and a crease for each edge, with its
// subdivision level and whether creases blend. Before 2010 it is a proxy. Overridden properties of
// sub-entities are not read yet: such a mesh stays carried.
class KaDbSubDMesh : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbSubDMesh);

  KaDbSubDMesh();

  std::vector<KaGePoint3d> vertices() const;
  std::vector<KaInt32> faceList() const;
  std::vector<KaInt32> edgeList() const;
  std::vector<double> creases() const;
  KaInt32 subdivisionLevel() const;
  // Refused (invalid input) when a face or edge names a vertex that is not there, a face has fewer
  // than three vertices, the edges are no pairs, or the creases are neither none nor one an edge.
  KaResult setMesh(const std::vector<KaGePoint3d>& vertices, const std::vector<KaInt32>& faceList,
                   const std::vector<KaInt32>& edgeList, const std::vector<double>& creases, KaInt32 level);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Vertex, edge or face k (from 1) as a point, a line, a 3D face or a closed 3D polyline.
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  // Its edges (and faces when the drawing hides or shades), each under the marker of its part.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
};

using KaDbSubDMeshPtr = KaSmartPtr<KaDbSubDMesh>;

#endif
