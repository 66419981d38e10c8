#ifndef KA_GI_RASTER_IMAGE_LOADER_P_E_H
#define KA_GI_RASTER_IMAGE_LOADER_P_E_H

#include "KaRxClassList.h"
#include "KaRxObjectPtr.h"

// Protocol extension of drawing contexts that loads the raster images their drawables refer to.
class KA_EXPORT KaGiRasterImageLoaderPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiRasterImageLoaderPE);

public:
  // The image of the file, found as the context's database finds files.
  virtual KaRxObjectPtr loadRasterImage(KaRxObject* pContext, const KaString& fileName) const = 0;
};

#endif
