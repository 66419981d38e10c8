#ifndef KA_REF_COUNTER_H
#define KA_REF_COUNTER_H

#include "KaRootExport.h"

#include <atomic>

// Interlocked operations: one locked instruction each, full barrier.
inline int KaInterlockedExchangeAdd(volatile int* p, int addend)
{
  return __atomic_fetch_add(p, addend, __ATOMIC_SEQ_CST);
}
inline int KaInterlockedIncrement(volatile int* p)
{
  return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline int KaInterlockedDecrement(volatile int* p)
{
  return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline int KaInterlockedExchange(volatile int* p, int value)
{
  return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}
// Replaces the bits of the mask in the field with those of the value, leaving every other bit as
// another thread may have just set it. Gives the field's value before the change.
inline KaUInt32 KaInterlockedSetField(volatile KaUInt32* pField, KaUInt32 mask, KaUInt32 value)
{
  KaUInt32 old = __atomic_load_n(pField, __ATOMIC_SEQ_CST);
  while (!__atomic_compare_exchange_n(pField, &old, (old & ~mask) | (mask & value), false, __ATOMIC_SEQ_CST,
                                      __ATOMIC_SEQ_CST))
  {
    // old now holds what the other thread left: compute again from that.
  }
  return old;
}

// Atomic reference count. Starts at -1: every owner sets its start value right after construction.
class KaRefCounter
{
public:
  KaRefCounter() = default;
  constexpr explicit KaRefCounter(int value) : m_value(value) {}
  KaRefCounter(const KaRefCounter&) = delete;
  KaRefCounter& operator=(const KaRefCounter&) = delete;

  KaRefCounter& operator=(int value)
  {
    KaInterlockedExchange(&m_value, value);
    return *this;
  }
  // A read needs no locked instruction: an ordered load sees every count the others made.
  operator int() const { return __atomic_load_n(&m_value, __ATOMIC_SEQ_CST); }
  int operator++() { return KaInterlockedIncrement(&m_value); }
  int operator--() { return KaInterlockedDecrement(&m_value); }

private:
  volatile int m_value = -1;
};

#endif
