#include "KaDbBaseBlockRefPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaDbStub* KaDbBaseBlockRefPEImpl::blockId(const KaRxObject* pBlockRef) const
{
  kaExtensionWaitsFor(pBlockRef, L"KaDbBlockReference", L"blockId");
}
