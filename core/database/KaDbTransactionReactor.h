#ifndef KA_DB_TRANSACTION_REACTOR_H
#define KA_DB_TRANSACTION_REACTOR_H

#include "KaRxMembers.h"

class KaDbDatabase;
class KaDbObject;

// Hears every start, end and abort of a database's transactions. Not counted by the database: a
// reactor must leave the database before it goes. Every notification does nothing by default.
class KA_EXPORT KaDbTransactionReactor : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbTransactionReactor);

  virtual void transactionAboutToStart(KaDbDatabase*) {}
  virtual void transactionStarted(KaDbDatabase*) {}
  virtual void transactionAboutToEnd(KaDbDatabase*) {}
  virtual void transactionEnded(KaDbDatabase*) {}
  virtual void transactionAboutToAbort(KaDbDatabase*) {}
  virtual void transactionAborted(KaDbDatabase*) {}
  virtual void endCalledOnOutermostTransaction(KaDbDatabase*) {}
  virtual void objectIdSwapped(const KaDbObject*, const KaDbObject*, KaDbDatabase*) {}
};

#endif
