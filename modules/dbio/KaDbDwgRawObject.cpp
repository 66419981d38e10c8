#include "KaDbDwgRawObject.h"
#include "KaRxMembers.h"

KaRxClass* KaDbDwgRawObject::g_pDesc = nullptr;

KaRxClass* KaDbDwgRawObject::desc()
{
  return g_pDesc;
}

KaRxClass* KaDbDwgRawObject::isA() const
{
  return g_pDesc;
}

KaRxObject* KaDbDwgRawObject::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDwgRawObject, KaDbObject>(this, pClass);
}

void KaDbDwgRawObject::rxInit()
{
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaDbDwgRawObject"));
  // Never filed through the class list: the object writes its own data.
  g_pDesc = newKaRxClass(L"KaDbDwgRawObject", KaDbObject::desc(), &pseudoConstructor);
}

void KaDbDwgRawObject::rxUninit()
{
  if (!g_pDesc)
    return;
  deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}

KaRxObjectPtr KaDbDwgRawObject::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDwgRawObject), kKaRxObjAttach);
}

KaDbDwgRawObject::KaDbDwgRawObject() = default;
KaDbDwgRawObject::~KaDbDwgRawObject() = default;

KaSmartPtr<KaDbDwgRawObject> KaDbDwgRawObject::create(KaDb::DwgVersion version, int type, std::string dxfName,
                                                      KaString className, bool entity, KaBitBinaryData bits,
                                                      KaUInt64 handleStart)
{
  KaSmartPtr<KaDbDwgRawObject> p(new KaDbDwgRawObject, kKaRxObjAttach);
  p->m_version = version;
  p->m_type = type;
  p->m_dxfName = std::move(dxfName);
  p->m_className = std::move(className);
  p->m_entity = entity;
  p->m_bits = std::move(bits);
  p->m_handleStart = handleStart;
  return p;
}
