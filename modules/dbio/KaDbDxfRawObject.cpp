/*
 * Stores a DXF object's groups as packed bytes and carries them through in-memory copies. The
 * group list is only a view, so the bytes live elsewhere: behind the object in its own block when
 * made by create(), or in a separate Copy once dwgInFields() has filled it. carried() turns such a
 * copy back into a single-block object with its references respelled.
 */
#include "KaDbDxfRawObject.h"
#include "KaDbDwgFiler.h"
#include "KaDxfCarriedGroups.h"
#include "KaRawCopyFiling.h"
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
  // Cleared so that a second call does nothing and rxInit() can register the class again.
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
    // No smart pointer owns the block yet, so a throwing constructor would leak it.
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

struct KaDbDxfRawObject::Copy
{
  std::string bytes;
  KaDxfCarriedGroups::References references;
};

void KaDbDxfRawObject::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  if (!KaRawCopyFiling::carriesData(pFiler))
    return;
  pFiler->wrUInt8(static_cast<KaUInt8>(m_section));
  // The ordinal passes through a signed field bit for bit: 0xFFFFFFFF is written as -1 and read
  // back as 0xFFFFFFFF.
  pFiler->wrInt32(static_cast<KaInt32>(m_ordinal));
  pFiler->wrBool(m_r12Form);
  pFiler->wrBool(m_hasHandle);
  KaDxfCarriedGroups::fileOut(pFiler, m_groups, database(), m_pCopy ? &m_pCopy->references : nullptr);
}

KaResult KaDbDxfRawObject::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  if (const KaResult res = KaDbObject::dwgInFields(pFiler); res != eOk)
    return res;
  // The same test as in dwgOutFields(); the reads below must keep the order of its writes.
  if (!KaRawCopyFiling::carriesData(pFiler))
    return eOk;
  const KaUInt8 section = pFiler->rdUInt8();
  // Sections run from 0 to 3, so a 4 is refused before the cast to the enum.
  if (section > kObjects)
    throw KaError(eInvalidInput, KaString(L"carried groups of an object kept as read"));
  m_section = static_cast<Section>(section);
  m_ordinal = static_cast<KaUInt32>(pFiler->rdInt32());
  m_r12Form = pFiler->rdBool();
  m_hasHandle = pFiler->rdBool();
  KaDxfGroupList::Builder groups;
  auto pCopy = std::make_unique<Copy>();
  KaDxfCarriedGroups::fileIn(pFiler, groups, pCopy->references);
  pCopy->bytes.assign(groups.bytes());
  // The view is taken once the bytes are in their final string. Moving the unique_ptr leaves that
  // string where it is, and an earlier copy's bytes are freed only after the view has left them.
  m_groups = KaDxfGroupList::view(pCopy->bytes.data(), pCopy->bytes.size(), groups.count());
  m_pCopy = std::move(pCopy);
  return eOk;
}

KaSmartPtr<KaDbDxfRawObject> KaDbDxfRawObject::carried() const
{
  assertReadEnabled();
  if (!m_pCopy)
    return KaSmartPtr<KaDbDxfRawObject>();
  const KaDbObjectId owner = ownerId();
  KaDxfGroupList::Builder groups;
  // The owner is handed over only for groups not in R12 form.
  KaDxfCarriedGroups::respell(m_groups, m_pCopy->references, m_r12Form ? nullptr : &owner, groups);
  return create(groups, m_section, m_ordinal, m_r12Form, m_hasHandle);
}
