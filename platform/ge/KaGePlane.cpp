/*
 * Keeps a plane as a point and a unit normal, so that a signed distance is one dot product with no
 * division.
 */
#include "KaGePlane.h"

#include "KaError.h"

#include <cmath>

KaGePlane::KaGePlane(const KaGePoint3d& point, const KaGeVector3d& normal)
{
  set(point, normal);
}

KaGePlane& KaGePlane::set(const KaGePoint3d& point, const KaGeVector3d& normal)
{
  const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  // The check comes before either member is written, so a throw leaves the old plane whole; a
  // length that overflows to infinity is refused too.
  if (!std::isfinite(length) || length <= 1e-300)
    throw KaError(eInvalidInput, KaString(L"a plane's normal"));
  m_point = point;
  m_normal = KaGeVector3d(normal.x / length, normal.y / length, normal.z / length);
  return *this;
}

double KaGePlane::signedDistanceTo(const KaGePoint3d& point) const
{
  return (point.x - m_point.x) * m_normal.x + (point.y - m_point.y) * m_normal.y + (point.z - m_point.z) * m_normal.z;
}

bool KaGePlane::isOn(const KaGePoint3d& point, double tol) const
{
  return std::fabs(signedDistanceTo(point)) <= tol;
}
