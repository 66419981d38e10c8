#ifndef KA_GEO_DATA_TRANSFORMER_PE_H
#define KA_GEO_DATA_TRANSFORMER_PE_H

#include "KaDbGeoCoordinateSystemTransformerPE.h"

// Conversions between systems of the coordinate-system library named by identifier.
class KaGeoDataTransformerPE : public KaDbGeoCoordinateSystemTransformerPE
{
public:
  KaResult transformPoint(const KaString& source, const KaString& target, const KaGePoint3d& in,
                          KaGePoint3d& out) const override;
  KaResult transformPoints(const KaString& source, const KaString& target, const KaArray<KaGePoint3d>& in,
                           KaArray<KaGePoint3d>& out) const override;
  // 5 when either system is unknown.
  KaResult create(const KaString& source, const KaString& target,
                  KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& pTransformer) const override;
};

#endif
