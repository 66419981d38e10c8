#include "KaDbHatch.h"
#include "KaDbHatchImpl.h"
#include "KaDbHatchScaleContextData.h"

#include "KaCmEntityColor.h"
#include "KaDbEntityGeometry.h"
#include "KaGeExtents3d.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// A pattern far finer than its area (a tiny scale over a whole site plan) would draw millions of lines
// and keep the drawer busy for minutes: past these counts the hatch draws its outline instead.
constexpr std::size_t kMaxHatchDrawLines = 20000;
constexpr std::size_t kMaxHatchDrawPieces = 200000;
} // namespace

bool KaDbHatch::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  // Curved edges followed within the drawer's deviation, else a thousandth of the boundary's size.
  double tol = pWd->deviation();
  if (!(tol > 0.0))
  {
    KaGeExtents3d box;
    if (getGeomExtents(box) != eOk)
      return true;
    tol = std::max((box.maxPoint() - box.minPoint()).length() * 1e-3, 1e-9);
  }
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(normal());
  const KaGeVector3d n = normal();
  const auto world = [&](const KaGePoint2d& q) { return KaGePoint3d(q.x, q.y, elevation()).transformBy(toWorld); };
  KaGiGeometry& geometry = pWd->geometry();
  const std::vector<std::vector<KaGePoint2d>> areas = p->fillAreas(tol);
  bool drawn = false;
  if (isGradient() || isSolidFill())
  {
    // A gradient shows as a solid fill of its first colour.
    if (isGradient() && !gradientColors().empty())
    {
      const GradientColor& first = gradientColors().front();
      KaCmEntityColor color;
      if (first.rgb >= 0)
        color.setRGB(KaUInt8((first.rgb >> 16) & 0xFF), KaUInt8((first.rgb >> 8) & 0xFF), KaUInt8(first.rgb & 0xFF));
      else
        color.setColorIndex(first.colorIndex);
      pWd->subEntityTraits().setTrueColor(color);
    }
    pWd->subEntityTraits().setFillType(KaGiSubEntityTraits::kGiFillAlways);
    if (areas.size() == 1)
    {
      std::vector<KaGePoint3d> points;
      for (const KaGePoint2d& q : areas.front())
        points.push_back(world(q));
      geometry.polygon(int(points.size()), points.data());
      drawn = true;
    }
    else if (!areas.empty())
    {
      // A polygon cannot hold holes: the area even-odd as trapezoids.
      std::vector<std::array<KaGePoint2d, 4>> pieces;
      if (KaDbHatchImpl::fillSolidPieces(areas, kMaxHatchDrawPieces, pieces))
      {
        for (const auto& piece : pieces)
        {
          if (pWd->regenAbort())
            return true;
          const KaGePoint3d quad[4] = {world(piece[0]), world(piece[1]), world(piece[3]), world(piece[2])};
          geometry.polygon(4, quad);
        }
        drawn = true;
      }
    }
  }
  else
  {
    // An annotative hatch shows the pattern of the scale that applies now, as its context data keep it.
    KaHatchPatternManager::Pattern scaled;
    if (pWd->regenType() <= 6 && p->contextDataManager() && p->isAnnotativeForRendering())
    {
      const KaDbHatchScaleContextDataPtr pData =
          KaDbHatchScaleContextData::cast(p->getCurrentContextData(this).get());
      if (!pData.isNull())
        scaled = pData->patternLines();
    }
    std::vector<std::array<KaGePoint2d, 2>> pieces;
    bool found = false;
    if (p->fillPatternPieces(this, areas, kMaxHatchDrawLines, kMaxHatchDrawPieces, pieces, found, &scaled) && found)
    {
      for (const auto& piece : pieces)
      {
        if (pWd->regenAbort())
          return true;
        const KaGePoint3d ends[2] = {world(piece[0]), world(piece[1])};
        geometry.polyline(ends[0] == ends[1] ? 1 : 2, ends, &n);
      }
      drawn = true;
    }
  }
  if (drawn)
    return true;
  // Too fine a pattern, one nobody knows, or a fill too complex: the outline shows where the hatch is.
  for (const std::vector<KaGePoint2d>& polygon : loopPolygons(tol))
  {
    std::vector<KaGePoint3d> points;
    for (const KaGePoint2d& q : polygon)
      points.push_back(world(q));
    if (points.size() < 2)
      continue;
    points.push_back(points.front());
    geometry.polyline(int(points.size()), points.data(), &n);
  }
  return true;
}
