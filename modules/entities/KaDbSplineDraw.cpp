/*
 * Draws a spline by sampling its curve to a tolerance and handing the points to the drawer as one
 * polyline.
 */
#include "KaDbSpline.h"
#include "KaGeExtents3d.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <vector>

bool KaDbSpline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaGeNurbCurve3d c = curve();
  if (!c.isValid())
    return true;
  double tol = pWd->deviation();
  if (!(tol > 0.0))
  {
    const KaGeExtents3d box = c.extents();
    // The floor keeps the tolerance above zero when the curve's box has no size.
    tol = std::max((box.maxPoint() - box.minPoint()).length() * 1e-3, 1e-9);
  }
  const std::vector<KaGePoint3d> points = c.sample(tol);
  if (!points.empty())
    pWd->geometry().polyline(int(points.size()), points.data(), nullptr);
  return true;
}
