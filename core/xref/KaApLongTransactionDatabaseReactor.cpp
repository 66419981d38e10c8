#include "KaApLongTransactionDatabaseReactor.h"
#include "KaApLongTransactionManager.h"
#include "KaDbLongTransaction.h"
#include "KaDbObject.h"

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
  if (id.isValid() && pObject->ownerId() == pTransaction->destinationBlock())
    pTransaction->addToWorkSet(id);
}
