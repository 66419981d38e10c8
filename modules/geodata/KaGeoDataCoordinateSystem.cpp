/*
 * Forwards each question to the KaGeoCs the object holds and hands the answer out through
 * reference parameters. Only the two extents can report that there is no answer; the other methods
 * return eOk with whatever the library gives.
 */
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
  // The number is cast unchanged, so the library's unit() has to count in the values of
  // KaDb::UnitsValue.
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
  // The library writes into locals, so when it has no extents both corner points stay as the
  // caller had them.
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  if (!m_pSystem->cartesianExtents(x0, y0, x1, y1))
    return eNotApplicable;
  minimum.set(x0, y0);
  maximum.set(x1, y1);
  return eOk;
}

KaResult KaGeoDataCoordinateSystem::getGeodeticExtents(KaGePoint2d& minimum, KaGePoint2d& maximum) const
{
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  if (!m_pSystem->geodeticExtents(x0, y0, x1, y1))
    return eNotApplicable;
  minimum.set(x0, y0);
  maximum.set(x1, y1);
  return eOk;
}

// The library's definitions are the same in every file version.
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
