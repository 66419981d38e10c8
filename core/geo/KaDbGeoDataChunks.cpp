/*
 * Registers the tile drawable as a class that can be created and forwards its drawing to the map
 * extension.
 */
#include "KaDbGeoDataChunks.h"
#include "KaDbGeoDataChunksPE.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoDataChunks, KaGiDrawable,
                           return KaRxObjectPtr(KaRxObjectImpl<KaDbGeoDataChunks>::createObject().get()););

void KaDbGeoDataChunks::drawThrough(KaDbGeoDataChunksPE* pMap, KaGiViewportDraw* pVd) const
{
  pMap->drawChunks(pVd);
}
