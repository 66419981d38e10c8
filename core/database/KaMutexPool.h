#ifndef KA_MUTEX_POOL_H
#define KA_MUTEX_POOL_H

#include "KaMutex.h"
#include "KaRootExport.h"

#include <memory>
#include <vector>

// Per-object mutexes of a database read by several threads, keyed by address. An entry lives only
// while opens of its object are in flight; a bucket's inline entry keeps its mutex for the next key.
class KA_EXPORT KaMutexPool
{
public:
  struct SData
  {
    KaMutex* pMutex = nullptr;
    int useCount = 0;
  };

  KaMutexPool() = default;
  ~KaMutexPool();
  KaMutexPool(const KaMutexPool&) = delete;
  KaMutexPool& operator=(const KaMutexPool&) = delete;

  // Sets the number of buckets (97 when a database enters a multi-threaded mode).
  void initialize(unsigned nBuckets);
  // Empties every bucket.
  void clear();
  unsigned bucketCount() const { return static_cast<unsigned>(m_buckets.size()); }

  // The mutex of a key, made on first use; counts one use. Null for a null key or an uninitialised pool.
  KaMutex* get(const void* pKey);
  // Counts one use off; the entry goes at zero.
  void release(const void* pKey);
  int useCount(const void* pKey);

private:
  struct Entry
  {
    const void* pKey = nullptr;
    SData data;
    Entry* pNext = nullptr;
  };
  struct Bucket
  {
    KaMutex mutex;
    Entry inlineEntry;
    bool inlineUsed = false;
    ~Bucket();
  };

  Bucket* bucketOf(const void* pKey) const;
  static Entry* find(Bucket& b, const void* pKey);

  std::vector<std::unique_ptr<Bucket>> m_buckets;
};

#endif
