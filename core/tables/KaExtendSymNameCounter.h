#ifndef KA_EXTEND_SYM_NAME_COUNTER_H
#define KA_EXTEND_SYM_NAME_COUNTER_H

#include "KaString.h"

// The base-36 counter that makes shortened record names unique: "0" ... "Z", "00", ... up to seven digits.
class KA_EXPORT KaExtendSymNameCounter
{
public:
  KaExtendSymNameCounter();
  KaString getBuf() const { return KaString(m_pFirst); }
  // 145 ("Out of range") past seven digits.
  void increment();
  KaExtendSymNameCounter& operator++()
  {
    increment();
    return *this;
  }

private:
  wchar_t m_buffer[8];
  wchar_t* m_pFirst;
};

#endif
