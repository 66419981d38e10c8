#ifndef KA_DB_3D_POLYLINE_VERTEX_H
#define KA_DB_3D_POLYLINE_VERTEX_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"

// A vertex of a 3D polyline (VERTEX, flags 32). Its owner is its polyline.
class KaDb3dPolylineVertex : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDb3dPolylineVertex);

  KaDb3dPolylineVertex();
  explicit KaDb3dPolylineVertex(const KaGePoint3d& position);

  // World coordinates.
  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  // The flags of group 70 (32 marks the kind; 8 a spline-fit vertex, 16 a spline control point).
  KaInt16 flags() const;
  void setFlags(KaInt16 flags);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDb3dPolylineVertexPtr = KaSmartPtr<KaDb3dPolylineVertex>;

#endif
