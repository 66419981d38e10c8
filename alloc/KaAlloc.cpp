#include "KaAlloc.h"

#include <cstdlib>

extern "C" {

void* karxAlloc(size_t nBytes)
{
  if (nBytes == 0)
    return nullptr;
  return std::malloc(nBytes);
}

void* karxRealloc(void* pBlock, size_t newBytes, size_t /*oldBytes*/)
{
  if (newBytes == 0)
  {
    std::free(pBlock);
    return nullptr;
  }
  return std::realloc(pBlock, newBytes);
}

void karxFree(void* pBlock)
{
  std::free(pBlock);
}

int GetMemoryUsageInternalInfo(void)
{
  return 0;
}

}
