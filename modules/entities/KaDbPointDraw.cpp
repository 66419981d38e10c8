#include "KaDbPoint.h"

#include "KaDbDatabase.h"
#include "KaDbEntityGeometry.h"
#include "KaError.h"
#include "KaGiWorldDraw.h"
#include "KaResBuf.h"

#include <cmath>
#include <numbers>

namespace
{
// The height of the drawing area. The drawer tells no view size, so the active view's height (VIEWSIZE)
// stands for it, else the drawing's extents, else its limits.
double pointDrawAreaHeight(KaDbDatabase* pDb)
{
  try
  {
    KaResBufPtr pSize = pDb->getSysVar(L"VIEWSIZE");
    if (!pSize.isNull())
    {
      const double size = pSize->getDouble();
      if (size > 0.0 && std::isfinite(size))
        return size;
    }
  }
  catch (const KaError&)
  {
  }
  const double extents = pDb->getEXTMAX().y - pDb->getEXTMIN().y;
  if (extents > 0.0 && extents < 1e19)
    return extents;
  const double limits = pDb->getLIMMAX().y - pDb->getLIMMIN().y;
  return limits > 0.0 ? limits : 1.0;
}
} // namespace

bool KaDbPoint::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaGePoint3d point = position();
  KaDbDatabase* pDb = database();
  const int mode = pDb ? pDb->getPDMODE() : 0;
  const int figure = mode & 0x1F;
  KaGiGeometry& geometry = pWd->geometry();
  if (figure == 0 || figure > 4)
    geometry.polyline(1, &point);
  if (mode == 0 || mode == 1)
    return true;
  // PDSIZE: an absolute size, 0 a twentieth of the drawing area's height, negative a percentage of it.
  double size = pDb->getPDSIZE();
  if (!(size > 0.0))
    size = pointDrawAreaHeight(pDb) * (size < 0.0 ? -size / 100.0 : 0.05);
  if (!std::isfinite(size))
    return true;
  // The figure lies in the point's plane, turned as the coordinate system it was made in.
  const KaGeVector3d n = normal();
  const KaGeMatrix3d plane = KaGeMatrix3d::rotation(ecsRotation(), n) * kaEntityOcsToWorld(n);
  const KaGeVector3d xAxis = (plane * KaGeVector3d::kXAxis) * (size / 2.0);
  const KaGeVector3d yAxis = (plane * KaGeVector3d::kYAxis) * (size / 2.0);
  const auto at = [&](double x, double y) { return point + xAxis * x + yAxis * y; };
  const auto line = [&](const KaGePoint3d& a, const KaGePoint3d& b) {
    const KaGePoint3d ends[2] = {a, b};
    geometry.polyline(2, ends, &n);
  };
  switch (figure)
  {
  case 2:
    line(at(-1, 0), at(1, 0));
    line(at(0, -1), at(0, 1));
    break;
  case 3:
    line(at(-1, -1), at(1, 1));
    line(at(-1, 1), at(1, -1));
    break;
  case 4:
    line(point, at(0, 1));
    break;
  default:
    break;
  }
  if (mode & 32)
    geometry.circle(point, size / 2.0, n);
  if (mode & 64)
  {
    const KaGePoint3d square[5] = {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1), at(-1, -1)};
    geometry.polyline(5, square, &n);
  }
  return true;
}
