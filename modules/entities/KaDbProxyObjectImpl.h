/*
 * Adds one KaDbProxyData member, m_proxy, to the base object record and declares the audit and DXF
 * group readers beside it; getImpl leads from a KaDbProxyObject to this record.
 */
#ifndef KA_DB_PROXYOBJECT_IMPL_H
#define KA_DB_PROXYOBJECT_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbProxyData.h"

class KaDbProxyObject;

// The record of an object proxy, filed as KaDbClassDescription<KaDbProxyObject> says (KaDbProxyObject.cpp).
class KaDbProxyObjectImpl : public KaDbObjectImpl
{
public:
  static KaDbProxyObjectImpl* getImpl(const KaDbProxyObject* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbProxyData m_proxy;
};

#endif
