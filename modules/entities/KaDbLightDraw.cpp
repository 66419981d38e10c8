/*
 * Draws a light as a glyph per viewport and nothing for the world. After the tests that suppress
 * it, the view direction and camera up vector give a frame for a circle and cross facing the
 * viewer; a spot then adds a cone built on its own frame from position to target.
 */
#include "KaDbDatabase.h"
#include "KaDbLight.h"
#include "KaDbLightImpl.h"
#include "KaGiViewportDraw.h"

#include <algorithm>
#include <cmath>

namespace
{
// The glyph's radius in drawing units: a viewport draw knows no pixel size to hold it to.
constexpr double kLightGlyphSize = 1.0;
constexpr int kLightConeEdges = 4;
} // namespace

bool KaDbLight::subWorldDraw(KaGiWorldDraw*) const
{
  assertReadEnabled();
  return false;
}

void KaDbLight::subViewportDraw(KaGiViewportDraw* pVd) const
{
  assertReadEnabled();
  const KaDbLightImpl* p = KaDbLightImpl::getImpl(this);
  if (p->m_type == kDistant)
    return;
  if (const KaDbDatabase* pDb = database(); pDb && pDb->getLIGHTGLYPHDISPLAY() == 0)
    return;
  if (pVd->isPlotGeneration() && !p->m_plotGlyph)
    return;
  // A round sun with a cross, turned to face the view.
  KaGeVector3d view = pVd->viewport().viewDir();
  view = view.isZeroLength() ? KaGeVector3d::kZAxis : view.normal();
  KaGeVector3d up = pVd->viewport().getCameraUpVector();
  // Takes out the part of up that lies along the view, leaving it in the glyph's plane. If nothing
  // remains, the two were parallel and a perpendicular is chosen instead.
  up = up - view * up.dotProduct(view);
  up = up.isZeroLength() ? view.perpVector().normal() : up.normal();
  const KaGeVector3d right = up.crossProduct(view);
  const KaGePoint3d centre = p->m_position;
  const double r = kLightGlyphSize;
  KaGiGeometry& geometry = pVd->geometry();
  geometry.circle(centre, r / 2.0, view);
  for (const KaGeVector3d& axis : {right, up})
  {
    const KaGePoint3d ends[2] = {centre - axis * r, centre + axis * r};
    geometry.polyline(2, ends, &view);
  }
  if (p->m_type != kSpot)
    return;
  // The cone of its falloff, opening toward the target.
  KaGeVector3d aim = p->m_target - centre;
  // A target on the position gives no direction to normalise, so the cone is left out.
  if (aim.isZeroLength())
    return;
  aim = aim.normal();
  const KaGeVector3d side = aim.perpVector().normal();
  const KaGeVector3d other = aim.crossProduct(side);
  const double length = 2.0 * r;
  // The falloff is the full angle. At pi the half angle would be pi/2, where the tangent blows up;
  // the cap of 1.4 limits the radius to about 11.6.
  const double half = std::min(p->m_falloff / 2.0, 1.4);
  const double radius = length * std::tan(half);
  const KaGePoint3d mouth = centre + aim * length;
  for (int i = 0; i < kLightConeEdges; ++i)
  {
    const double a = 2.0 * M_PI * i / kLightConeEdges;
    const KaGePoint3d edge[2] = {centre, mouth + side * (radius * std::cos(a)) + other * (radius * std::sin(a))};
    geometry.polyline(2, edge);
  }
  geometry.circle(mouth, radius, aim);
}
