#ifndef KA_CLR_MEM_ALLOCATOR_H
#define KA_CLR_MEM_ALLOCATOR_H

#include "KaMemoryAllocator.h"

// As KaMemoryAllocator, but new slots are zero bytes: for plain values whose zero is a valid null (ids).
template <class T>
class KaClrMemAllocator : public KaMemoryAllocator<T>
{
public:
  static void defaultConstructFill(T* pDest, unsigned int n)
  {
    if (n)
      std::memset(static_cast<void*>(pDest), 0, n * sizeof(T));
  }
};

#endif
