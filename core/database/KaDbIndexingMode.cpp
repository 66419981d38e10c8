#include "KaDbIndexingMode.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbQuietOpen.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<KaDbChangeListMaker> g_maker{nullptr};
}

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

int KaDbDatabase::indexingMode() const
{
  return kadbIndexingMode(this);
}

void KaDbDatabase::setIndexingMode(int mode)
{
  kadbSetIndexingMode(this, mode);
}

void kadbSetChangeListMaker(KaDbChangeListMaker maker)
{
  g_maker.store(maker);
}

KaDbChangeListMaker kadbChangeListMaker()
{
  return g_maker.load();
}
