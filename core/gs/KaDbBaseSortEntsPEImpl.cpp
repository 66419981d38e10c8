#include "KaDbBaseSortEntsPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaDbHandle KaDbBaseSortEntsPEImpl::getSortHandle(const KaRxObject* pSortents, KaDbStub* /*pEntityId*/) const
{
  kaExtensionWaitsFor(pSortents, L"KaDbSortentsTable", L"getSortHandle");
}
