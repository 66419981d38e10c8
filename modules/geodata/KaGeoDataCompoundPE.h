#ifndef KA_GEO_DATA_COMPOUND_PE_H
#define KA_GEO_DATA_COMPOUND_PE_H

#include "KaDbGeoCompoundCoordinateSystemPE.h"

// Makes compound systems of the coordinate-system library's horizontal ones: 5 for a text it does not know.
class KaGeoDataCompoundPE : public KaDbGeoCompoundCoordinateSystemPE
{
public:
  KaResult create(const KaString& text, KaSmartPtr<KaDbGeoCompoundCoordinateSystem>& pSystem) const override;
  // A known horizontal system with no vertical one.
  KaResult verify(const KaString& horizontal, const KaString& vertical) const override;
};

#endif
