#ifndef KA_DB_RAY_IMPL_H
#define KA_DB_RAY_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"

class KaDbRay;

// The record of a ray, filed as KaDbClassDescription<KaDbRay> says (KaDbRay.cpp).
class KaDbRayImpl : public KaDbEntityImpl
{
public:
  static KaDbRayImpl* getImpl(const KaDbRay* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }

  KaGePoint3d m_basePoint;
  // The unit direction, kept as files keep it (a point's three numbers).
  KaGePoint3d m_direction{1.0, 0.0, 0.0};
  KaDbDxfReadState m_read;
};

#endif
