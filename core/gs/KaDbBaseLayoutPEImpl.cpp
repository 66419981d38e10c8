#include "KaDbBaseLayoutPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLayoutPEImpl::name(const KaRxObject* pLayout) const
{
  kaCheckExtensionTarget(pLayout, L"KaDbLayout");
  throw KaError(eNotImplementedYet, KaString(L"name waits for KaDbLayout"));
}

bool KaDbBaseLayoutPEImpl::isModelLayout(const KaRxObject* pLayout) const
{
  kaCheckExtensionTarget(pLayout, L"KaDbLayout");
  throw KaError(eNotImplementedYet, KaString(L"isModelLayout waits for KaDbLayout"));
}

KaDbStub* KaDbBaseLayoutPEImpl::getBlock(const KaRxObject* pLayout) const
{
  kaCheckExtensionTarget(pLayout, L"KaDbLayout");
  throw KaError(eNotImplementedYet, KaString(L"getBlock waits for KaDbLayout"));
}
