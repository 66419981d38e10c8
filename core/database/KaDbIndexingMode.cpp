#include "KaDbIndexingMode.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbQuietOpen.h"
#include "KaError.h"

int kadbIndexingMode(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb)->indexingMode();
}

void kadbSetIndexingMode(KaDbDatabase* pDb, int mode)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDatabaseImpl::getImpl(pDb)->setIndexingMode(mode);
  // Recording changes for indexes has the blocks hear of their entities' changes.
  kadbQuietConditionsChanged();
}
