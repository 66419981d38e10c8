#include "KaDbPoint.h"
#include "KaGiWorldDraw.h"

bool KaDbPoint::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaGePoint3d point = position();
  pWd->geometry().polyline(1, &point);
  return true;
}
