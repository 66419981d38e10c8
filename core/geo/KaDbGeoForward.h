#ifndef KA_DB_GEO_FORWARD_H
#define KA_DB_GEO_FORWARD_H

#include "KaRxClass.h"
#include "KaSmartPtr.h"

// The static creation functions of the coordinate-system interfaces: the extension PE attached to the
// interface's class does the work; without one the answer is 420 ("Null Ptr") and nothing is touched.
template <class PE, class Call>
KaResult kadbGeoForward(const KaRxClass* pInterface, Call call)
{
  if (!pInterface || !PE::desc())
    return static_cast<KaResult>(420);
  KaSmartPtr<PE> pPE = PE::cast(pInterface->getX(PE::desc()).get());
  if (pPE.isNull())
    return static_cast<KaResult>(420);
  return call(pPE.get());
}

#endif
