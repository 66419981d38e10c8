/*
 * Presents one library definition through the core's coordinate-system interface. The definition
 * is constant and held by shared pointer, so several wrappers can use the same one without copying
 * it.
 */
#ifndef KA_GEO_DATA_COORDINATE_SYSTEM_H
#define KA_GEO_DATA_COORDINATE_SYSTEM_H

#include "KaDbGeoCoordinateSystem.h"

#include <memory>

class KaGeoCs;

// A horizontal coordinate system of the coordinate-system library, as the core's interface.
class KaGeoDataCoordinateSystem : public KaDbGeoCoordinateSystem
{
public:
  // The system must not be null: the getters dereference it without a test.
  explicit KaGeoDataCoordinateSystem(std::shared_ptr<const KaGeoCs> pSystem) : m_pSystem(std::move(pSystem)) {}

  KaResult getId(KaString& id) const override;
  KaResult getType(int& type) const override;
  KaResult getUnit(KaDb::UnitsValue& unit) const override;
  KaResult getUnitScale(double& scale) const override;
  KaResult getProjectionCode(int& code) const override;
  KaResult getCartesianExtents(KaGePoint2d& minimum, KaGePoint2d& maximum) const override;
  KaResult getGeodeticExtents(KaGePoint2d& minimum, KaGePoint2d& maximum) const override;
  KaResult upgradeDefinition(KaString& definition) const override;
  KaResult downgradeDefinition(KaString& definition) const override;

  // The pointer is borrowed: it is good only while this object or another owner keeps the
  // definition alive.
  const KaGeoCs* system() const { return m_pSystem.get(); }

private:
  std::shared_ptr<const KaGeoCs> m_pSystem;
};

#endif
