/*
 * Supplies the last step of the inherited viewportDraw, which calls it only with an attached,
 * enabled extension, so pMap is not null here.
 */
#include "KaDbGeoDataProvidersString.h"
#include "KaDbGeoDataChunksPE.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoDataProvidersString, KaGiDrawable,
                           return KaRxObjectPtr(KaRxObjectImpl<KaDbGeoDataProvidersString>::createObject().get()););

void KaDbGeoDataProvidersString::drawThrough(KaDbGeoDataChunksPE* pMap, KaGiViewportDraw* pVd) const
{
  pMap->drawProvidersString(pVd);
}
