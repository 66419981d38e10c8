#ifndef KA_ALLOC_POOL_H
#define KA_ALLOC_POOL_H

#include <stddef.h>
#include <stdint.h>

// Small blocks of the process heap. A drawing is hundreds of thousands of objects and records of a few
// sizes: the general heap spends much of a load finding room for them and puts a header on each. Here
// blocks of one size come from spans of one reserved address range (huge pages where the system gives
// them), through lists of each thread; a freed block waits for the next block of its size. Whether a
// block is one of these is told by its address alone.
class KaAllocPool
{
public:
  static constexpr size_t kLargest = 1024;

  // A block of nBytes, 1..kLargest (the caller's to check: it tests the size anyway); from the heap when the
  // pool cannot give one, so that the call ends a small allocation.
  static void* allocate(size_t nBytes);
  // Whether p is a block of the pool, told by its address alone.
  static bool owns(const void* p)
  {
    // One comparison: below the base the difference wraps round past the range.
    const uintptr_t base = reinterpret_cast<uintptr_t>(s_pBase);
    return base && reinterpret_cast<uintptr_t>(p) - base < kReserve;
  }
  // The usable size of a block the pool owns.
  static size_t sizeOf(const void* p);
  static void release(void* p);
  // release when the pool owns p, the heap's free otherwise: the whole of a free in one call.
  static void releaseOrFree(void* p);

  // The reserved address range, and its start (the pool's own: set once, before any block of the range
  // exists, and read without the lock).
  static constexpr size_t kReserve = size_t(16) << 30;
  static char* volatile s_pBase;
};

#endif
