/*
 * Finds the clone context in two steps: the class by its registered name, then the first transient
 * reactor of the database whose runtime class derives from it. A null database ends the search at
 * once.
 */
#include "KaDbAssocNetCloneCtx.h"

#include "KaDbDatabase.h"
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

KaSmartPtr<KaDbAssocNetCloneCtx> KaDbAssocNetCloneCtx::fromDatabase(const KaDbDatabase* pDb)
{
  KaRxDictionary* pClasses = pDb ? karxClassDictionary() : nullptr;
  if (!pClasses)
    return KaSmartPtr<KaDbAssocNetCloneCtx>();
  const KaRxObjectPtr pFound = pClasses->getAt(KaString(kClassName));
  const KaRxClass* pClass = static_cast<const KaRxClass*>(pFound.get());
  if (!pClass)
    return KaSmartPtr<KaDbAssocNetCloneCtx>();
  const KaDbObject* pDbObject = pDb;
  for (const auto& pReactor : pDbObject->getTransientReactors())
  {
    // A reactor may have no class descriptor, so isA is tested before it is asked for its bases.
    if (pReactor.isNull() || !pReactor->isA() || !pReactor->isA()->isDerivedFrom(pClass))
      continue;
    // A class of that name that does not answer to this interface is not the context.
    if (auto* pCtx = dynamic_cast<KaDbAssocNetCloneCtx*>(pReactor.get()))
      return KaSmartPtr<KaDbAssocNetCloneCtx>(pCtx);
  }
  return KaSmartPtr<KaDbAssocNetCloneCtx>();
}
