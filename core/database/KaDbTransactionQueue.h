#ifndef KA_DB_TRANSACTION_QUEUE_H
#define KA_DB_TRANSACTION_QUEUE_H

#include "KaRootExport.h"
#include "KaSmartPtr.h"

#include <deque>

class KaDbDatabase;
class KaDbDatabaseImpl;
class KaDbObject;
class KaDbChangesFlusher;

// The objects the open transactions hold for change, newest first, and the flusher that announces
// their changes before the outermost transaction ends: objects join the queue from their write check,
// the flusher takes it over, and the database ends the flusher it still knows of.
class KA_EXPORT KaDbTransactionQueue
{
public:
  // eNoDatabase for null.
  explicit KaDbTransactionQueue(const KaDbDatabase* pDb);

  // At the front; the queue holds the object until the transaction ends.
  void add(KaDbObject* pObject) const;
  const std::deque<KaSmartPtr<KaDbObject>>& objects() const;
  KaDbChangesFlusher* flusher() const;
  void setFlusher(KaDbChangesFlusher* pFlusher) const;
  // Two objects exchanged ids: the transaction reactors hear of it while a transaction is open.
  void tellIdSwapped(const KaDbObject* pObject, const KaDbObject* pOther, KaDbDatabase* pDb) const;

private:
  KaDbDatabaseImpl* m_pImpl;
};

#endif
