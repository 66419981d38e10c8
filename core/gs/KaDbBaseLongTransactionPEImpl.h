/*
 * Declares the two ends of a long transaction, its origin and destination blocks, as queries on a
 * generic object.
 */
#ifndef KA_DB_BASE_LONG_TRANSACTION_P_E_IMPL_H
#define KA_DB_BASE_LONG_TRANSACTION_P_E_IMPL_H

#include "KaDbBaseLongTransactionPE.h"

// Viewing extension of long transactions.
class KA_EXPORT KaDbBaseLongTransactionPEImpl : public KaDbBaseLongTransactionPE
{
public:
  KaDbStub* originBlock(const KaRxObject* pTransaction) const override;
  KaDbStub* destinationBlock(const KaRxObject* pTransaction) const override;
};

#endif
