#ifndef KA_DB_POLY_FACE_MESH_H
#define KA_DB_POLY_FACE_MESH_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaDbObjectIterator.h"

// A polyface mesh (POLYLINE, flags 64): its vertices (KaDbPolyFaceMeshVertex, world points) and then
// its faces (KaDbFaceRecord, naming vertices by number), entities it owns, closed by a SEQEND. Groups
// 71 and 72 count the vertices and faces.
class KaDbPolyFaceMesh : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbPolyFaceMesh);

  KaDbPolyFaceMesh();

  // The counts the mesh gives (the audit sets them to those of its list).
  KaInt16 numVertices() const;
  KaInt16 numFaces() const;

  // A KaDbPolyFaceMeshVertex or a KaDbFaceRecord (5 for another kind); the counts follow. The id is
  // null while the mesh is in no database; the first makes the SEQEND.
  KaDbObjectId appendVertex(KaDbEntity* pVertexOrFace);
  KaDbObjectIteratorPtr vertexIterator() const;
  KaDbObjectId seqEndId() const;

  // Moves the vertices (opened for write).
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  // Versions before the kind came have no form for it: null (left out, with its vertices).
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // A 3DFACE a face record, with the record's properties and edge visibility (5 for a face that names a
  // vertex the mesh lacks: nothing is given).
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
  // Vertex, edge (a face side) or face k (from 1) as a point, a line or a 3D face.
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  // Its edges (and faces when the drawing hides or shades), each under the marker of its part.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
};

using KaDbPolyFaceMeshPtr = KaSmartPtr<KaDbPolyFaceMesh>;

#endif
