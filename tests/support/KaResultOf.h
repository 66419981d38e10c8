#ifndef KA_RESULT_OF_H
#define KA_RESULT_OF_H

#include "KaError.h"

// The result code a call fails with, or eOk when it does not throw.
template <class F>
KaResult kaResultOf(F f)
{
  try
  {
    f();
  }
  catch (const KaError& e)
  {
    return e.code();
  }
  return eOk;
}

#endif
