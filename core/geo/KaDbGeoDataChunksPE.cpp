/*
 * Finds the map drawing extension on the geographic data class, giving null while either class is
 * unregistered.
 */
#include "KaDbGeoDataChunksPE.h"
#include "KaDbGeoData.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoDataChunksPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaSmartPtr<KaDbGeoDataChunksPE> KaDbGeoDataChunksPE::attached()
{
  if (!KaDbGeoData::desc() || !desc())
    return KaSmartPtr<KaDbGeoDataChunksPE>();
  return cast(KaDbGeoData::desc()->getX(desc()).get());
}
