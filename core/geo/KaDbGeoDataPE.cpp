/*
 * Passes two-identifier notices on to the single-text form with the vertical identifier dropped,
 * so an extension overriding only that form still hears them; attached gives null while either
 * class has no descriptor.
 */
#include "KaDbGeoDataPE.h"
#include "KaDbGeoData.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoDataPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbGeoDataPE::geoCoordinateSystemWillChange(KaDbGeoData* pGeo, const KaString& horizontalId, const KaString&)
{
  geoCoordinateSystemWillChange(pGeo, horizontalId);
}

void KaDbGeoDataPE::geoCoordinateSystemChanged(KaDbGeoData* pGeo, const KaString& horizontalId, const KaString&)
{
  geoCoordinateSystemChanged(pGeo, horizontalId);
}

KaSmartPtr<KaDbGeoDataPE> KaDbGeoDataPE::attached()
{
  if (!KaDbGeoData::desc() || !desc())
    return KaSmartPtr<KaDbGeoDataPE>();
  return cast(KaDbGeoData::desc()->getX(desc()).get());
}
