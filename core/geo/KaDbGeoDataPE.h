#ifndef KA_DB_GEO_DATA_PE_H
#define KA_DB_GEO_DATA_PE_H

#include "KaGePoint3d.h"
#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoData;

// What the outside geographic module attaches to the geographic data class: conversions to and from
// longitude/latitude/altitude, the check of a coordinate-system text and the change notifications.
class KA_EXPORT KaDbGeoDataPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoDataPE);

  virtual KaResult transformFromLonLatAlt(const KaDbGeoData* pGeo, double lon, double lat, double alt, double& x,
                                          double& y, double& z) = 0;
  virtual KaResult transformToLonLatAlt(const KaDbGeoData* pGeo, double x, double y, double z, double& lon,
                                        double& lat, double& alt) = 0;
  virtual bool validateCoordinateSystem(const KaString& text) = 0;
  virtual void geoCoordinateSystemWillChange(KaDbGeoData* pGeo, const KaString& text) = 0;
  virtual void geoCoordinateSystemChanged(KaDbGeoData* pGeo, const KaString& text) = 0;
  virtual void geoCoordinateSystemWillChange(KaDbGeoData* pGeo, const KaString& horizontalId,
                                             const KaString& verticalId);
  virtual void geoCoordinateSystemChanged(KaDbGeoData* pGeo, const KaString& horizontalId,
                                          const KaString& verticalId);

  // The extension attached to the geographic data class, or null.
  static KaSmartPtr<KaDbGeoDataPE> attached();
};

#endif
