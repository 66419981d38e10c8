#include "KaDbBaseBlockRefPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaDbStub* KaDbBaseBlockRefPEImpl::blockId(const KaRxObject* pBlockRef) const
{
  kaCheckExtensionTarget(pBlockRef, L"KaDbBlockReference");
  throw KaError(eNotImplementedYet, KaString(L"blockId waits for KaDbBlockReference"));
}
