#include "KaDbDxfRawObject.h"
#include "KaRxMembers.h"

#include <cstring>
#include <new>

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

KaSmartPtr<KaDbDxfRawObject> KaDbDxfRawObject::create(const KaDxfGroupList::Builder& groups, Section section,
                                                      KaUInt32 ordinal, bool r12Form, bool hasHandle)
{
  const std::string_view bytes = groups.bytes();
  // The groups follow the object in its block; the class's operator delete frees the block whole.
  void* pBlock = KaRxObject::operator new(sizeof(KaDbDxfRawObject) + bytes.size());
  KaDbDxfRawObject* p = nullptr;
  try
  {
    p = ::new (pBlock) KaDbDxfRawObject;
  }
  catch (...)
  {
    KaRxObject::operator delete(pBlock);
    throw;
  }
  char* pData = static_cast<char*>(pBlock) + sizeof(KaDbDxfRawObject);
  if (!bytes.empty())
    std::memcpy(pData, bytes.data(), bytes.size());
  p->m_groups = KaDxfGroupList::view(pData, bytes.size(), groups.count());
  p->m_section = section;
  p->m_ordinal = ordinal;
  p->m_r12Form = r12Form;
  p->m_hasHandle = hasHandle;
  return KaSmartPtr<KaDbDxfRawObject>(p, kKaRxObjAttach);
}
KaDbDxfRawObject::~KaDbDxfRawObject() = default;
