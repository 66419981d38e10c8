#ifndef KA_DB_TRACE_IMPL_H
#define KA_DB_TRACE_IMPL_H

#include "KaDbSolidLikeImpl.h"

class KaDbTrace;

// The record of a trace, filed as KaDbClassDescription<KaDbTrace> says (KaDbTrace.cpp).
class KaDbTraceImpl : public KaDbSolidLikeImpl
{
public:
  static KaDbTraceImpl* getImpl(const KaDbTrace* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditCorners(pAudit, L"TRACE"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
