/*
 * Hands both creation calls to the extension attached to this class and returns its result
 * unchanged; the lookup is repeated at each call, so no extension is held between calls.
 */
#include "KaDbGeoVerticalCoordinateSystem.h"
#include "KaDbGeoForward.h"
#include "KaDbGeoVerticalCoordinateSystemPE.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoVerticalCoordinateSystem, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbGeoVerticalCoordinateSystem::create(const KaString& text,
                                                 KaSmartPtr<KaDbGeoVerticalCoordinateSystem>& pSystem)
{
  // Capturing by reference works because kadbGeoForward runs the lambda before it returns and
  // keeps no copy.
  return kadbGeoForward<KaDbGeoVerticalCoordinateSystemPE>(
      desc(), [&](KaDbGeoVerticalCoordinateSystemPE* pPE) { return pPE->create(text, pSystem); });
}

KaResult KaDbGeoVerticalCoordinateSystem::createAll(KaArray<KaSmartPtr<KaDbGeoVerticalCoordinateSystem>>& all,
                                                    const KaDbGeoCoordinateSystemCategory* pCategory)
{
  return kadbGeoForward<KaDbGeoVerticalCoordinateSystemPE>(
      desc(), [&](KaDbGeoVerticalCoordinateSystemPE* pPE) { return pPE->createAll(all, pCategory); });
}
