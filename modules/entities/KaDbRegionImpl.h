#ifndef KA_DB_REGION_IMPL_H
#define KA_DB_REGION_IMPL_H

#include "KaDbModelerGeometryImpl.h"

class KaDbRegion;

// The record of a REGION, filed as KaDbClassDescription<KaDbRegion> says (KaDbRegion.cpp).
class KaDbRegionImpl : public KaDbModelerGeometryImpl
{
public:
  static KaDbRegionImpl* getImpl(const KaDbRegion* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditModeler(pAudit, L"REGION"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
