#ifndef KA_DB_GEO_DATA_MAP_DRAWABLE_H
#define KA_DB_GEO_DATA_MAP_DRAWABLE_H

#include "KaGiDrawable.h"

class KaDbGeoDataChunksPE;

// A transient drawable of the map in a view: it sets no attributes, draws nothing for all views, and in
// each view hands the drawing to the geographic module's map extension when that is attached and enabled.
class KA_EXPORT KaDbGeoDataMapDrawable : public KaGiDrawable
{
public:
  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;
  bool worldDraw(KaGiWorldDraw* pWd) const override;
  void viewportDraw(KaGiViewportDraw* pVd) const override;

protected:
  // The extension's drawing of this drawable's part of the map.
  virtual void drawThrough(KaDbGeoDataChunksPE* pMap, KaGiViewportDraw* pVd) const = 0;
};

#endif
