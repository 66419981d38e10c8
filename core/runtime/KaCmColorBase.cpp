/*
 * Asks the derived class for its names, and takes colours from the kar heap.
 */
#include "KaCmColorBase.h"
#include "KaAlloc.h"

#include <new>

bool KaCmColorBase::hasColorName() const
{
  return !colorName().isEmpty();
}

bool KaCmColorBase::hasBookName() const
{
  return !bookName().isEmpty();
}

void* KaCmColorBase::operator new(std::size_t nBytes)
{
  if (void* p = karxAlloc(nBytes))
    return p;
  // operator new must not return null, so failure throws.
  throw std::bad_alloc();
}

void KaCmColorBase::operator delete(void* p)
{
  karxFree(p);
}
