#ifndef KA_DB_CIRCLE_IMPL_H
#define KA_DB_CIRCLE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGeExtents3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbCircle;

// The record of a circle, filed as KaDbClassDescription<KaDbCircle> says (KaDbCircle.cpp); the record
// of an arc adds its angles (KaDbArcImpl). pEntity is the object, for its open checks.
class KaDbCircleImpl : public KaDbEntityImpl
{
public:
  static KaDbCircleImpl* getImpl(const KaDbCircle* pObject);

  // Thickness and normal are in the entity's plane part.
  static constexpr bool kPlaneApart = true;
  double thickness() const override { return planeThickness(); }
  void setThickness(double thickness) override { setPlaneThickness(thickness); }
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // The checks a circle and an arc share, under the DXF name of the one audited.
  void auditCircle(KaDbAuditInfo* pAudit, const wchar_t* dxfName);

  KaGePoint3d center(const KaDbEntity* pEntity) const;
  void setCenter(KaDbEntity* pEntity, const KaGePoint3d& center);
  KaResult setRadius(KaDbEntity* pEntity, double radius);
  KaResult setNormal(KaDbEntity* pEntity, const KaGeVector3d& normal);
  // From start to end angle; equal angles: the whole circle.
  KaGeExtents3d extents(const KaDbEntity* pEntity, double startAngle, double endAngle) const;

  // In the plane's coordinates.
  KaGePoint3d m_center;
  double m_radius = 0.0;
};

#endif
