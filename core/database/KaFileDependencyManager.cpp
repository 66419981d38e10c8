/*
 * Reaches a drawing's dependency manager through an installed factory, so this code needs no
 * concrete manager class. The factory must be set before a database asks for its manager; later
 * lookups return the one the database holds.
 */
#include "KaFileDependencyManager.h"

#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaFileDependencyManager, KaRxObject, KA_RX_NO_CONSTRUCTOR);

namespace
{
KaFileDependencyManager::Factory s_factory = nullptr;
}

void KaFileDependencyManager::setFactory(Factory factory)
{
  s_factory = factory;
}

KaFileDependencyManagerPtr kadbCreateFileDependencyManager(KaDbDatabase* pDb)
{
  return s_factory ? s_factory(pDb) : KaFileDependencyManagerPtr();
}

KaFileDependencyManagerPtr kadbFileDependencyManager(const KaDbDatabase* pDb)
{
  return pDb ? KaDbDatabaseImpl::getImpl(pDb)->m_pFileDependencyManager : KaFileDependencyManagerPtr();
}

KaFileDependencyManagerPtr KaDbDatabase::fileDependencyManager() const
{
  return kadbFileDependencyManager(this);
}
