#include "KaDbBaseLayoutPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLayoutPEImpl::name(const KaRxObject* pLayout) const
{
  kaExtensionWaitsFor(pLayout, L"KaDbLayout", L"name");
}

bool KaDbBaseLayoutPEImpl::isModelLayout(const KaRxObject* pLayout) const
{
  kaExtensionWaitsFor(pLayout, L"KaDbLayout", L"isModelLayout");
}

KaDbStub* KaDbBaseLayoutPEImpl::getBlock(const KaRxObject* pLayout) const
{
  kaExtensionWaitsFor(pLayout, L"KaDbLayout", L"getBlock");
}
