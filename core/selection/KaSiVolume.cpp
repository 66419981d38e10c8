/*
 * Tests boxes against a view pyramid held as up to six planes whose normals point inward. The
 * constructor derives the side planes from the eye and the field sizes; contains and intersects
 * then run aabbInsidePlane over the valid slots, and transform moves those same planes.
 */
#include "KaSiVolume.h"

#include <algorithm>
#include <cmath>

using KaSi::Volume;

void Volume::PlaneImpl::set(const KaGePoint3d& point, const KaGeVector3d& normal)
{
  m_point = point;
  m_normal = normal;
  m_d = -(normal.x * point.x + normal.y * point.y + normal.z * point.z);
}

void Volume::PlaneImpl::transformBy(const KaGeMatrix3d& m)
{
  KaGeVector3d n = m * m_normal;
  // Unit length keeps the plane value a distance, which aabbInsidePlane compares with the
  // tolerance.
  if (!n.isZeroLength())
    n = n.normal();
  set(m * m_point, n);
}

void Volume::PlaneImpl::getCoefficients(double& a, double& b, double& c, double& d) const
{
  a = m_normal.x;
  b = m_normal.y;
  c = m_normal.z;
  d = m_d;
}

double Volume::fovToPlane(double angle, double distance)
{
  // Angles are in radians: pi/2 at distance 10 gives 20, and fovFromPlane turns 20 at 10 back into
  // pi/2.
  return 2.0 * distance * std::tan(angle / 2.0);
}

double Volume::fovFromPlane(double size, double distance)
{
  return 2.0 * std::atan(size / distance / 2.0);
}

bool Volume::planeFromTri(const KaGePoint3d& a, const KaGePoint3d& b, const KaGePoint3d& c, PlaneImpl& plane)
{
  KaGeVector3d s = b - a, t = c - a;
  if (s.length() <= 1e-100 || t.length() <= 1e-100)
    return false;
  // With unit edges, the zero test on the cross product depends on the angle between them and not
  // on the triangle's size. Collinear points fail and leave the plane untouched.
  s = s * (1.0 / s.length());
  t = t * (1.0 / t.length());
  KaGeVector3d n = s.crossProduct(t);
  if (n.isZeroLength())
    return false;
  plane.set(a, n.normal());
  return true;
}

bool Volume::aabbInsidePlane(const KaGePoint3d& p1, const KaGePoint3d& p2, const PlaneImpl& plane, const KaGeTol& tol)
{
  double a, b, c, d;
  plane.getCoefficients(a, b, c, d);
  // With p1 the minimum and p2 the maximum, this picks the corner furthest along the normal;
  // swapped, the one furthest against it. For x >= 5 and a box from 0 to 8, the first gives 3 and
  // passes, the swapped call gives -5 and fails.
  const double x = a > 0 ? p2.x : p1.x;
  const double y = b > 0 ? p2.y : p1.y;
  const double z = c > 0 ? p2.z : p1.z;
  return a * x + b * y + c * z + d >= -tol.equalVector();
}

Volume::Volume(const KaGePoint3d& origin, const KaGeVector3d& direction, const KaGeVector3d& up,
               const KaGeVector3d& xAxis, double fieldX, double fieldY, bool xIsRatio, bool yIsRatio, bool nearPlane,
               double nearDistance, bool farPlane, double farDistance)
{
  // Kept at 1 or more so that the corners stay clear of the eye, which planeFromTri needs.
  const double p = std::max(nearDistance, 1.0);
  double w = 1.0, h = 1.0;
  if (!xIsRatio)
    w = fovToPlane(fieldX, p);
  if (!yIsRatio)
    h = fovToPlane(fieldY, p);
  // Both ratios are width over height, so the known side must be computed first: ratio 2 with h =
  // 10 gives w = 20.
  if (xIsRatio)
    w = fieldX * h;
  if (yIsRatio)
    h = w / fieldY;
  const auto unit = [](const KaGeVector3d& v) { return v.isZeroLength() ? v : v.normal(); };
  const KaGeVector3d dir = unit(direction);
  const KaGeVector3d hx = unit(xAxis) * (w / 2.0);
  const KaGeVector3d hy = unit(up) * (h / 2.0);
  const KaGePoint3d centre = origin + dir * p;
  const KaGePoint3d corners[4] = {centre - hx - hy, centre + hx - hy, centre + hx + hy, centre - hx + hy};
  // The normals point inward when xAxis runs along direction x up; the opposite xAxis would turn
  // them outward.
  for (int i = 0; i < 4; ++i)
    m_valid[i] = planeFromTri(corners[i], origin, corners[(i + 1) % 4], m_planes[i]);
  m_count = 4;
  if (nearPlane || farPlane)
  {
    // The far plane keeps slot 5 even without a near plane; slot 4 is then counted but skipped as
    // invalid.
    m_valid[4] = nearPlane;
    if (nearPlane)
      m_planes[4].set(origin + dir * nearDistance, dir);
    if (farPlane)
    {
      m_valid[5] = true;
      m_planes[5].set(origin + dir * farDistance, dir * -1.0);
      m_count = 6;
    }
    else
      m_count = 5;
  }
}

bool Volume::intersects(const KaGeExtents3d& extents, bool, const KaGeTol& tol) const
{
  // One plane with the whole box behind it proves a miss. A box beyond an edge may pass every
  // plane, so true does not prove a hit.
  for (unsigned i = 0; i < m_count; ++i)
    if (m_valid[i] && !aabbInsidePlane(extents.minPoint(), extents.maxPoint(), m_planes[i], tol))
      return false;
  return true;
}

bool Volume::contains(const KaGeExtents3d& extents, bool, const KaGeTol& tol) const
{
  for (unsigned i = 0; i < m_count; ++i)
    if (m_valid[i] && (!aabbInsidePlane(extents.minPoint(), extents.maxPoint(), m_planes[i], tol) ||
                       !aabbInsidePlane(extents.maxPoint(), extents.minPoint(), m_planes[i], tol)))
      return false;
  return true;
}

void Volume::transform(const KaGeMatrix3d& m)
{
  for (unsigned i = 0; i < m_count; ++i)
    if (m_valid[i])
      m_planes[i].transformBy(m);
}
