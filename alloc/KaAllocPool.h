#ifndef KA_ALLOC_POOL_H
#define KA_ALLOC_POOL_H

#include <stddef.h>

// Small blocks of the process heap. A drawing is hundreds of thousands of objects and records of a few
// sizes: the general heap spends much of a load finding room for them and puts a header on each. Here
// blocks of one size come from spans of one reserved address range (huge pages where the system gives
// them), through lists of each thread; a freed block waits for the next block of its size. Whether a
// block is one of these is told by its address alone.
class KaAllocPool
{
public:
  static constexpr size_t kLargest = 1024;

  // A block of nBytes (1..kLargest), or null when the pool cannot give one (the heap serves then).
  static void* allocate(size_t nBytes);
  static bool owns(const void* p);
  // The usable size of a block the pool owns.
  static size_t sizeOf(const void* p);
  static void release(void* p);
  // release when the pool owns p (one call where a free serves both heaps); false otherwise.
  static bool releaseIfOwned(void* p);
};

#endif
