#ifndef KA_MEMORY_ALLOCATOR_H
#define KA_MEMORY_ALLOCATOR_H

#include <cstring>
#include <new>
#include <type_traits>

// Element policy of arrays of plain values (numbers, points, raw pointers): everything is a byte copy,
// nothing is constructed or destroyed, and the buffer may be resized in place.
template <class T>
class KaMemoryAllocator
{
public:
  static_assert(std::is_trivially_copyable_v<T>, "a memory-allocated array holds plain values only");

  static constexpr bool useRealloc() { return true; }

  static void copyConstruct(T* pDest, const T& value) { ::new (static_cast<void*>(pDest)) T(value); }
  static void moveConstruct(T* pDest, T& value) { ::new (static_cast<void*>(pDest)) T(value); }
  static void copyConstructRange(T* pDest, const T* pSource, unsigned int n) { copyBytes(pDest, pSource, n); }
  static void moveConstructRange(T* pDest, T* pSource, unsigned int n) { copyBytes(pDest, pSource, n); }
  // Source and target may overlap.
  static void move(T* pDest, const T* pSource, unsigned int n)
  {
    if (n)
      std::memmove(static_cast<void*>(pDest), static_cast<const void*>(pSource), n * sizeof(T));
  }
  // New slots keep whatever bytes they hold.
  static void defaultConstructFill(T*, unsigned int) {}
  static void destroy(T*, unsigned int) {}

protected:
  static void copyBytes(T* pDest, const T* pSource, unsigned int n)
  {
    if (n)
      std::memcpy(static_cast<void*>(pDest), static_cast<const void*>(pSource), n * sizeof(T));
  }
};

#endif
