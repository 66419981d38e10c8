#include "KaDbCircle.h"
#include "KaGiWorldDraw.h"

bool KaDbCircle::subWorldDraw(KaGiWorldDraw* pWd) const
{
  pWd->geometry().circle(center(), radius(), normal());
  return true;
}
