#ifndef KA_DB_SOLID_IMPL_H
#define KA_DB_SOLID_IMPL_H

#include "KaDbSolidLikeImpl.h"

class KaDbSolid;

// The record of a solid, filed as KaDbClassDescription<KaDbSolid> says (KaDbSolid.cpp).
class KaDbSolidImpl : public KaDbSolidLikeImpl
{
public:
  static KaDbSolidImpl* getImpl(const KaDbSolid* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditCorners(pAudit, L"SOLID"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
