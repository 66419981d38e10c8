/*
 * Draws the inherited spline when it is valid, and otherwise a polyline worked out from the axis,
 * start point, turns and turn height. Values that give no coil draw nothing and still answer true.
 */
#include "KaDbHelix.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

bool KaDbHelix::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  if (curve().isValid())
    return KaDbSpline::subWorldDraw(pWd);
  const KaGeVector3d axis = axisVector();
  if (axis.isZeroLength() || !(turns() > 0.0))
    return true;
  const KaGeVector3d z = axis.normal();
  const KaGePoint3d base = axisPoint();
  KaGeVector3d x = startPoint() - base;
  // Only the part square to the axis is kept; its length is the radius drawn, not baseRadius.
  x -= z * x.dotProduct(z);
  if (x.isZeroLength())
    return true;
  const double radius = x.length();
  x = x.normal();
  // Counterclockwise about the axis when right-handed.
  const KaGeVector3d y = isRightHanded() ? z.crossProduct(x) : x.crossProduct(z);
  constexpr int kPerTurn = 64;
  // One point more than segments: 3 turns give 193 points. At least two keep the divisor count - 1
  // above zero.
  const int count = std::max(2, int(std::ceil(turns() * kPerTurn)) + 1);
  std::vector<KaGePoint3d> points;
  for (int i = 0; i < count; ++i)
  {
    const double t = turns() * i / (count - 1);
    const double a = 2.0 * std::numbers::pi * t;
    points.push_back(base + x * (radius * std::cos(a)) + y * (radius * std::sin(a)) + z * (turnHeight() * t));
  }
  pWd->geometry().polyline(int(points.size()), points.data(), nullptr);
  return true;
}
