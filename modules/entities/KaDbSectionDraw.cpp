/*
 * Draws the section as one polyline through its vertices; with fewer than two it draws nothing and
 * still returns true.
 */
#include "KaDbSection.h"
#include "KaGiWorldDraw.h"

#include <vector>

bool KaDbSection::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const std::vector<KaGePoint3d> points = vertices();
  if (points.size() > 1)
    pWd->geometry().polyline(int(points.size()), points.data(), nullptr);
  return true;
}
