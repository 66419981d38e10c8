/*
 * Routes the static makers of horizontal systems to the extension found through desc(). The
 * arguments and the result pass through unchanged.
 */
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemPE.h"
#include "KaDbGeoForward.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCoordinateSystem, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbGeoCoordinateSystem::create(const KaString& text, KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem)
{
  return kadbGeoForward<KaDbGeoCoordinateSystemPE>(
      desc(), [&](KaDbGeoCoordinateSystemPE* pPE) { return pPE->create(text, pSystem); });
}

// Selects by a geographic point; the order of the arguments tells this overload from the one that
// takes a category.
KaResult KaDbGeoCoordinateSystem::createAll(const KaGePoint3d& geoPoint,
                                            KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all)
{
  return kadbGeoForward<KaDbGeoCoordinateSystemPE>(
      desc(), [&](KaDbGeoCoordinateSystemPE* pPE) { return pPE->createAll(geoPoint, all); });
}

// The category is passed on as a pointer without a null check, so the extension decides what null
// means.
KaResult KaDbGeoCoordinateSystem::createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all,
                                            const KaDbGeoCoordinateSystemCategory* pCategory)
{
  return kadbGeoForward<KaDbGeoCoordinateSystemPE>(
      desc(), [&](KaDbGeoCoordinateSystemPE* pPE) { return pPE->createAll(all, pCategory); });
}
