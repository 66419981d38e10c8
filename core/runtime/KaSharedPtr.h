/*
 * Shares one heap object among copies through a separately allocated count; the last copy to let
 * go deletes the object and frees the count. A null pointer has no count. Construction from a raw
 * pointer starts a new count, so an object must be wrapped once and then copied.
 */
#ifndef KA_SHARED_PTR_H
#define KA_SHARED_PTR_H

#include "KaAlloc.h"
#include "KaError.h"

// Owning pointer with a plain (not atomic) shared count: a group stays on one thread.
template <class T>
class KaSharedPtr
{
public:
  KaSharedPtr() = default;
  KaSharedPtr(T* p) : m_pObject(p)
  {
    if (m_pObject)
    {
      m_pRefCount = static_cast<int*>(karxAlloc(sizeof(int)));
      if (!m_pRefCount)
      {
        // A constructor that throws gets no destructor call, so the object it took over is deleted
        // by hand.
        delete m_pObject;
        m_pObject = nullptr;
        throw KaError(eOutOfMemory);
      }
      *m_pRefCount = 1;
    }
  }
  KaSharedPtr(const KaSharedPtr& other) : m_pObject(other.m_pObject), m_pRefCount(other.m_pRefCount)
  {
    if (m_pRefCount)
      ++*m_pRefCount;
  }
  ~KaSharedPtr() { drop(); }

  KaSharedPtr& operator=(const KaSharedPtr& other)
  {
    // Self-assignment must not reach drop(), which could delete the very object being assigned.
    if (m_pObject != other.m_pObject)
    {
      drop();
      m_pObject = other.m_pObject;
      m_pRefCount = other.m_pRefCount;
      if (m_pRefCount)
        ++*m_pRefCount;
    }
    return *this;
  }

  T* get() const { return m_pObject; }
  T* operator->() const { return m_pObject; }
  T& operator*() const { return *m_pObject; }
  bool isNull() const { return m_pObject == nullptr; }
  int refCount() const { return m_pRefCount ? *m_pRefCount : 0; }

private:
  void drop()
  {
    if (m_pRefCount && --*m_pRefCount == 0)
    {
      delete m_pObject;
      karxFree(m_pRefCount);
    }
    m_pObject = nullptr;
    m_pRefCount = nullptr;
  }

  T* m_pObject = nullptr;
  int* m_pRefCount = nullptr;
};

#endif
