#ifndef KA_GEO_DATA_COMPOUND_SYSTEM_H
#define KA_GEO_DATA_COMPOUND_SYSTEM_H

#include "KaDbGeoCompoundCoordinateSystem.h"

class KaGeoCs;

// A catalogue system with no vertical part.
class KaGeoDataCompoundSystem : public KaDbGeoCompoundCoordinateSystem
{
public:
  explicit KaGeoDataCompoundSystem(const KaGeoCs* pSystem) : m_pSystem(pSystem) {}

  KaResult getHorizontalCoordinateSystem(KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const override;
  // 420: the catalogue has no vertical systems.
  KaResult getVerticalCoordinateSystem(KaSmartPtr<KaDbGeoVerticalCoordinateSystem>& pSystem) const override;
  KaResult getDefinition(KaString& definition) const override;
  KaResult getWktRepresentation(KaString& wkt) const override;

private:
  const KaGeoCs* m_pSystem;
};

#endif
