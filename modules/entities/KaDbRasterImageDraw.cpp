/*
 * Draws a raster image as outlines only. subWorldDraw chooses the whole image, the clip boundary,
 * or both for an inverted clip, and drawOutline maps the pixels to a closed polyline in world
 * coordinates.
 */
#include "KaDbRasterImage.h"
#include "KaDbRasterImageImpl.h"
#include "KaGiWorldDraw.h"

#include <vector>

namespace
{
void drawOutline(const KaDbRasterImage* pImage, KaGiWorldDraw* pWd, std::vector<KaGePoint2d> outline)
{
  // Two points are opposite corners: (0,0) and (4,3) become (0,0), (4,0), (4,3), (0,3).
  if (outline.size() == 2)
    outline = {outline[0], KaGePoint2d(outline[1].x, outline[0].y), outline[1],
               KaGePoint2d(outline[0].x, outline[1].y)};
  if (outline.size() < 3)
    return;
  std::vector<KaGePoint3d> points;
  for (const KaGePoint2d& pixel : outline)
    points.push_back(pImage->pixelToWorld(pixel));
  points.push_back(points.front());
  pWd->geometry().polyline(int(points.size()), points.data(), nullptr);
}
} // namespace

bool KaDbRasterImage::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbRasterImageImpl* p = KaDbRasterImageImpl::getImpl(this);
  const bool clipped = p->m_clipping && !p->m_clip.empty();
  if (!clipped || p->m_clipInverted)
    drawOutline(this, pWd, p->wholeImage());
  if (clipped)
    drawOutline(this, pWd, p->m_clip);
  return true;
}
