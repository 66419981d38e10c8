/*
 * Tells which blocks a long transaction runs between. Both queries share transactionOf, which
 * resolves the generic object, and then forward to the transaction itself.
 */
#include "KaDbBaseLongTransactionPEImpl.h"
#include "KaDbLongTransaction.h"
#include "KaExtensionTarget.h"

namespace
{
KaSmartPtr<KaDbLongTransaction> transactionOf(const KaRxObject* pTransaction)
{
  return kaExtensionTarget<KaDbLongTransaction>(pTransaction, L"KaDbLongTransaction");
}
} // namespace

KaDbStub* KaDbBaseLongTransactionPEImpl::originBlock(const KaRxObject* pTransaction) const
{
  return transactionOf(pTransaction)->originBlock();
}

KaDbStub* KaDbBaseLongTransactionPEImpl::destinationBlock(const KaRxObject* pTransaction) const
{
  return transactionOf(pTransaction)->destinationBlock();
}
