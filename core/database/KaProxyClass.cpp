/*
 * Fills class records and turns them into objects. Names, flags and versions live in the base
 * class, which takes them as one set, so each one-field setter reads the others back and writes
 * all of them again. create() looks the record's name up among the registered classes and
 * otherwise makes a proxy that is told of this record. The entity mark, kept here, picks the proxy
 * class and the base that isDerivedFrom answers for.
 */
#include "KaProxyClass.h"
#include "KaDbObject.h"
#include "KaProxyStuff.h"
#include "KaRxInit.h"
#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaProxyClass, KaRxClass,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaProxyClass), kKaRxObjAttach););

namespace
{
KaRxClass* registeredClass(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? static_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()) : nullptr;
}
} // namespace

KaProxyClass::KaProxyClass()
    : KaRxClass(KaString(), KaRxObject::desc(), nullptr, 0, 0, 0, KaString(), KaString(), nullptr, 0, nullptr)
{
  setDerivationOwn();
}

void KaProxyClass::set(const KaString& name, const KaString& dxfName, const KaString& appName, int proxyFlags,
                       int dwgVer, int maintVer, int itemClassId)
{
  // The masks keep the low 16 bits of each version: 0x1001F is stored as 0x1F, and -1 as 65535.
  setDescription(name, dxfName, appName, proxyFlags, dwgVer & 0xffff, maintVer & 0xffff, customFlags());
  setItemClassId(static_cast<KaUInt16>(itemClassId));
}

void KaProxyClass::setName(const KaString& name)
{
  int maint = 0;
  const int ver = getClassVersion(&maint);
  setDescription(name, dxfName(), appName(), proxyFlags(), ver, maint, customFlags());
}

void KaProxyClass::setDxfName(const KaString& dxf)
{
  int maint = 0;
  const int ver = getClassVersion(&maint);
  setDescription(name(), dxf, appName(), proxyFlags(), ver, maint, customFlags());
}

void KaProxyClass::setAppName(const KaString& app)
{
  int maint = 0;
  const int ver = getClassVersion(&maint);
  setDescription(name(), dxfName(), app, proxyFlags(), ver, maint, customFlags());
}

void KaProxyClass::setProxyFlags(int flags)
{
  int maint = 0;
  const int ver = getClassVersion(&maint);
  setDescription(name(), dxfName(), appName(), flags, ver, maint, customFlags());
}

void KaProxyClass::setClassVersion(int dwgVer, int maintVer)
{
  setDescription(name(), dxfName(), appName(), proxyFlags(), static_cast<KaUInt16>(dwgVer),
                 static_cast<KaUInt16>(maintVer), customFlags());
}

void KaProxyClass::setEraseAllowed(bool allowed)
{
  // The upper half of the flags is dropped on the way: 0x10401 with erasing refused becomes 0x400.
  const int low = proxyFlags() & 0xffff;
  setProxyFlags(allowed ? (low | 0x1) : (low & ~0x1));
}

void KaProxyClass::copyFrom(const KaRxObject* pSource)
{
  // A null source fails the cast as well and ends in the same error.
  const KaRxClass* pClass = dynamic_cast<const KaRxClass*>(pSource);
  if (!pClass)
    throw KaError(eObjectHasWrongType);
  int maint = 0;
  const int ver = pClass->getClassVersion(&maint);
  setDescription(pClass->name(), pClass->dxfName(), pClass->appName(), pClass->proxyFlags(), ver & 0xffff,
                 maint & 0xffff, pClass->customFlags());
  // Only the entity mark is taken over besides the description; the object count and the
  // was-a-proxy mark keep their values.
  m_isAnEntity = itemClassIdOf(pClass) == 498;
}

bool KaProxyClass::isDerivedFrom(const KaRxClass* pClass) const
{
  // The live base class is asked, so the record's answer covers that base and its ancestors, but
  // not the class the record names.
  const KaRxClass* pBase = KaViVezaClassTable::desc(m_isAnEntity ? L"KaDbEntity" : L"KaDbObject");
  return pClass && pBase && pBase->isDerivedFrom(pClass);
}

KaRxObjectPtr KaProxyClass::create() const
{
  // Without the test against this, a record registered under its own name would call itself
  // without end.
  if (KaRxClass* pLive = registeredClass(name().c_str()); pLive && pLive != this)
  {
    KaRxObjectPtr pObject = pLive->create();
    if (!pObject.isNull())
      return pObject;
  }
  // A proxy keeps the data of an object whose class the process lacks, and is told which class that is.
  const wchar_t* proxyName = m_isAnEntity ? L"AcDbProxyEntity" : L"AcDbProxyObject";
  KaRxClass* pProxyClass = registeredClass(proxyName);
  if (!pProxyClass)
    throw KaError(eNotImplementedYet, KaString(proxyName) + L" waits for the module of the proxy classes, not loaded");
  KaRxObjectPtr pObject = pProxyClass->create();
  KaProxyStuff* pData = KaProxyStuff::of(KaDbObject::cast(pObject.get()).get());
  if (!pData)
    throw KaError(eNotThatKindOfClass, KaString(proxyName) + L" made an object without proxy data");
  pData->setOriginalClass(this);
  return pObject;
}

int KaProxyClass::itemClassIdOf(const KaRxClass* pClass)
{
  if (const KaProxyClass* pProxy = dynamic_cast<const KaProxyClass*>(pClass))
    return pProxy->getItemClassId();
  KaRxClass* pEntity = KaViVezaClassTable::desc(L"KaDbEntity");
  // A null class, or a process without the entity class, gives 499.
  return pClass && pEntity && pClass->isDerivedFrom(pEntity) ? 498 : 499;
}
