#ifndef KA_DB_GEO_DATA_CHUNKS_PE_H
#define KA_DB_GEO_DATA_CHUNKS_PE_H

#include "KaRxMembers.h"

class KaGiViewportDraw;

// Attached by the outside geographic module to the geographic data class: draws the map tiles and the
// map provider's text into a view.
class KA_EXPORT KaDbGeoDataChunksPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoDataChunksPE);

  virtual void drawChunks(KaGiViewportDraw* pVd) = 0;
  virtual void drawProvidersString(KaGiViewportDraw* pVd) = 0;
  // Kept for the module; the core does not call it.
  virtual void reserved() = 0;
  // Whether the map drawables draw anything now.
  virtual bool isEnabled() = 0;

  // The extension attached to the geographic data class, or null.
  static KaSmartPtr<KaDbGeoDataChunksPE> attached();
};

#endif
