/*
 * Wraps library systems in coordinate-system objects: one by its text, those whose extents hold a
 * point, or the whole catalogue. Both createAll overloads fill a local array and then assign it,
 * so what the caller's array held before is replaced, not extended.
 */
#include "KaGeoDataSystemPE.h"
#include "KaGeoCs.h"
#include "KaGeoDataCoordinateSystem.h"
#include "KaRxObjectImpl.h"

namespace
{
// What the createAll overloads choose from; create is not bound to it. An id added here must be
// one that KaGeoCs::find knows, because the loops use the result directly.
const wchar_t* const kCatalogue[] = {L"LL84", L"WORLD-MERCATOR"};
}

KaResult KaGeoDataSystemPE::create(const KaString& text, KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const
{
  std::shared_ptr<const KaGeoCs> pFound = KaGeoCs::find(text);
  if (!pFound)
    return eInvalidInput;
  pSystem = KaRxObjectImpl<KaGeoDataCoordinateSystem, KaDbGeoCoordinateSystem>::createObject(pFound);
  return eOk;
}

KaResult KaGeoDataSystemPE::createAll(const KaGePoint3d& geoPoint, KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all) const
{
  KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>> found;
  for (const wchar_t* id : kCatalogue)
  {
    std::shared_ptr<const KaGeoCs> pSystem = KaGeoCs::find(id);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    pSystem->geodeticExtents(minX, minY, maxX, maxY);
    // Points on the border count as inside, and the height plays no part.
    if (geoPoint.x >= minX && geoPoint.x <= maxX && geoPoint.y >= minY && geoPoint.y <= maxY)
      found.append(KaRxObjectImpl<KaGeoDataCoordinateSystem, KaDbGeoCoordinateSystem>::createObject(pSystem));
  }
  all = found;
  return eOk;
}

KaResult KaGeoDataSystemPE::createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all,
                                      const KaDbGeoCoordinateSystemCategory*) const
{
  KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>> found;
  for (const wchar_t* id : kCatalogue)
    found.append(KaRxObjectImpl<KaGeoDataCoordinateSystem, KaDbGeoCoordinateSystem>::createObject(KaGeoCs::find(id)));
  all = found;
  return eOk;
}
