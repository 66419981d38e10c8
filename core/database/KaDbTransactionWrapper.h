#ifndef KA_DB_TRANSACTION_WRAPPER_H
#define KA_DB_TRANSACTION_WRAPPER_H

#include "KaSmartPtr.h"

class KaDbDatabase;

// A transaction held for a scope: started when made, aborted when the scope is left without
// endTransaction, so that a throw out of the scope takes back everything done inside it.
class KA_EXPORT KaDbTransactionWrapper
{
public:
  // Null: nothing happens at all.
  explicit KaDbTransactionWrapper(KaDbDatabase* pDb);
  ~KaDbTransactionWrapper();
  KaDbTransactionWrapper(const KaDbTransactionWrapper&) = delete;
  KaDbTransactionWrapper& operator=(const KaDbTransactionWrapper&) = delete;

  void endTransaction();

private:
  KaSmartPtr<KaDbDatabase> m_pDb;
};

#endif
