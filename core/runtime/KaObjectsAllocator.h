#ifndef KA_OBJECTS_ALLOCATOR_H
#define KA_OBJECTS_ALLOCATOR_H

#include <new>
#include <utility>

// Element policy of arrays of elements with constructors (strings, smart pointers, records).
// A range operation that throws part-way destroys what it had built before passing the error on.
template <class T>
class KaObjectsAllocator
{
public:
  // Objects may hold pointers into themselves, so a buffer is never moved by realloc.
  static constexpr bool useRealloc() { return false; }

  static void copyConstruct(T* pDest, const T& value) { ::new (static_cast<void*>(pDest)) T(value); }
  static void moveConstruct(T* pDest, T& value) { ::new (static_cast<void*>(pDest)) T(std::move(value)); }

  static void copyConstructRange(T* pDest, const T* pSource, unsigned int n)
  {
    unsigned int i = 0;
    try
    {
      for (; i < n; ++i)
        ::new (static_cast<void*>(pDest + i)) T(pSource[i]);
    }
    catch (...)
    {
      destroy(pDest, i);
      throw;
    }
  }
  static void moveConstructRange(T* pDest, T* pSource, unsigned int n)
  {
    unsigned int i = 0;
    try
    {
      for (; i < n; ++i)
        ::new (static_cast<void*>(pDest + i)) T(std::move(pSource[i]));
    }
    catch (...)
    {
      destroy(pDest, i);
      throw;
    }
  }
  // Assignment over a possibly overlapping range: from the end when the target lies above the source.
  static void move(T* pDest, T* pSource, unsigned int n)
  {
    if (pDest > pSource && pDest < pSource + n)
    {
      while (n--)
        pDest[n] = std::move(pSource[n]);
    }
    else
    {
      for (unsigned int i = 0; i < n; ++i)
        pDest[i] = std::move(pSource[i]);
    }
  }
  // Built from the last new slot to the first.
  static void defaultConstructFill(T* pDest, unsigned int n)
  {
    unsigned int i = n;
    try
    {
      while (i)
      {
        ::new (static_cast<void*>(pDest + i - 1)) T();
        --i;
      }
    }
    catch (...)
    {
      destroy(pDest + i, n - i);
      throw;
    }
  }
  // From the last element to the first.
  static void destroy(T* pElements, unsigned int n)
  {
    while (n--)
      pElements[n].~T();
  }
};

#endif
