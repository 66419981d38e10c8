/*
 * Answers for one shared library definition. The horizontal part is a new wrapper around that same
 * definition on each call, and getDefinition gives the library's id, not its WKT.
 */
#include "KaGeoDataCompoundSystem.h"
#include "KaGeoCs.h"
#include "KaGeoDataCoordinateSystem.h"
#include "KaRxObjectImpl.h"

KaResult KaGeoDataCompoundSystem::getHorizontalCoordinateSystem(KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const
{
  pSystem = KaRxObjectImpl<KaGeoDataCoordinateSystem, KaDbGeoCoordinateSystem>::createObject(m_pSystem);
  return eOk;
}

KaResult KaGeoDataCompoundSystem::getVerticalCoordinateSystem(KaSmartPtr<KaDbGeoVerticalCoordinateSystem>&) const
{
  return static_cast<KaResult>(420);
}

KaResult KaGeoDataCompoundSystem::getDefinition(KaString& definition) const
{
  definition = m_pSystem->id();
  return eOk;
}

KaResult KaGeoDataCompoundSystem::getWktRepresentation(KaString& wkt) const
{
  // An empty text is how the library's failure shows here; wkt then keeps its old value.
  const KaString text = m_pSystem->wkt();
  if (text.isEmpty())
    return eNotApplicable;
  wkt = text;
  return eOk;
}
