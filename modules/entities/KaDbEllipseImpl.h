#ifndef KA_DB_ELLIPSE_IMPL_H
#define KA_DB_ELLIPSE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbEllipse;

// The record of an ellipse, filed as KaDbClassDescription<KaDbEllipse> says (KaDbEllipse.cpp).
class KaDbEllipseImpl : public KaDbEntityImpl
{
public:
  static KaDbEllipseImpl* getImpl(const KaDbEllipse* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  // The R12 form gives the extended data to its POLYLINE itself, before the vertices.
  bool hasXData(int version, int filerType) const override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  KaGeVector3d major() const { return m_majorAxis.asVector(); }

  KaGePoint3d m_center;
  // Kept as files keep it (a point's three numbers).
  KaGePoint3d m_majorAxis{1.0, 0.0, 0.0};
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  double m_ratio = 1.0;
  double m_startParam = 0.0;
  double m_endParam = 0.0;
  // Set by the save conversion to R12: written as a polyline.
  bool m_r12Polyline = false;
};

#endif
