/*
 * Supplies the answers a database extension may leave alone, forwarding to its pure operations
 * where it can.
 */
#include "KaDbBaseDatabasePE.h"

bool KaDbBaseDatabasePE::isContextDependentLayers() const
{
  return false;
}

KaRxIteratorPtr KaDbBaseDatabasePE::layers(KaRxObject* pDb, KaRxObject* /*pGiContext*/) const
{
  return layers(pDb);
}

KaRxObjectPtr KaDbBaseDatabasePE::getLayout(KaRxObject* pDb, const KaString& name)
{
  // For an unknown name a null stub reaches openObject, so implementations must handle null.
  return openObject(findLayoutNamed(pDb, name));
}

int KaDbBaseDatabasePE::getDatabasePartialViewingMode(KaRxObject* /*pDb*/) const
{
  return 0;
}
