#include "KaAlloc.h"
#include "KaAllocPool.h"

#include <cstdlib>
#include <cstring>

namespace
{
#if defined(KA_ALLOC_SANITIZED)
// The sanitizers see each block on its own: use after free stays visible.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
} // namespace

extern "C" {

void* karxAlloc(size_t nBytes)
{
  // 1..kLargest in one comparison (0 wraps round); the pool's call ends the allocation.
  if (kPooled && nBytes - 1 < KaAllocPool::kLargest)
    return KaAllocPool::allocate(nBytes);
  return nBytes ? std::malloc(nBytes) : nullptr;
}

void* karxRealloc(void* pBlock, size_t newBytes, size_t /*oldBytes*/)
{
  if (newBytes == 0)
  {
    karxFree(pBlock);
    return nullptr;
  }
  if (!kPooled || !KaAllocPool::owns(pBlock))
    return std::realloc(pBlock, newBytes);
  const size_t size = KaAllocPool::sizeOf(pBlock);
  if (newBytes <= size)
    return pBlock;
  void* pNew = karxAlloc(newBytes);
  if (!pNew)
    return nullptr; // the old block stays, as realloc leaves it
  std::memcpy(pNew, pBlock, size);
  KaAllocPool::release(pBlock);
  return pNew;
}

void karxFree(void* pBlock)
{
  // The pool's call is the last: no frame of its own.
  if (kPooled)
    KaAllocPool::releaseOrFree(pBlock);
  else
    std::free(pBlock);
}

int GetMemoryUsageInternalInfo(void)
{
  return 0;
}

}
