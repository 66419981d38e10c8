/*
 * Supplies the defaults for contexts without their own versions: reset throws and cloneObject
 * gives a null pointer.
 */
#include "KaEdCommandContext.h"

#include "KaError.h"

void KaEdCommandContext::reset(KaEdBaseUserIO*, KaRxObject*)
{
  throw KaError(eNotImplementedYet, KaString(L"KaEdCommandContext::reset"));
}

KaSmartPtr<KaEdCommandContext> KaEdCommandContext::cloneObject(KaEdBaseUserIO*, KaRxObject*)
{
  return KaSmartPtr<KaEdCommandContext>();
}
