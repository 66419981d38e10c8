/*
 * Adds each object appended directly to an open edit's destination block to that edit's work set,
 * for the drawings registered through watch.
 */
#include "KaApLongTransactionDatabaseReactor.h"
#include "KaApLongTransactionManager.h"
#include "KaDbDatabase.h"
#include "KaDbLongTransaction.h"
#include "KaDbObject.h"

KaApLongTransactionDatabaseReactor::~KaApLongTransactionDatabaseReactor()
{
  for (const KaDbDatabase* pDb : m_watched)
    pDb->removeReactor(this);
}

void KaApLongTransactionDatabaseReactor::watch(KaDbDatabase* pDb)
{
  // The set's insert succeeds once per drawing, so a repeated watch does not register the reactor
  // twice.
  if (pDb && m_watched.insert(pDb).second)
    pDb->addReactor(this);
}

void KaApLongTransactionDatabaseReactor::unwatch(KaDbDatabase* pDb)
{
  if (pDb && m_watched.erase(pDb) != 0)
    pDb->removeReactor(this);
}

void KaApLongTransactionDatabaseReactor::goodbye(const KaDbDatabase* pDb)
{
  // Forgetting the pointer here keeps the destructor from calling removeReactor on a drawing that
  // is gone.
  m_watched.erase(pDb);
}

void KaApLongTransactionDatabaseReactor::objectAppended(const KaDbDatabase* pDb, const KaDbObject* pObject)
{
  KaApLongTransactionManager* pManager = kaapLongTransactionManager();
  if (!pManager || !pObject)
    return;
  const KaDbObjectId transactionId = pManager->currentLongTransactionFor(pDb);
  if (!transactionId.isValid())
    return;
  KaDbLongTransactionPtr pTransaction = KaDbLongTransaction::cast(transactionId.safeOpenObject(KaDb::kForWrite).get());
  if (pTransaction.isNull())
    return;
  const KaDbObjectId id = pObject->objectId();
  // Objects owned by anything else, such as another block, stay out.
  if (id.isValid() && pObject->ownerId() == pTransaction->destinationBlock())
    pTransaction->addToWorkSet(id);
}
