/*
 * Holds the proxy's data beside the entity base's graphics and routes DXF groups and audits to it.
 */
#ifndef KA_DB_PROXYENTITY_IMPL_H
#define KA_DB_PROXYENTITY_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"
#include "KaDbProxyData.h"

class KaDbProxyEntity;

// The record of an entity proxy, filed as KaDbClassDescription<KaDbProxyEntity> says (KaDbProxyEntity.cpp).
class KaDbProxyEntityImpl : public KaDbEntityImpl
{
public:
  static KaDbProxyEntityImpl* getImpl(const KaDbProxyEntity* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // Passes the base's graphics along with each group, as a place for the 310 bytes.
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbProxyData m_proxy;
};

#endif
