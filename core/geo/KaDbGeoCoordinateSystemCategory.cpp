/*
 * Passes the request for the categories to the extension found through desc(), which fills the
 * caller's array by reference.
 */
#include "KaDbGeoCoordinateSystemCategory.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemCategoryPE.h"
#include "KaDbGeoForward.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCoordinateSystemCategory, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbGeoCoordinateSystemCategory::createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystemCategory>>& all)
{
  return kadbGeoForward<KaDbGeoCoordinateSystemCategoryPE>(
      desc(), [&](KaDbGeoCoordinateSystemCategoryPE* pPE) { return pPE->createAll(all); });
}
