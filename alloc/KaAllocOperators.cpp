// Global allocation operators of a shared library of ours: every block goes through libXV_Alloc,
// so memory taken on one side of a library boundary may be returned on the other.
#include "KaAlloc.h"

#include <new>

namespace
{
void* allocOrThrow(std::size_t nBytes)
{
  // The language wants a unique non-null pointer even for zero bytes.
  const std::size_t n = nBytes ? nBytes : 1;
  for (;;)
  {
    if (void* p = karxAlloc(n))
      return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler)
      throw std::bad_alloc();
    handler();
  }
}

void* allocOrNull(std::size_t nBytes) noexcept
{
  try
  {
    return allocOrThrow(nBytes);
  }
  catch (...)
  {
    return nullptr;
  }
}
} // namespace

void* operator new(std::size_t n) { return allocOrThrow(n); }
void* operator new[](std::size_t n) { return allocOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocOrNull(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocOrNull(n); }

void operator delete(void* p) noexcept { if (p) karxFree(p); }
void operator delete[](void* p) noexcept { if (p) karxFree(p); }
void operator delete(void* p, std::size_t) noexcept { if (p) karxFree(p); }
void operator delete[](void* p, std::size_t) noexcept { if (p) karxFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete[](p); }
