#ifndef DA_RODUDO_IMPL_H
#define DA_RODUDO_IMPL_H

#include "KaRxEventImpl.h"

// The class of the one event source object; creating it through its descriptor gives a counted one.
class DaRodudoImpl : public KaRxEventImpl
{
public:
  KA_DECLARE_MEMBERS(DaRodudoImpl);
};

#endif
