#ifndef KA_SMART_PTR_H
#define KA_SMART_PTR_H

#include "KaBaseObjectPtr.h"
#include "KaError.h"
#include "KaRxObject.h"
#include "KaRxObjectPtr.h"

// Counting pointer to an object of class T. Construction from another kind of object goes through
// T's class descriptor (queryX), so it also yields protocol extensions; it throws 63 when that fails.
template <class T>
class KaSmartPtr : public KaBaseObjectPtr
{
public:
  KaSmartPtr() = default;
  KaSmartPtr(std::nullptr_t) {}
  KaSmartPtr(const T* p) : KaBaseObjectPtr(p) { internalAddRef(); }
  KaSmartPtr(const T* p, KaRxObjMod) : KaBaseObjectPtr(p) {}
  KaSmartPtr(const KaSmartPtr& p) : KaBaseObjectPtr(p.get()) { internalAddRef(); }
  KaSmartPtr(KaSmartPtr&& p) noexcept : KaBaseObjectPtr(p.detach()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  KaSmartPtr(const KaSmartPtr<U>& p) : KaBaseObjectPtr(static_cast<const T*>(p.get()))
  {
    internalAddRef();
  }

  // Converting constructions.
  KaSmartPtr(const KaRxObject* p) { internalQueryX(p); }
  KaSmartPtr(KaRxObject* p, KaRxObjMod) { attach(p); }
  KaSmartPtr(const KaRxObjectPtr& p) { internalQueryX(p.get()); }
  KaSmartPtr(const KaBaseObjectPtr& p) { internalQueryX(p.get()); }

  ~KaSmartPtr() { release(); }

  KaSmartPtr& operator=(const KaSmartPtr& p)
  {
    assign(p.get());
    return *this;
  }
  KaSmartPtr& operator=(KaSmartPtr&& p) noexcept
  {
    if (this != &p)
    {
      release();
      m_pObject = p.detach();
    }
    return *this;
  }
  KaSmartPtr& operator=(const T* p)
  {
    assign(p);
    return *this;
  }
  KaSmartPtr& operator=(std::nullptr_t)
  {
    release();
    return *this;
  }
  KaSmartPtr& operator=(const KaRxObjectPtr& p)
  {
    assign(p.get());
    return *this;
  }

  void assign(const T* p)
  {
    if (get() == p)
      return;
    T* pOld = get();
    m_pObject = const_cast<KaRxObject*>(static_cast<const KaRxObject*>(p));
    internalAddRef();
    if (pOld)
      static_cast<KaRxObject*>(pOld)->release();
  }
  // Converting assignment: the former object is released first, and stays released if the query throws.
  void assign(const KaRxObject* p)
  {
    release();
    internalQueryX(p);
  }
  // Takes over the passed reference: the query's own reference replaces it.
  void attach(KaRxObject* p)
  {
    release();
    internalQueryX(p);
    if (p)
      p->release();
  }
  void attach(T* p)
  {
    release();
    m_pObject = p;
  }

  void release()
  {
    if (m_pObject)
    {
      KaRxObject* p = m_pObject;
      m_pObject = nullptr;
      p->release();
    }
  }
  T* detach()
  {
    T* p = get();
    m_pObject = nullptr;
    return p;
  }

  T* get() const { return static_cast<T*>(m_pObject); }
  T* operator->() const { return get(); }
  operator T*() const { return get(); }

  bool operator==(const T* p) const { return get() == p; }
  bool operator!=(const T* p) const { return get() != p; }
  template <class U>
  bool operator==(const KaSmartPtr<U>& p) const { return m_pObject == p.m_pObject; }

private:
  template <class U>
  friend class KaSmartPtr;

  void internalAddRef()
  {
    if (m_pObject)
      m_pObject->addRef();
  }
  void internalQueryX(const KaRxObject* p)
  {
    if (!p)
      return;
    KaRxObject* pResult = p->queryX(T::desc());
    if (!pResult)
      throw KaError_NotThatKindOfClass(p->isA(), T::desc());
    // The query added the reference we keep.
    m_pObject = pResult;
  }
};

#endif
