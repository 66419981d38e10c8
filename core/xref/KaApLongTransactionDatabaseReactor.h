#ifndef KA_AP_LONG_TRANSACTION_DATABASE_REACTOR_H
#define KA_AP_LONG_TRANSACTION_DATABASE_REACTOR_H

#include "KaDbDatabaseReactor.h"

#include <set>

// Watches the drawings where an edit is open: an object appended to the edit's destination block joins the
// work set. It remembers the drawings it watches, so that neither outlives the other's pointer to it.
class KA_EXPORT KaApLongTransactionDatabaseReactor : public KaDbDatabaseReactor
{
public:
  ~KaApLongTransactionDatabaseReactor() override;

  void watch(KaDbDatabase* pDb);
  void unwatch(KaDbDatabase* pDb);

  void objectAppended(const KaDbDatabase* pDb, const KaDbObject* pObject) override;
  void goodbye(const KaDbDatabase* pDb) override;

private:
  std::set<const KaDbDatabase*> m_watched;
};

#endif
