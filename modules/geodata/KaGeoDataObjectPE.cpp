/*
 * Converts between drawing points and longitude, latitude and altitude by one of two paths:
 * through the grid of a projected system, or through the object's own matrices when
 * projectedSystemOf gives null. The two transforms undo each other's steps, so a change of sign,
 * scale or order in one must be mirrored in the other. Results are written only after the last
 * step that can fail.
 */
#include "KaGeoDataObjectPE.h"
#include "KaDbGeoData.h"
#include "KaGeoCs.h"

#include <cmath>

namespace
{
// The object's projected system, or null.
std::shared_ptr<const KaGeoCs> projectedSystemOf(const KaDbGeoData* pGeo)
{
  // A geographic system has no planar grid to add offsets in, and an unknown coordinate type does
  // not say how to read the reference point, so both give null.
  std::shared_ptr<const KaGeoCs> pSystem = KaGeoCs::find(pGeo->coordinateSystem());
  return pSystem && pSystem->kind() != KaGeoCs::kGeographic && pGeo->coordinateType() != KaDbGeoData::kCoordTypUnknown
             ? pSystem
             : nullptr;
}

// The reference point's position in the system's own coordinates.
bool referenceGrid(const KaDbGeoData* pGeo, const KaGeoCs* pSystem, double& x, double& y)
{
  const KaGePoint3d reference = pGeo->referencePoint();
  // With the local type the reference point already holds grid coordinates; otherwise its x is a
  // longitude and its y a latitude.
  if (pGeo->coordinateType() == KaDbGeoData::kCoordTypLocal)
  {
    x = reference.x;
    y = reference.y;
    return true;
  }
  return pSystem->fromLonLat(reference.x, reference.y, x, y);
}
} // namespace

KaResult KaGeoDataObjectPE::transformToLonLatAlt(const KaDbGeoData* pGeo, double x, double y, double z, double& lon,
                                                 double& lat, double& alt)
{
  if (!pGeo)
    return eNullObjectPointer;
  const KaGePoint3d design = pGeo->designPoint();
  const KaGeVector3d d(x - design.x, y - design.y, z - design.z);
  const std::shared_ptr<const KaGeoCs> pSystem = projectedSystemOf(pGeo);
  if (!pSystem)
  {
    const KaGePoint3d lla = pGeo->getMatrixToLLA() * KaGePoint3d(d.x, d.y, d.z);
    lon = lla.x;
    lat = lla.y;
    alt = lla.z;
    return eOk;
  }
  double gx = 0.0, gy = 0.0;
  if (!referenceGrid(pGeo, pSystem.get(), gx, gy))
    return eInvalidInput;
  const double a = pGeo->northDirection();
  // Drawing units to the system's own units.
  const double scale = pGeo->horizontalUnitScale() / pSystem->unitScale();
  // Turns the offset by the angle a, then scales it: with a = pi/2 and scale 2, the offset (3, 0)
  // adds (0, 6) to the grid position.
  gx += (d.x * std::cos(a) - d.y * std::sin(a)) * scale;
  gy += (d.x * std::sin(a) + d.y * std::cos(a)) * scale;
  double outLon = 0.0, outLat = 0.0;
  if (!pSystem->toLonLat(gx, gy, outLon, outLat))
    return eInvalidInput;
  lon = outLon;
  lat = outLat;
  alt = pGeo->referencePoint().z + d.z * pGeo->verticalUnitScale();
  return eOk;
}

KaResult KaGeoDataObjectPE::transformFromLonLatAlt(const KaDbGeoData* pGeo, double lon, double lat, double alt,
                                                   double& x, double& y, double& z)
{
  if (!pGeo)
    return eNullObjectPointer;
  const KaGePoint3d design = pGeo->designPoint();
  const std::shared_ptr<const KaGeoCs> pSystem = projectedSystemOf(pGeo);
  if (!pSystem)
  {
    const KaGePoint3d d = pGeo->getMatrixFromLLA() * KaGePoint3d(lon, lat, alt);
    x = design.x + d.x;
    y = design.y + d.y;
    z = design.z + d.z;
    return eOk;
  }
  double rx = 0.0, ry = 0.0, gx = 0.0, gy = 0.0;
  const double scale = pGeo->horizontalUnitScale() / pSystem->unitScale();
  // Both scales are divisors further down, so a zero in either is refused here.
  if (!referenceGrid(pGeo, pSystem.get(), rx, ry) || !pSystem->fromLonLat(lon, lat, gx, gy) || scale == 0.0 ||
      pGeo->verticalUnitScale() == 0.0)
    return eInvalidInput;
  const double a = pGeo->northDirection();
  const double ex = (gx - rx) / scale, ey = (gy - ry) / scale;
  // The turn by -a, after the scale was divided out: the grid offset (0, 6) with scale 2 and a =
  // pi/2 gives ex = 0, ey = 3, and so (3, 0) again.
  x = design.x + ex * std::cos(a) + ey * std::sin(a);
  y = design.y - ex * std::sin(a) + ey * std::cos(a);
  z = design.z + (alt - pGeo->referencePoint().z) / pGeo->verticalUnitScale();
  return eOk;
}

bool KaGeoDataObjectPE::validateCoordinateSystem(const KaString& text)
{
  return text.isEmpty() || KaGeoCs::find(text) != nullptr;
}

// Nothing of the module follows the drawing's system.
void KaGeoDataObjectPE::geoCoordinateSystemWillChange(KaDbGeoData*, const KaString&)
{
}

void KaGeoDataObjectPE::geoCoordinateSystemChanged(KaDbGeoData*, const KaString&)
{
}
