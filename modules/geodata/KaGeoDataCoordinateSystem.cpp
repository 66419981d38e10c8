#include "KaGeoDataCoordinateSystem.h"
#include "KaGeoCs.h"

KaResult KaGeoDataCoordinateSystem::getId(KaString& id) const
{
  id = m_pSystem->id();
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::getType(int& type) const
{
  type = m_pSystem->type();
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::getUnit(KaDb::UnitsValue& unit) const
{
  unit = static_cast<KaDb::UnitsValue>(m_pSystem->unit());
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::getUnitScale(double& scale) const
{
  scale = m_pSystem->unitScale();
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::getProjectionCode(int& code) const
{
  code = m_pSystem->projectionCode();
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::getCartesianExtents(KaGePoint2d& minimum, KaGePoint2d& maximum) const
{
  m_pSystem->cartesianExtents(minimum.x, minimum.y, maximum.x, maximum.y);
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::getGeodeticExtents(KaGePoint2d& minimum, KaGePoint2d& maximum) const
{
  m_pSystem->geodeticExtents(minimum.x, minimum.y, maximum.x, maximum.y);
  return eOk;
}

// The catalogue's definitions are the same in every file version.
KaResult KaGeoDataCoordinateSystem::upgradeDefinition(KaString& definition) const
{
  definition = m_pSystem->id();
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::downgradeDefinition(KaString& definition) const
{
  definition = m_pSystem->id();
  return eOk;
}
