/*
 * Draws the ray through its base point and the point one unit further along.
 */
#include "KaDbRay.h"
#include "KaGiWorldDraw.h"

bool KaDbRay::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaGePoint3d base = basePoint();
  pWd->subEntityTraits().setSelectionMarker(1);
  pWd->geometry().ray(base, base + unitDir());
  return true;
}
