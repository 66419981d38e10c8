/*
 * Looks a text up with KaGeoCs::find and wraps the system found in a compound object. The caller's
 * pointer is assigned only on success, so a failed create leaves it as it was.
 */
#include "KaGeoDataCompoundPE.h"
#include "KaGeoCs.h"
#include "KaGeoDataCompoundSystem.h"
#include "KaRxObjectImpl.h"

KaResult KaGeoDataCompoundPE::create(const KaString& text, KaSmartPtr<KaDbGeoCompoundCoordinateSystem>& pSystem) const
{
  std::shared_ptr<const KaGeoCs> pFound = KaGeoCs::find(text);
  if (!pFound)
    return eInvalidInput;
  pSystem = KaRxObjectImpl<KaGeoDataCompoundSystem, KaDbGeoCompoundCoordinateSystem>::createObject(pFound);
  return eOk;
}

KaResult KaGeoDataCompoundPE::verify(const KaString& horizontal, const KaString& vertical) const
{
  return KaGeoCs::find(horizontal) && vertical.isEmpty() ? eOk : eInvalidInput;
}
