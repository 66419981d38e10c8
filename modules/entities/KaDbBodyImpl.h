#ifndef KA_DB_BODY_IMPL_H
#define KA_DB_BODY_IMPL_H

#include "KaDbModelerGeometryImpl.h"

class KaDbBody;

// The record of a BODY, filed as KaDbClassDescription<KaDbBody> says (KaDbBody.cpp).
class KaDbBodyImpl : public KaDbModelerGeometryImpl
{
public:
  static KaDbBodyImpl* getImpl(const KaDbBody* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditModeler(pAudit, L"BODY"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
