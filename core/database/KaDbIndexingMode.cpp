#include "KaDbIndexingMode.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbQuietOpen.h"
#include "KaDbXrefDatabases.h"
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
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  if (pImpl->indexingMode() == mode)
    return;
  pImpl->setIndexingMode(mode);
  // Recording changes for indexes has the blocks hear of their entities' changes.
  kadbQuietConditionsChanged();
  // The drawings of attached external references index as their host does; a drawing met again (one
  // referenced twice, or a cycle) already has the mode and stops the walk.
  for (KaDbDatabase* pXrefDb : KaDbXrefDatabases::of(pDb))
    kadbSetIndexingMode(pXrefDb, mode);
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
