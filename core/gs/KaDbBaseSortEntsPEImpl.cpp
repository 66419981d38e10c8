#include "KaDbBaseSortEntsPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaDbHandle KaDbBaseSortEntsPEImpl::getSortHandle(const KaRxObject* pSortents, KaDbStub* /*pEntityId*/) const
{
  kaCheckExtensionTarget(pSortents, L"KaDbSortentsTable");
  throw KaError(eNotImplementedYet, KaString(L"getSortHandle waits for KaDbSortentsTable"));
}
