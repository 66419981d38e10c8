#include "KaDbBaseLongTransactionPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaDbStub* KaDbBaseLongTransactionPEImpl::originBlock(const KaRxObject* pTransaction) const
{
  kaCheckExtensionTarget(pTransaction, L"KaDbLongTransaction");
  throw KaError(eNotImplementedYet, KaString(L"originBlock waits for KaDbLongTransaction"));
}

KaDbStub* KaDbBaseLongTransactionPEImpl::destinationBlock(const KaRxObject* pTransaction) const
{
  kaCheckExtensionTarget(pTransaction, L"KaDbLongTransaction");
  throw KaError(eNotImplementedYet, KaString(L"destinationBlock waits for KaDbLongTransaction"));
}
