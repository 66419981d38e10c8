/*
 * Gives the two blocks of a long transaction as stubs to callers that hold it only as a run-time
 * object; deriving classes supply both.
 */
#ifndef KA_DB_BASE_LONG_TRANSACTION_P_E_H
#define KA_DB_BASE_LONG_TRANSACTION_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

class KaDbStub;

// Viewing protocol extension of long transactions.
class KA_EXPORT KaDbBaseLongTransactionPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseLongTransactionPE);

public:
  virtual KaDbStub* originBlock(const KaRxObject* pTransaction) const = 0;
  virtual KaDbStub* destinationBlock(const KaRxObject* pTransaction) const = 0;
};

#endif
