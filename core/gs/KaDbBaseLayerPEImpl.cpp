#include "KaDbBaseLayerPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLayerPEImpl::name(const KaRxObject* pLayer) const
{
  kaExtensionWaitsFor(pLayer, L"KaDbLayerTableRecord", L"name");
}

bool KaDbBaseLayerPEImpl::isOff(const KaRxObject* pLayer) const
{
  kaExtensionWaitsFor(pLayer, L"KaDbLayerTableRecord", L"isOff");
}

bool KaDbBaseLayerPEImpl::isFrozen(const KaRxObject* pLayer) const
{
  kaExtensionWaitsFor(pLayer, L"KaDbLayerTableRecord", L"isFrozen");
}

void KaDbBaseLayerPEImpl::setIsOff(KaRxObject* pLayer, bool /*off*/) const
{
  kaExtensionWaitsFor(pLayer, L"KaDbLayerTableRecord", L"setIsOff");
}

void KaDbBaseLayerPEImpl::setIsFrozen(KaRxObject* pLayer, bool /*frozen*/) const
{
  kaExtensionWaitsFor(pLayer, L"KaDbLayerTableRecord", L"setIsFrozen");
}

KaDbStub* KaDbBaseLayerPEImpl::getLineType(const KaRxObject* pLayer) const
{
  kaExtensionWaitsFor(pLayer, L"KaDbLayerTableRecord", L"getLineType");
}
