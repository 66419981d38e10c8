/*
 * Answers layout queries by resolving the object to a layout on each call and forwarding, so name,
 * model flag and block reflect the layout's present state.
 */
#include "KaDbBaseLayoutPEImpl.h"
#include "KaDbLayout.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLayoutPEImpl::name(const KaRxObject* pLayout) const
{
  return kaExtensionTarget<KaDbLayout>(pLayout, L"KaDbLayout")->getLayoutName();
}

bool KaDbBaseLayoutPEImpl::isModelLayout(const KaRxObject* pLayout) const
{
  return kaExtensionTarget<KaDbLayout>(pLayout, L"KaDbLayout")->modelType();
}

KaDbStub* KaDbBaseLayoutPEImpl::getBlock(const KaRxObject* pLayout) const
{
  return kaExtensionTarget<KaDbLayout>(pLayout, L"KaDbLayout")->getBlockTableRecordId();
}
