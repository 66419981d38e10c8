/*
 * Measures the straight-line distance of plane points; equality is that distance against the point
 * tolerance, bound included.
 */
#include "KaGePoint2d.h"

#include <cmath>

const KaGePoint2d KaGePoint2d::kOrigin(0.0, 0.0);

double KaGePoint2d::distanceTo(const KaGePoint2d& p) const
{
  return std::hypot(x - p.x, y - p.y);
}

bool KaGePoint2d::isEqualTo(const KaGePoint2d& p, const KaGeTol& tol) const
{
  return distanceTo(p) <= tol.equalPoint();
}
