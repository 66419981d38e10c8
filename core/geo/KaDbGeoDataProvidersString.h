/*
 * Makes the map drawable base concrete by supplying drawThrough alone; whether and when it runs
 * stays with the base.
 */
#ifndef KA_DB_GEO_DATA_PROVIDERS_STRING_H
#define KA_DB_GEO_DATA_PROVIDERS_STRING_H

#include "KaDbGeoDataMapDrawable.h"
#include "KaRxMembers.h"

// The map provider's text in a view.
class KA_EXPORT KaDbGeoDataProvidersString : public KaDbGeoDataMapDrawable
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoDataProvidersString);

protected:
  void drawThrough(KaDbGeoDataChunksPE* pMap, KaGiViewportDraw* pVd) const override;
};

#endif
