#include "KaDbBaseLongTransactionPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaDbStub* KaDbBaseLongTransactionPEImpl::originBlock(const KaRxObject* pTransaction) const
{
  kaExtensionWaitsFor(pTransaction, L"KaDbLongTransaction", L"originBlock");
}

KaDbStub* KaDbBaseLongTransactionPEImpl::destinationBlock(const KaRxObject* pTransaction) const
{
  kaExtensionWaitsFor(pTransaction, L"KaDbLongTransaction", L"destinationBlock");
}
