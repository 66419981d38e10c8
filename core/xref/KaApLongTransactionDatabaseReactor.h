#ifndef KA_AP_LONG_TRANSACTION_DATABASE_REACTOR_H
#define KA_AP_LONG_TRANSACTION_DATABASE_REACTOR_H

#include "KaDbDatabaseReactor.h"

// Watches a drawing while an edit is open in it: an object appended to the edit's destination block joins
// the work set.
class KA_EXPORT KaApLongTransactionDatabaseReactor : public KaDbDatabaseReactor
{
public:
  void objectAppended(const KaDbDatabase* pDb, const KaDbObject* pObject) override;
};

#endif
