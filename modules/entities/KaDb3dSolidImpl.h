#ifndef KA_DB_3DSOLID_IMPL_H
#define KA_DB_3DSOLID_IMPL_H

#include "KaDbModelerGeometryImpl.h"

class KaDb3dSolid;

// The record of a 3DSOLID, filed as KaDbClassDescription<KaDb3dSolid> says (KaDb3dSolid.cpp).
class KaDb3dSolidImpl : public KaDbModelerGeometryImpl
{
public:
  static KaDb3dSolidImpl* getImpl(const KaDb3dSolid* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditModeler(pAudit, L"3DSOLID"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
