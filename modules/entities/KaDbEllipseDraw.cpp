/*
 * Draws an ellipse or elliptical arc as a single polyline of chords, evenly spaced in parameter,
 * through points taken from pointAtParam.
 */
#include "KaDbEllipse.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

bool KaDbEllipse::subWorldDraw(KaGiWorldDraw* pWd) const
{
  const double major = majorAxis().length();
  if (!(major > 0.0) || !std::isfinite(major))
    return true;
  const double start = startParam();
  double sweep = endParam() - start;
  if (sweep <= 0.0)
    sweep += 2.0 * std::numbers::pi;
  const double dev = pWd->deviation() > 0.0 ? pWd->deviation() : major * 1e-4;
  // A chord spanning this angle strays dev from a circle of the major radius. With dev at its
  // default, step is about 0.02828 and a whole ellipse takes 223 chords.
  const double step = major > dev ? 2.0 * std::acos(1.0 - dev / major) : std::numbers::pi / 4.0;
  const int count = std::clamp(static_cast<int>(std::ceil(sweep / std::max(step, 1e-6))), 4, 4096);
  std::vector<KaGePoint3d> points;
  points.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i <= count; ++i)
    points.push_back(pointAtParam(start + sweep * i / count));
  const KaGeVector3d n = normal();
  pWd->geometry().polyline(static_cast<int>(points.size()), points.data(), &n);
  return true;
}
