#ifndef KA_DB_OBJECT_ID_QUEUE_H
#define KA_DB_OBJECT_ID_QUEUE_H

#include "KaDbStub.h"

#include <cstdint>

// A circular doubly linked list of ids threaded through the stubs themselves: each queued stub keeps
// its record (TData, with the links m_prev and m_next) under the auxiliary key Key. The head stub is a
// sentinel whose record links the tail and the first element; an empty queue links the head to itself.
template <class TData, KaUInt32 Key>
class KaDbObjectIdQueue
{
public:
  explicit KaDbObjectIdQueue(KaDbStub* pHead) : m_pHead(pHead)
  {
    TData* pData = new TData();
    pData->m_prev = pHead;
    pData->m_next = pHead;
    pHead->setData(Key, reinterpret_cast<std::uintptr_t>(pData));
  }
  // Frees every record, the head's included, taking each off its stub.
  ~KaDbObjectIdQueue()
  {
    KaDbStub* pStub = next(m_pHead);
    while (pStub && pStub != m_pHead)
    {
      KaDbStub* pNext = next(pStub);
      delete take(pStub);
      pStub = pNext;
    }
    delete take(m_pHead);
  }
  KaDbObjectIdQueue(const KaDbObjectIdQueue&) = delete;
  KaDbObjectIdQueue& operator=(const KaDbObjectIdQueue&) = delete;

  KaDbStub* head() const { return m_pHead; }
  static TData* dataOf(KaDbStub* pStub)
  {
    return pStub ? reinterpret_cast<TData*>(pStub->getData(Key)) : nullptr;
  }
  bool contains(KaDbStub* pStub) const { return pStub && pStub != m_pHead && dataOf(pStub) != nullptr; }
  bool isEmpty() const { return next(m_pHead) == m_pHead; }
  KaDbStub* first() const { return next(m_pHead); }
  static KaDbStub* next(KaDbStub* pStub)
  {
    TData* pData = dataOf(pStub);
    return pData ? static_cast<KaDbStub*>(pData->m_next) : nullptr;
  }
  KaUInt32 size() const
  {
    KaUInt32 n = 0;
    for (KaDbStub* p = first(); p && p != m_pHead; p = next(p))
      ++n;
    return n;
  }

  // Puts the stub at the tail, moving it there when it is queued already; its record.
  TData& enqueue(KaDbStub* pStub)
  {
    TData* pData = dataOf(pStub);
    if (pData)
      unlink(pData);
    else
    {
      pData = new TData();
      try
      {
        pStub->setData(Key, reinterpret_cast<std::uintptr_t>(pData));
      }
      catch (...)
      {
        delete pData;
        throw;
      }
    }
    TData* pHeadData = dataOf(m_pHead);
    KaDbStub* pTail = pHeadData->m_prev;
    pData->m_next = m_pHead;
    pData->m_prev = pTail;
    dataOf(pTail)->m_next = pStub;
    pHeadData->m_prev = pStub;
    return *pData;
  }

  // Unlinks the stub and frees its record; nothing when it is not queued.
  void remove(KaDbStub* pStub)
  {
    if (!contains(pStub))
      return;
    TData* pData = take(pStub);
    delete pData;
  }

private:
  void unlink(TData* pData)
  {
    KaDbStub* pPrev = pData->m_prev;
    KaDbStub* pNext = pData->m_next;
    if (pPrev)
      dataOf(pPrev)->m_next = pNext;
    if (pNext)
      dataOf(pNext)->m_prev = pPrev;
    pData->m_prev = nullptr;
    pData->m_next = nullptr;
  }
  TData* take(KaDbStub* pStub)
  {
    TData* pData = reinterpret_cast<TData*>(pStub->getData(Key, true));
    if (pData && pStub != m_pHead)
      unlink(pData);
    return pData;
  }

  KaDbStub* m_pHead;
};

#endif
