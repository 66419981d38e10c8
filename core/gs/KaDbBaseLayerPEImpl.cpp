/*
 * Reads and changes layer state through generic object pointers. Each method resolves its argument
 * with layerOf and forwards to the record, so the record stays the single holder of the state.
 */
#include "KaDbBaseLayerPEImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaExtensionTarget.h"

namespace
{
// Takes a const object yet returns a pointer to a non-const record, which lets getters and setters
// share it.
KaSmartPtr<KaDbLayerTableRecord> layerOf(const KaRxObject* pLayer)
{
  return kaExtensionTarget<KaDbLayerTableRecord>(pLayer, L"KaDbLayerTableRecord");
}
} // namespace

KaString KaDbBaseLayerPEImpl::name(const KaRxObject* pLayer) const
{
  return layerOf(pLayer)->getName();
}

bool KaDbBaseLayerPEImpl::isOff(const KaRxObject* pLayer) const
{
  return layerOf(pLayer)->isOff();
}

bool KaDbBaseLayerPEImpl::isFrozen(const KaRxObject* pLayer) const
{
  return layerOf(pLayer)->isFrozen();
}

void KaDbBaseLayerPEImpl::setIsOff(KaRxObject* pLayer, bool off) const
{
  layerOf(pLayer)->setIsOff(off);
}

void KaDbBaseLayerPEImpl::setIsFrozen(KaRxObject* pLayer, bool frozen) const
{
  layerOf(pLayer)->setIsFrozen(frozen);
}

KaDbStub* KaDbBaseLayerPEImpl::getLineType(const KaRxObject* pLayer) const
{
  return layerOf(pLayer)->linetypeObjectId();
}
