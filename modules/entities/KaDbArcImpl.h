#ifndef KA_DB_ARC_IMPL_H
#define KA_DB_ARC_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbArc;

// The record of an arc, filed as KaDbClassDescription<KaDbArc> says (KaDbArc.cpp).
class KaDbArcImpl : public KaDbEntityImpl
{
public:
  static KaDbArcImpl* getImpl(const KaDbArc* pObject);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  // In the plane's coordinates.
  KaGePoint3d m_center;
  double m_radius = 0.0;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
  KaDbDxfReadState m_read;
};

#endif
