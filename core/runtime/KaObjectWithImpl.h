#ifndef KA_OBJECT_WITH_IMPL_H
#define KA_OBJECT_WITH_IMPL_H

#include "KaSmartPtr.h"

#include <new>
#include <utility>

// A public class T and its implementation record I in one allocation. T's constructor takes the record's
// address and stores it as its implementation pointer (member m_pImpl); T does the counting.
template <class T, class I>
class KaObjectWithImpl : public T
{
public:
  KaObjectWithImpl() : T(reinterpret_cast<I*>(&m_implStorage))
  {
    try
    {
      new (&m_implStorage) I();
    }
    catch (...)
    {
      T::m_pImpl = nullptr;
      throw;
    }
  }
  ~KaObjectWithImpl()
  {
    // T's destructor must not free the embedded record.
    I* pImpl = reinterpret_cast<I*>(&m_implStorage);
    T::m_pImpl = nullptr;
    pImpl->~I();
  }

  static KaSmartPtr<T> createObject()
  {
    // Memory comes from KaRxObject's operator new; a throwing constructor gives it back.
    return KaSmartPtr<T>(static_cast<T*>(new KaObjectWithImpl()), kKaRxObjAttach);
  }

private:
  alignas(I) unsigned char m_implStorage[sizeof(I)];
};

#endif
