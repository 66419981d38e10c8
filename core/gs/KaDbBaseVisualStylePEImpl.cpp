/*
 * Fetches a visual style's name, turning the style's out parameter into a return value.
 */
#include "KaDbBaseVisualStylePEImpl.h"
#include "KaDbVisualStyle.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseVisualStylePEImpl::name(const KaRxObject* pStyle) const
{
  KaString styleName;
  kaExtensionTarget<KaDbVisualStyle>(pStyle, L"KaDbVisualStyle")->name(styleName);
  return styleName;
}
