#include "KaGiVisualStyleImpl.h"

KaSmartPtr<KaGiVisualStyleImpl> KaGiVisualStyleImpl::createObject()
{
  return KaRxObjectImpl<KaGiVisualStyleImpl>::createObject();
}

bool KaGiVisualStyleImpl::setTrait(int id, const KaGiVariant* pValue, int operation)
{
  if ((id != 21 && id != 23) || !pValue || pValue->type() != KaGiVariant::kInt)
    return KaGiVisualStyleDataContainer::setTrait(id, pValue, operation);
  const KaInt32 narrowed =
      id == 21 ? static_cast<KaInt16>(pValue->asInt()) : static_cast<KaInt32>(static_cast<KaUInt16>(pValue->asInt()));
  const KaGiVariant v(narrowed);
  return KaGiVisualStyleDataContainer::setTrait(id, &v, operation);
}
