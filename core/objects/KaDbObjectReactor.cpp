/*
 * Looks up an object's transient reactor by exact class, so one of a derived class does not match;
 * the raw pointer returned carries no reference.
 */
#include "KaDbObjectReactor.h"
#include "KaDbObject.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectReactor, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaDbObjectReactor* KaDbObjectReactor::findReactor(const KaDbObject* pObject, const KaRxClass* pClass)
{
  pObject->assertReadEnabled();
  const KaDbObjectReactorArray reactors = pObject->getTransientReactors();
  for (const auto& pReactor : reactors)
    if (pReactor->isA() == pClass)
      return pReactor.get();
  return nullptr;
}
