#ifndef KA_GEO_DATA_SYSTEM_PE_H
#define KA_GEO_DATA_SYSTEM_PE_H

#include "KaDbGeoCoordinateSystemPE.h"

// Makes the coordinate-system library's horizontal systems: 5 for a text it does not know.
class KaGeoDataSystemPE : public KaDbGeoCoordinateSystemPE
{
public:
  KaResult create(const KaString& text, KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const override;
  KaResult createAll(const KaGePoint3d& geoPoint, KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all) const override;
  KaResult createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all,
                     const KaDbGeoCoordinateSystemCategory* pCategory) const override;
};

#endif
