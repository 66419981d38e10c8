#ifndef KA_GI_RASTER_IMAGE_LOADER_FOR_DB_DATABASE_H
#define KA_GI_RASTER_IMAGE_LOADER_FOR_DB_DATABASE_H

#include "KaGiRasterImageLoaderPE.h"

// Loads the raster images of drawables drawn in a database context.
class KA_EXPORT KaGiRasterImageLoaderForDbDatabase : public KaGiRasterImageLoaderPE
{
public:
  KaRxObjectPtr loadRasterImage(KaRxObject* pContext, const KaString& fileName) const override;
};

#endif
