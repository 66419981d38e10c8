#include "KaDbSolid.h"
#include "KaGiWorldDraw.h"

#include <vector>

bool KaDbSolid::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // The files' corner order crosses the outline; a corner that repeats the one before (a triangle's) goes.
  std::vector<KaGePoint3d> outline;
  for (KaUInt16 i : {0, 1, 3, 2})
  {
    KaGePoint3d point;
    if (getPointAt(i, point) == eOk && (outline.empty() || !point.isEqualTo(outline.back())))
      outline.push_back(point);
  }
  if (outline.size() > 1 && outline.back().isEqualTo(outline.front()))
    outline.pop_back();
  if (outline.size() >= 3)
    pWd->geometry().polygon(int(outline.size()), outline.data());
  else if (!outline.empty())
    pWd->geometry().polyline(int(outline.size()), outline.data(), nullptr);
  return true;
}
