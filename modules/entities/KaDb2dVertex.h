#ifndef KA_DB_2D_VERTEX_H
#define KA_DB_2D_VERTEX_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"

// A vertex of a 2D polyline (VERTEX): its location in the polyline's plane (z the elevation), widths
// at its start and end, the bulge of the segment after it, a curve-fit tangent, an identifier (2010
// on), and its kind in the flags of group 70 (1 a vertex curve fitting added, 2 the tangent is used,
// 8 a spline-fit vertex, 16 a spline control point). Its owner is its polyline, which moves it.
class KaDb2dVertex : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDb2dVertex);

  KaDb2dVertex();
  explicit KaDb2dVertex(const KaGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                        double endWidth = 0.0);

  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  double startWidth() const;
  double endWidth() const;
  // Invalid input for a negative width.
  KaResult setStartWidth(double width);
  KaResult setEndWidth(double width);
  double bulge() const;
  void setBulge(double bulge);
  bool isTangentUsed() const;
  // Radians; setting it marks it used.
  double tangent() const;
  void setTangent(double tangent);
  void useTangent(bool on);
  KaInt16 flags() const;
  void setFlags(KaInt16 flags);
  KaInt32 vertexIdentifier() const;
  void setVertexIdentifier(KaInt32 id);

  // Moved with its polyline (it lies in the polyline's plane): not applicable alone.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDb2dVertexPtr = KaSmartPtr<KaDb2dVertex>;

#endif
