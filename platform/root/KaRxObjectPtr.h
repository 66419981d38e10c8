/*
 * Holds one reference to a run-time object and gives it back on destruction. Construction and
 * assignment from a plain pointer add a reference, while attach and the KaRxObjMod constructor
 * take over one the caller already has.
 */
#ifndef KA_RX_OBJECT_PTR_H
#define KA_RX_OBJECT_PTR_H

#include "KaBaseObjectPtr.h"
#include "KaRxObject.h"

// Counting pointer to any run-time object.
class KaRxObjectPtr : public KaBaseObjectPtr
{
public:
  KaRxObjectPtr() = default;
  KaRxObjectPtr(const KaRxObject* p) : KaBaseObjectPtr(p) { internalAddRef(); }
  KaRxObjectPtr(const KaRxObject* p, KaRxObjMod) : KaBaseObjectPtr(p) {}
  KaRxObjectPtr(const KaBaseObjectPtr& p) : KaBaseObjectPtr(p.get()) { internalAddRef(); }
  KaRxObjectPtr(const KaRxObjectPtr& p) : KaBaseObjectPtr(p.get()) { internalAddRef(); }
  // The reference moves over, so the count stays unchanged and the source becomes null.
  KaRxObjectPtr(KaRxObjectPtr&& p) noexcept : KaBaseObjectPtr(p.detach()) {}
  ~KaRxObjectPtr() { release(); }

  KaRxObjectPtr& operator=(const KaRxObjectPtr& p)
  {
    assign(p.get());
    return *this;
  }
  KaRxObjectPtr& operator=(KaRxObjectPtr&& p) noexcept
  {
    if (this != &p)
    {
      release();
      m_pObject = p.detach();
    }
    return *this;
  }
  KaRxObjectPtr& operator=(const KaRxObject* p)
  {
    assign(p);
    return *this;
  }

  void attach(KaRxObject* p)
  {
    release();
    m_pObject = p;
  }
  // The member is cleared before the object's release, so that a destructor reaching this pointer
  // again finds null and does not release twice.
  void release()
  {
    if (m_pObject)
    {
      KaRxObject* p = m_pObject;
      m_pObject = nullptr;
      p->release();
    }
  }
  // The caller now owns the reference and must release it.
  KaRxObject* detach()
  {
    KaRxObject* p = m_pObject;
    m_pObject = nullptr;
    return p;
  }

  KaRxObject* get() const { return m_pObject; }
  KaRxObject* operator->() const { return m_pObject; }
  operator KaRxObject*() const { return m_pObject; }

  bool operator==(const KaRxObject* p) const { return m_pObject == p; }
  bool operator!=(const KaRxObject* p) const { return m_pObject != p; }

private:
  void internalAddRef()
  {
    if (m_pObject)
      m_pObject->addRef();
  }
  void assign(const KaRxObject* p)
  {
    if (m_pObject == p)
      return;
    KaRxObject* pOld = m_pObject;
    m_pObject = const_cast<KaRxObject*>(p);
    // The new object is referenced before the old one is released, since the old one may hold the
    // last other reference to it.
    internalAddRef();
    if (pOld)
      pOld->release();
  }
};

#endif
