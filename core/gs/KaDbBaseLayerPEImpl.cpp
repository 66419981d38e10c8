#include "KaDbBaseLayerPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLayerPEImpl::name(const KaRxObject* pLayer) const
{
  kaCheckExtensionTarget(pLayer, L"KaDbLayerTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"name waits for KaDbLayerTableRecord"));
}

bool KaDbBaseLayerPEImpl::isOff(const KaRxObject* pLayer) const
{
  kaCheckExtensionTarget(pLayer, L"KaDbLayerTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"isOff waits for KaDbLayerTableRecord"));
}

bool KaDbBaseLayerPEImpl::isFrozen(const KaRxObject* pLayer) const
{
  kaCheckExtensionTarget(pLayer, L"KaDbLayerTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"isFrozen waits for KaDbLayerTableRecord"));
}

void KaDbBaseLayerPEImpl::setIsOff(KaRxObject* pLayer, bool /*off*/) const
{
  kaCheckExtensionTarget(pLayer, L"KaDbLayerTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"setIsOff waits for KaDbLayerTableRecord"));
}

void KaDbBaseLayerPEImpl::setIsFrozen(KaRxObject* pLayer, bool /*frozen*/) const
{
  kaCheckExtensionTarget(pLayer, L"KaDbLayerTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"setIsFrozen waits for KaDbLayerTableRecord"));
}

KaDbStub* KaDbBaseLayerPEImpl::getLineType(const KaRxObject* pLayer) const
{
  kaCheckExtensionTarget(pLayer, L"KaDbLayerTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"getLineType waits for KaDbLayerTableRecord"));
}
