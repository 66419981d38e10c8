#include "KaGeoCs.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6378137.0;
// The latitude where the spherical Mercator square ends.
constexpr double kMercatorLatitude = 85.05112877980659;
} // namespace

const KaGeoCs* KaGeoCs::find(const KaString& text)
{
  static const KaGeoCs kLL84(L"LL84", kGeographic);
  static const KaGeoCs kMercatorSystem(L"WORLD-MERCATOR", kMercator);
  for (const KaGeoCs* p : {&kLL84, &kMercatorSystem})
    if (text.iCompare(p->m_id) == 0)
      return p;
  return nullptr;
}

void KaGeoCs::cartesianExtents(double& minX, double& minY, double& maxX, double& maxY) const
{
  if (m_kind == kGeographic)
  {
    geodeticExtents(minX, minY, maxX, maxY);
    return;
  }
  const double half = kPi * kRadius;
  minX = minY = -half;
  maxX = maxY = half;
}

void KaGeoCs::geodeticExtents(double& minLon, double& minLat, double& maxLon, double& maxLat) const
{
  minLon = -180.0;
  maxLon = 180.0;
  maxLat = m_kind == kGeographic ? 90.0 : kMercatorLatitude;
  minLat = -maxLat;
}

bool KaGeoCs::toLonLat(double x, double y, double& lon, double& lat) const
{
  if (m_kind == kGeographic)
  {
    lon = x;
    lat = y;
    return std::fabs(y) <= 90.0;
  }
  lon = x / kRadius * 180.0 / kPi;
  lat = (2.0 * std::atan(std::exp(y / kRadius)) - kPi / 2.0) * 180.0 / kPi;
  return std::isfinite(lon) && std::isfinite(lat);
}

bool KaGeoCs::fromLonLat(double lon, double lat, double& x, double& y) const
{
  if (m_kind == kGeographic)
  {
    x = lon;
    y = lat;
    return std::fabs(lat) <= 90.0;
  }
  if (std::fabs(lat) >= 90.0)
    return false;
  x = kRadius * lon * kPi / 180.0;
  y = kRadius * std::log(std::tan(kPi / 4.0 + lat * kPi / 360.0));
  return true;
}

bool KaGeoCs::transform(const KaString& source, const KaString& target, double x, double y, double& outX, double& outY)
{
  const KaGeoCs* pSource = find(source);
  const KaGeoCs* pTarget = find(target);
  double lon = 0.0, lat = 0.0;
  return pSource && pTarget && pSource->toLonLat(x, y, lon, lat) && pTarget->fromLonLat(lon, lat, outX, outY);
}
