#include "KaDbLine.h"
#include "KaGiWorldDraw.h"

bool KaDbLine::subWorldDraw(KaGiWorldDraw* pWd) const
{
  const KaGePoint3d points[2] = {startPoint(), endPoint()};
  const KaGeVector3d n = normal();
  pWd->geometry().polyline(2, points, &n);
  return true;
}
