/*
 * Finds or makes the one filter manager of a drawing, keyed by database in KaLyPerDatabase and
 * built from the implementation class.
 */
#include "KaLyLayerFilterManager.h"

#include "KaLyLayerFilterManagerImpl.h"
#include "KaLyPerDatabase.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyLayerFilterManager, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaLyLayerFilterManagerPtr kalyGetLayerFilterManager(KaDbDatabase* pDb)
{
  return KaLyPerDatabase<KaLyLayerFilterManager>::instance().get(pDb, [](KaDbDatabase* pNewDb) {
    KaRxClass* pClass = KaLyLayerFilterManagerImpl::desc();
    if (!pClass)
      throw KaError(eNotInitializedYet, KaString(L"KaLyLayerFilterManagerImpl"));
    KaSmartPtr<KaLyLayerFilterManagerImpl> pManager(pClass->create());
    // Set before anyone gets the manager: getFilters throws without a database.
    pManager->setDatabase(pNewDb);
    return KaLyLayerFilterManagerPtr(pManager);
  });
}
