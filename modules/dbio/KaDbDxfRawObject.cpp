#include "KaDbDxfRawObject.h"
#include "KaRxMembers.h"

KaRxClass* KaDbDxfRawObject::g_pDesc = nullptr;

KaRxClass* KaDbDxfRawObject::desc()
{
  return g_pDesc;
}

KaRxClass* KaDbDxfRawObject::isA() const
{
  return g_pDesc;
}

KaRxObject* KaDbDxfRawObject::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDxfRawObject, KaDbObject>(this, pClass);
}

void KaDbDxfRawObject::rxInit()
{
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaDbDxfRawObject"));
  // Never filed through the class list: the object writes its own groups.
  g_pDesc = newKaRxClass(L"KaDbDxfRawObject", KaDbObject::desc(), &pseudoConstructor);
}

void KaDbDxfRawObject::rxUninit()
{
  if (!g_pDesc)
    return;
  deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}

KaRxObjectPtr KaDbDxfRawObject::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDxfRawObject), kKaRxObjAttach);
}

KaDbDxfRawObject::KaDbDxfRawObject() = default;
KaDbDxfRawObject::~KaDbDxfRawObject() = default;
