#ifndef KA_GEO_DATA_TRANSFORMER_H
#define KA_GEO_DATA_TRANSFORMER_H

#include "KaDbGeoCoordinateSystemTransformer.h"

// Converts points between two systems of the coordinate-system library; heights pass unchanged.
class KaGeoDataTransformer : public KaDbGeoCoordinateSystemTransformer
{
public:
  KaGeoDataTransformer(const KaString& source, const KaString& target) : m_source(source), m_target(target) {}

  KaResult getSourceCoordinateSystemId(KaString& id) const override;
  KaResult getTargetCoordinateSystemId(KaString& id) const override;
  // 5 for a point outside the systems' domain, the out point untouched.
  KaResult transformPoint(const KaGePoint3d& in, KaGePoint3d& out) const override;
  KaResult transformPoints(const KaArray<KaGePoint3d>& in, KaArray<KaGePoint3d>& out) const override;

  static KaResult transform(const KaString& source, const KaString& target, const KaGePoint3d& in, KaGePoint3d& out);

private:
  KaString m_source;
  KaString m_target;
};

#endif
