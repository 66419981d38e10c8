/*
 * Moves points by vectors and by 4x4 matrices, in place or as a new point.
 */
#include "KaGePoint3d.h"
#include "KaGeMatrix3d.h"

const KaGePoint3d KaGePoint3d::kOrigin(0.0, 0.0, 0.0);

KaGePoint3d& KaGePoint3d::operator+=(const KaGeVector3d& v)
{
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

KaGePoint3d& KaGePoint3d::operator-=(const KaGeVector3d& v)
{
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

KaGePoint3d& KaGePoint3d::transformBy(const KaGeMatrix3d& m)
{
  *this = m * *this;
  return *this;
}

bool KaGePoint3d::isEqualTo(const KaGePoint3d& p, const KaGeTol& tol) const
{
  return distanceTo(p) <= tol.equalPoint();
}

// The point counts as (x, y, z, 1), so column 3 adds the translation. With w = 2 the sums (4, 6,
// 8) become (2, 3, 4); with w = 0 they are returned undivided.
KaGePoint3d operator*(const KaGeMatrix3d& m, const KaGePoint3d& p)
{
  double rx = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
  double ry = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
  double rz = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3);
  double w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
  // Affine matrices have w == 1; a perspective row divides.
  if (w != 1.0 && w != 0.0)
    return {rx / w, ry / w, rz / w};
  return {rx, ry, rz};
}
