/*
 * Draws per view only, and viewportDraw looks the map extension up at each call, so attaching,
 * detaching or disabling it takes effect at the next draw.
 */
#include "KaDbGeoDataMapDrawable.h"
#include "KaDbGeoDataChunksPE.h"

unsigned KaDbGeoDataMapDrawable::setAttributes(KaGiDrawableTraits*) const
{
  return kDrawableNone;
}

bool KaDbGeoDataMapDrawable::worldDraw(KaGiWorldDraw*) const
{
  return false;
}

void KaDbGeoDataMapDrawable::viewportDraw(KaGiViewportDraw* pVd) const
{
  KaSmartPtr<KaDbGeoDataChunksPE> pMap = KaDbGeoDataChunksPE::attached();
  if (!pMap.isNull() && pMap->isEnabled())
    drawThrough(pMap.get(), pVd);
}
