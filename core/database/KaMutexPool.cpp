/*
 * Hands out one counted mutex per key from a table of buckets, each with an inline entry and a
 * chain for further keys. Each get that returns a mutex needs one release; both work under the
 * bucket's own mutex. That lock covers the bookkeeping only, and the caller locks the returned
 * mutex itself.
 */
#include "KaMutexPool.h"
#include "KaMutexAutoLock.h"

#include <cstdint>

KaMutexPool::Bucket::~Bucket()
{
  Entry* p = inlineEntry.pNext;
  while (p)
  {
    Entry* pNext = p->pNext;
    delete p->data.pMutex;
    delete p;
    p = pNext;
  }
  delete inlineEntry.data.pMutex;
}

KaMutexPool::~KaMutexPool() = default;

void KaMutexPool::initialize(unsigned nBuckets)
{
  if (nBuckets < m_buckets.size())
    m_buckets.resize(nBuckets);
  // A key's bucket depends on the bucket count, so the count must not change while keys are in
  // use.
  while (m_buckets.size() < nBuckets)
    m_buckets.push_back(std::make_unique<Bucket>());
}

void KaMutexPool::clear()
{
  for (auto& pBucket : m_buckets)
    pBucket = std::make_unique<Bucket>();
}

KaMutexPool::Bucket* KaMutexPool::bucketOf(const void* pKey) const
{
  if (m_buckets.empty())
    return nullptr;
  // The low four bits are dropped, since aligned addresses hardly differ there: 0x1240 gives 292,
  // which falls in bucket 1 of 97.
  const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pKey));
  return m_buckets[(low >> 4) % m_buckets.size()].get();
}

KaMutexPool::Entry* KaMutexPool::find(Bucket& b, const void* pKey)
{
  if (b.inlineUsed && b.inlineEntry.pKey == pKey)
    return &b.inlineEntry;
  for (Entry* p = b.inlineEntry.pNext; p; p = p->pNext)
    if (p->pKey == pKey)
      return p;
  return nullptr;
}

KaMutex* KaMutexPool::get(const void* pKey)
{
  if (!pKey)
    return nullptr;
  Bucket* pBucket = bucketOf(pKey);
  if (!pBucket)
    return nullptr;
  KaMutexAutoLock lock(pBucket->mutex);
  Entry* pEntry = find(*pBucket, pKey);
  if (!pEntry)
  {
    if (!pBucket->inlineUsed)
    {
      pEntry = &pBucket->inlineEntry;
      pBucket->inlineUsed = true;
    }
    else
    {
      pEntry = new Entry;
      pEntry->pNext = pBucket->inlineEntry.pNext;
      pBucket->inlineEntry.pNext = pEntry;
    }
    pEntry->pKey = pKey;
    pEntry->data.useCount = 0;
  }
  // A reused inline entry may still have its mutex from an earlier key.
  if (!pEntry->data.pMutex)
    pEntry->data.pMutex = new KaMutex;
  // Counting under the bucket lock keeps the entry from being deleted before the caller locks its
  // mutex.
  ++pEntry->data.useCount;
  return pEntry->data.pMutex;
}

void KaMutexPool::release(const void* pKey)
{
  Bucket* pBucket = pKey ? bucketOf(pKey) : nullptr;
  if (!pBucket)
    return;
  KaMutexAutoLock lock(pBucket->mutex);
  Entry* pEntry = find(*pBucket, pKey);
  if (!pEntry || --pEntry->data.useCount > 0)
    return;
  if (pEntry == &pBucket->inlineEntry)
  {
    // The inline entry is also the head of the chain, so it is only marked free and its pNext
    // stays.
    pBucket->inlineUsed = false;
    pEntry->pKey = nullptr;
    return;
  }
  // Walking the links rather than the entries lets the first chained entry be unhooked like any
  // other.
  Entry** ppLink = &pBucket->inlineEntry.pNext;
  while (*ppLink != pEntry)
    ppLink = &(*ppLink)->pNext;
  *ppLink = pEntry->pNext;
  delete pEntry->data.pMutex;
  delete pEntry;
}

int KaMutexPool::useCount(const void* pKey)
{
  Bucket* pBucket = pKey ? bucketOf(pKey) : nullptr;
  if (!pBucket)
    return 0;
  KaMutexAutoLock lock(pBucket->mutex);
  Entry* pEntry = find(*pBucket, pKey);
  return pEntry ? pEntry->data.useCount : 0;
}
