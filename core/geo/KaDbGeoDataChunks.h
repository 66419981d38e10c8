#ifndef KA_DB_GEO_DATA_CHUNKS_H
#define KA_DB_GEO_DATA_CHUNKS_H

#include "KaDbGeoDataMapDrawable.h"
#include "KaRxMembers.h"

// The map image tiles in a view.
class KA_EXPORT KaDbGeoDataChunks : public KaDbGeoDataMapDrawable
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoDataChunks);

protected:
  void drawThrough(KaDbGeoDataChunksPE* pMap, KaGiViewportDraw* pVd) const override;
};

#endif
