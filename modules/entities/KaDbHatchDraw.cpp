#include "KaDbHatch.h"
#include "KaDbEntityGeometry.h"
#include "KaGeExtents3d.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <vector>

bool KaDbHatch::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // Curved edges followed within the drawer's deviation, else a thousandth of the boundary's size.
  double tol = pWd->deviation();
  if (!(tol > 0.0))
  {
    KaGeExtents3d box;
    if (getGeomExtents(box) != eOk)
      return true;
    tol = std::max((box.maxPoint() - box.minPoint()).length() * 1e-3, 1e-9);
  }
  const std::vector<std::vector<KaGePoint2d>> polygons = loopPolygons(tol);
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(normal());
  const KaGeVector3d n = normal();
  for (const std::vector<KaGePoint2d>& polygon : polygons)
  {
    std::vector<KaGePoint3d> points;
    for (const KaGePoint2d& q : polygon)
      points.push_back(KaGePoint3d(q.x, q.y, elevation()).transformBy(toWorld));
    if (points.size() < 2)
      continue;
    if (isSolidFill() && polygons.size() == 1 && points.size() >= 3)
      pWd->geometry().polygon(int(points.size()), points.data());
    points.push_back(points.front());
    pWd->geometry().polyline(int(points.size()), points.data(), &n);
  }
  return true;
}
