/*
 * Draws an underlay as the closed outline of its clip boundary in world coordinates, or nothing
 * when there are fewer than two points.
 */
#include "KaDbUnderlayReference.h"
#include "KaDbUnderlayReferenceImpl.h"
#include "KaGiWorldDraw.h"

#include <vector>

bool KaDbUnderlayReference::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbUnderlayReferenceImpl* p = KaDbUnderlayReferenceImpl::getImpl(this);
  if (p->m_clip.size() < 2)
    return true;
  std::vector<KaGePoint2d> outline = p->m_clip;
  if (outline.size() == 2)
    outline = {outline[0], KaGePoint2d(outline[1].x, outline[0].y), outline[1],
               KaGePoint2d(outline[0].x, outline[1].y)};
  std::vector<KaGePoint3d> points;
  for (const KaGePoint2d& point : outline)
    points.push_back(p->toWorld(point));
  // The first point is repeated to close the line, so a two-point rectangle is sent as five
  // points.
  points.push_back(points.front());
  pWd->geometry().polyline(int(points.size()), points.data(), nullptr);
  return true;
}
