#ifndef KA_GEO_DATA_COMPOUND_SYSTEM_H
#define KA_GEO_DATA_COMPOUND_SYSTEM_H

#include "KaDbGeoCompoundCoordinateSystem.h"

#include <memory>

class KaGeoCs;

// A system of the coordinate-system library, with no vertical part.
class KaGeoDataCompoundSystem : public KaDbGeoCompoundCoordinateSystem
{
public:
  explicit KaGeoDataCompoundSystem(std::shared_ptr<const KaGeoCs> pSystem) : m_pSystem(std::move(pSystem)) {}

  KaResult getHorizontalCoordinateSystem(KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const override;
  // 420: the library's systems have no vertical part here.
  KaResult getVerticalCoordinateSystem(KaSmartPtr<KaDbGeoVerticalCoordinateSystem>& pSystem) const override;
  KaResult getDefinition(KaString& definition) const override;
  // 4 ("Not applicable") when the library cannot write the system as WKT.
  KaResult getWktRepresentation(KaString& wkt) const override;

private:
  std::shared_ptr<const KaGeoCs> m_pSystem;
};

#endif
