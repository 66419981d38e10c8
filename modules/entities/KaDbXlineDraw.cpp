/*
 * Draws the endless line through two points: the base and the base plus the unit direction.
 */
#include "KaDbXline.h"
#include "KaGiWorldDraw.h"

bool KaDbXline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaGePoint3d base = basePoint();
  pWd->subEntityTraits().setSelectionMarker(1);
  pWd->geometry().xline(base, base + unitDir());
  return true;
}
