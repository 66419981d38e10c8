#include "KaDbBaseBlockPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

bool KaDbBaseBlockPEImpl::isFromExternalReference(const KaRxObject* pBlock) const
{
  kaExtensionWaitsFor(pBlock, L"KaDbBlockTableRecord", L"isFromExternalReference");
}

KaDbStub* KaDbBaseBlockPEImpl::getLayoutId(const KaRxObject* pBlock) const
{
  kaExtensionWaitsFor(pBlock, L"KaDbBlockTableRecord", L"getLayoutId");
}
