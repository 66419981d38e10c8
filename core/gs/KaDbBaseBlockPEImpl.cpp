#include "KaDbBaseBlockPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

bool KaDbBaseBlockPEImpl::isFromExternalReference(const KaRxObject* pBlock) const
{
  kaCheckExtensionTarget(pBlock, L"KaDbBlockTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"isFromExternalReference waits for KaDbBlockTableRecord"));
}

KaDbStub* KaDbBaseBlockPEImpl::getLayoutId(const KaRxObject* pBlock) const
{
  kaCheckExtensionTarget(pBlock, L"KaDbBlockTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"getLayoutId waits for KaDbBlockTableRecord"));
}
