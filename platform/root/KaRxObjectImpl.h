#ifndef KA_RX_OBJECT_IMPL_H
#define KA_RX_OBJECT_IMPL_H

#include "KaRefCounter.h"
#include "KaSmartPtr.h"

#include <utility>

// Gives a run-time class its reference count; instances live on the heap and end with their last reference.
template <class T, class TInterface = T>
class KaRxObjectImpl : public T
{
public:
  template <class... Args>
  explicit KaRxObjectImpl(Args&&... args) : T(std::forward<Args>(args)...)
  {
    m_nRefCounter = 1;
  }

  template <class... Args>
  static KaSmartPtr<TInterface> createObject(Args&&... args)
  {
    // If T's constructor throws, the class operator delete returns the memory.
    KaRxObjectImpl* p = new KaRxObjectImpl(std::forward<Args>(args)...);
    return KaSmartPtr<TInterface>(static_cast<TInterface*>(p), kKaRxObjAttach);
  }

  void addRef() override { ++m_nRefCounter; }
  void release() override
  {
    if (--m_nRefCounter == 0)
      delete this;
  }
  long numRefs() const override { return m_nRefCounter; }

private:
  KaRefCounter m_nRefCounter;
};

#endif
