#ifndef KA_DB_POLY_FACE_MESH_VERTEX_H
#define KA_DB_POLY_FACE_MESH_VERTEX_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"

// A vertex of a polyface mesh (VERTEX, flags 192), numbered from 1 in order by the face records. Its owner is its polyline.
class KaDbPolyFaceMeshVertex : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbPolyFaceMeshVertex);

  KaDbPolyFaceMeshVertex();
  explicit KaDbPolyFaceMeshVertex(const KaGePoint3d& position);

  // World coordinates.
  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  // The flags of group 70 (192 marks the kind; 8 a spline-fit vertex, 16 a spline control point).
  KaInt16 flags() const;
  void setFlags(KaInt16 flags);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDbPolyFaceMeshVertexPtr = KaSmartPtr<KaDbPolyFaceMeshVertex>;

#endif
