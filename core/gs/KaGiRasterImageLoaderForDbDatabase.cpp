/*
 * Answers a request for a raster image by checking the context's class and then throwing
 * eNotImplementedYet, so no call returns an image.
 */
#include "KaGiRasterImageLoaderForDbDatabase.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaRxObjectPtr KaGiRasterImageLoaderForDbDatabase::loadRasterImage(KaRxObject* pContext,
                                                                  const KaString& /*fileName*/) const
{
  kaCheckExtensionTarget(pContext, L"KaGiContextForDbDatabase");
  throw KaError(eNotImplementedYet,
                KaString(L"loadRasterImage waits for the raster image services of the graphics system"));
}
