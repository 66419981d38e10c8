/*
 * Fills a class record either from separate values or from another class object, and works out its
 * item class id. copyFrom() relies on itemClassIdOf() for that id.
 */
#include "KaProxyClass.h"
#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaProxyClass, KaRxClass,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaProxyClass), kKaRxObjAttach););

KaProxyClass::KaProxyClass()
    : KaRxClass(KaString(), nullptr, nullptr, 0, 0, 0, KaString(), KaString(), nullptr, 0, nullptr)
{
}

// Custom flags are set to 0 here, while copyFrom() carries them over.
void KaProxyClass::set(const KaString& name, const KaString& dxfName, const KaString& appName, int proxyFlags,
                       int dwgVer, int maintVer, int itemClassId)
{
  setDescription(name, dxfName, appName, proxyFlags, dwgVer, maintVer, 0);
  m_itemClassId = itemClassId;
}

void KaProxyClass::copyFrom(const KaRxObject* pSource)
{
  // A null source also ends in eWrongObjectType, since the cast of null gives null.
  const KaRxClass* pClass = dynamic_cast<const KaRxClass*>(pSource);
  if (!pClass)
    throw KaError(eWrongObjectType);
  int maint = 0;
  const int ver = pClass->getClassVersion(&maint);
  setDescription(pClass->name(), pClass->dxfName(), pClass->appName(), pClass->proxyFlags(), ver, maint,
                 pClass->customFlags());
  m_itemClassId = itemClassIdOf(pClass);
}

// A proxy answers with its stored id. Otherwise, a null class or an unregistered KaDbEntity gives
// 499.
int KaProxyClass::itemClassIdOf(const KaRxClass* pClass)
{
  if (const KaProxyClass* pProxy = dynamic_cast<const KaProxyClass*>(pClass))
    return pProxy->m_itemClassId;
  KaRxClass* pEntity = KaViVezaClassTable::desc(L"KaDbEntity");
  return pClass && pEntity && pClass->isDerivedFrom(pEntity) ? 498 : 499;
}
