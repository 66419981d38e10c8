#include "KaDbAssocNetCloneCtx.h"

#include "KaDbDatabase.h"
#include "KaDbObjectImpl.h"
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

KaSmartPtr<KaDbAssocNetCloneCtx> KaDbAssocNetCloneCtx::fromDatabase(const KaDbDatabase* pDb)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  const KaRxObjectPtr pEntry = pClasses ? pClasses->getAt(KaString(kClassName)) : KaRxObjectPtr();
  const auto* pClass = dynamic_cast<const KaRxClass*>(pEntry.get());
  if (!pDb || !pClass)
    return KaSmartPtr<KaDbAssocNetCloneCtx>();
  // The database object is never opened: its reactors are read from its record.
  for (const auto& pReactor : KaDbObjectImpl::getImpl(pDb)->transientReactors())
    if (pReactor->isA() == pClass)
      // A reactor of that class that is not a clone context is not one to hand a transform.
      return KaSmartPtr<KaDbAssocNetCloneCtx>(dynamic_cast<KaDbAssocNetCloneCtx*>(pReactor.get()));
  return KaSmartPtr<KaDbAssocNetCloneCtx>();
}
