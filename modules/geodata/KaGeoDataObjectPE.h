#ifndef KA_GEO_DATA_OBJECT_PE_H
#define KA_GEO_DATA_OBJECT_PE_H

#include "KaDbGeoDataPE.h"

// Drawing points to longitude/latitude/altitude and back for a geographic data object. With a
// projected system the offset from the design point, turned to the north direction
// and scaled to the system's units, is added to the reference point's grid position; otherwise the object's
// unit-based matrices apply.
class KaGeoDataObjectPE : public KaDbGeoDataPE
{
public:
  KaResult transformFromLonLatAlt(const KaDbGeoData* pGeo, double lon, double lat, double alt, double& x, double& y,
                                  double& z) override;
  KaResult transformToLonLatAlt(const KaDbGeoData* pGeo, double x, double y, double z, double& lon, double& lat,
                                double& alt) override;
  bool validateCoordinateSystem(const KaString& text) override;
  void geoCoordinateSystemWillChange(KaDbGeoData* pGeo, const KaString& text) override;
  void geoCoordinateSystemChanged(KaDbGeoData* pGeo, const KaString& text) override;
};

#endif
