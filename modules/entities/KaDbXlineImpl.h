#ifndef KA_DB_XLINE_IMPL_H
#define KA_DB_XLINE_IMPL_H

#include "KaDbRayLikeImpl.h"

class KaDbXline;

// The record of an xline, filed as KaDbClassDescription<KaDbXline> says (KaDbXline.cpp).
class KaDbXlineImpl : public KaDbRayLikeImpl
{
public:
  static KaDbXlineImpl* getImpl(const KaDbXline* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditLine(pAudit, L"XLINE"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
