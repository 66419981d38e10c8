#ifndef KA_DB_POLYGON_MESH_H
#define KA_DB_POLYGON_MESH_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaDbObjectIterator.h"

class KaDbPolygonMeshVertex;

// A polygon mesh (POLYLINE, flags 16): M by N vertices (KaDbPolygonMeshVertex, world points, row by
// row) it owns, closed by a SEQEND; closed in M (flag 1) or N (flag 32); a smoothed surface's type
// (group 75: 5 quadratic, 6 cubic, 8 Bezier) and densities (73, 74) kept as read.
class KaDbPolygonMesh : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbPolygonMesh);

  KaDbPolygonMesh();

  KaInt16 mSize() const;
  KaInt16 nSize() const;
  // Invalid input below 2.
  KaResult setMSize(KaInt16 size);
  KaResult setNSize(KaInt16 size);
  bool isMClosed() const;
  bool isNClosed() const;
  void setMClosed(bool closed);
  void setNClosed(bool closed);
  KaInt16 mSurfaceDensity() const;
  KaInt16 nSurfaceDensity() const;
  void setMSurfaceDensity(KaInt16 density);
  void setNSurfaceDensity(KaInt16 density);
  // Group 75.
  KaInt16 surfaceType() const;
  void setSurfaceType(KaInt16 type);

  // The vertex's id (null while the mesh is in no database); the first makes the SEQEND.
  KaDbObjectId appendVertex(KaDbPolygonMeshVertex* pVertex);
  KaDbObjectIteratorPtr vertexIterator() const;
  unsigned numVerts() const;
  KaDbObjectId seqEndId() const;

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  // Versions before the kind came have no form for it: null (left out, with its vertices).
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Vertex, edge or face k (from 1) of the control grid as a point, a line or a 3D face.
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  // Its edges (and faces when the drawing hides or shades), each under the marker of its part.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
};

using KaDbPolygonMeshPtr = KaSmartPtr<KaDbPolygonMesh>;

#endif
