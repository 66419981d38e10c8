/*
 * Draws the wrapped drawable through a substitute world draw whose geometry is built with the
 * selection set.
 */
#include "KaGiFilteringDrawable.h"

#include "KaFilteredGiGeometry.h"
#include "KaFilteredGiWorldDraw.h"

bool KaGiFilteringDrawable::worldDraw(KaGiWorldDraw* pWd) const
{
  if (!pWd)
    return true;
  KaFilteredGiGeometry geometry(pWd->geometry(), m_pSet);
  KaFilteredGiWorldDraw worldDraw(*pWd, geometry);
  return m_pDrawable->worldDraw(&worldDraw);
}
