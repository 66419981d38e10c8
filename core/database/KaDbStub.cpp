#include "KaDbStub.h"
#include "KaAlloc.h"

#include <new>

namespace
{
constexpr KaUInt32 kFirstKey = kStubAuxIndexData;
constexpr KaUInt32 kAuxKeys = kStubAuxIndexData | kStubAuxRedirection | kStubAuxPager;

KaDbStub* stubOf(std::uintptr_t datum)
{
  return reinterpret_cast<KaDbStub*>(datum);
}
} // namespace

KaDbStub::~KaDbStub()
{
  if (isObjectLocked())
    unlockObject();
  freeAuxList();
}

KaUInt32 KaDbStub::flagsSync() const
{
  return __atomic_load_n(&m_flags, __ATOMIC_SEQ_CST);
}

void KaDbStub::setFlagsSync(KaUInt32 bits, bool on)
{
  if (on)
    __atomic_fetch_or(&m_flags, bits, __ATOMIC_SEQ_CST);
  else
    __atomic_fetch_and(&m_flags, ~bits, __ATOMIC_SEQ_CST);
}

void KaDbStub::lockObject()
{
  if (isObjectLocked() || m_pObject.isNull())
    return;
  m_pObject->addRef();
  setFlags(kStubObjectLocked, true);
}

void KaDbStub::unlockObject()
{
  if (!isObjectLocked())
    return;
  setFlags(kStubObjectLocked, false);
  if (!m_pObject.isNull())
    m_pObject->release();
}

KaDbStub::AuxNode* KaDbStub::nodeOf(KaUInt32 key) const
{
  AuxNode* pNode = reinterpret_cast<AuxNode*>(m_aux);
  for (KaUInt32 bit = kFirstKey; bit < key && pNode; bit <<= 1)
    if (m_flags & bit)
      pNode = pNode->next;
  return pNode;
}

std::uintptr_t KaDbStub::getData(KaUInt32 key, bool remove)
{
  if (!(m_flags & key))
    return 0;
  if (m_flags & kStubSingleAuxData)
  {
    const std::uintptr_t datum = m_aux;
    if (remove)
    {
      m_flags &= ~(key | kStubSingleAuxData);
      m_aux = 0;
    }
    return datum;
  }
  AuxNode* pNode = nodeOf(key);
  if (!pNode)
    return 0;
  const std::uintptr_t datum = pNode->datum;
  if (remove)
  {
    if (listHead() == pNode)
      setListHead(pNode->next);
    else
    {
      AuxNode* pPrev = listHead();
      while (pPrev->next != pNode)
        pPrev = pPrev->next;
      pPrev->next = pNode->next;
    }
    karxFree(pNode);
    m_flags &= ~key;
    AuxNode* pHead = listHead();
    if (pHead && !pHead->next)
    {
      m_aux = pHead->datum;
      karxFree(pHead);
      m_flags |= kStubSingleAuxData;
    }
  }
  return datum;
}

void KaDbStub::setData(KaUInt32 key, std::uintptr_t datum)
{
  if (m_flags & key)
  {
    if (m_flags & kStubSingleAuxData)
      m_aux = datum;
    else if (AuxNode* pNode = nodeOf(key))
      pNode->datum = datum;
    return;
  }
  if (!(m_flags & kAuxKeys))
  {
    m_aux = datum;
    m_flags |= key | kStubSingleAuxData;
    return;
  }
  auto newNode = [](std::uintptr_t d, AuxNode* next) {
    void* p = karxAlloc(sizeof(AuxNode));
    if (!p)
      throw std::bad_alloc();
    return new (p) AuxNode{d, next};
  };
  if (m_flags & kStubSingleAuxData)
  {
    m_aux = reinterpret_cast<std::uintptr_t>(newNode(m_aux, nullptr));
    m_flags &= ~kStubSingleAuxData;
  }
  // After the last node whose key is below the new one; at the head when there is none.
  AuxNode* pPrev = nullptr;
  AuxNode* pNode = listHead();
  for (KaUInt32 bit = kFirstKey; bit < key; bit <<= 1)
  {
    if (m_flags & bit)
    {
      pPrev = pNode;
      pNode = pNode->next;
    }
  }
  AuxNode* pNew = newNode(datum, pNode);
  if (pPrev)
    pPrev->next = pNew;
  else
    setListHead(pNew);
  m_flags |= key;
}

void KaDbStub::freeAuxList()
{
  if (!(m_flags & kStubSingleAuxData))
  {
    AuxNode* pNode = listHead();
    while (pNode)
    {
      AuxNode* pNext = pNode->next;
      karxFree(pNode);
      pNode = pNext;
    }
  }
  m_aux = 0;
  m_flags &= ~(kAuxKeys | kStubSingleAuxData);
}

KaDbStub* KaDbStub::redirectionTarget() const
{
  if (!(m_flags & kStubAuxRedirection))
    return nullptr;
  return stubOf(const_cast<KaDbStub*>(this)->getData(kStubAuxRedirection));
}
