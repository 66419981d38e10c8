#include "KaDbBaseVisualStylePEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseVisualStylePEImpl::name(const KaRxObject* pStyle) const
{
  kaCheckExtensionTarget(pStyle, L"KaDbVisualStyle");
  throw KaError(eNotImplementedYet, KaString(L"name waits for the visual-style name of KaDbVisualStyle"));
}
