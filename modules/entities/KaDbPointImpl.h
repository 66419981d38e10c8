/*
 * Holds the fields that KaDbPoint's accessors, filing steps and drawing share.
 */
#ifndef KA_DB_POINT_IMPL_H
#define KA_DB_POINT_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbPoint;

// The record of a point, filed as KaDbClassDescription<KaDbPoint> says (KaDbPoint.cpp).
class KaDbPointImpl : public KaDbEntityImpl
{
public:
  static KaDbPointImpl* getImpl(const KaDbPoint* pPoint);

  // Overrides the base pair, so code that knows only the entity record still reaches m_thickness.
  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaGePoint3d m_position;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  // In radians, as subTransformBy passes it straight to std::cos and std::sin.
  double m_ecsRotation = 0.0;
};

#endif
