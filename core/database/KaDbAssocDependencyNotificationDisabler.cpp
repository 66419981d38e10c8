/*
 * Reads and sets a per-database switch held in the database's implementation object. The object
 * form saves the state it finds, sets the new one and puts the old one back, so nested objects on
 * one database must end in the reverse order of their making.
 */
#include "KaDbAssocDependencyNotificationDisabler.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"

bool KaDbAssocDependencyNotificationDisabler::isDisabled(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb)->assocDependencyNotificationDisabled();
}

void KaDbAssocDependencyNotificationDisabler::disable(KaDbDatabase* pDb, bool disable)
{
  if (isDisabled(pDb) == disable)
    return;
  // Changes pending in transactions are told under the state they were made in.
  pDb->flushAllTransactedChanges();
  KaDbDatabaseImpl::getImpl(pDb)->setAssocDependencyNotificationDisabled(disable);
}

KaDbAssocDependencyNotificationDisabler::KaDbAssocDependencyNotificationDisabler(KaDbDatabase* pDb, bool disableIt)
    : m_pDb(pDb), m_bWasDisabled(isDisabled(pDb))
{
  disable(pDb, disableIt);
}

KaDbAssocDependencyNotificationDisabler::~KaDbAssocDependencyNotificationDisabler()
{
  // Flushing can throw, and an exception leaving a destructor would end the program.
  try
  {
    disable(m_pDb, m_bWasDisabled);
  }
  catch (...)
  {
  }
}
