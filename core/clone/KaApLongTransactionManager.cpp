/*
 * Looks the manager up by name in the system registry on every call; with no registry the result
 * is null.
 */
#include "KaApLongTransactionManager.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaApLongTransactionManager, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaApLongTransactionManager* kaapLongTransactionManager()
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry)
    return nullptr;
  KaRxObjectPtr p = pRegistry->getAt(L"KaApLongTransactionManager");
  return static_cast<KaApLongTransactionManager*>(KaApLongTransactionManager::cast(p.get()).get());
}
