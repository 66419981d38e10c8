#ifndef KA_DB_RAY_IMPL_H
#define KA_DB_RAY_IMPL_H

#include "KaDbRayLikeImpl.h"

class KaDbRay;

// The record of a ray, filed as KaDbClassDescription<KaDbRay> says (KaDbRay.cpp).
class KaDbRayImpl : public KaDbRayLikeImpl
{
public:
  static KaDbRayImpl* getImpl(const KaDbRay* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditLine(pAudit, L"RAY"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
