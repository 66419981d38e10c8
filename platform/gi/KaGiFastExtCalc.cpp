/*
 * Gathers a bounding box from drawing calls: drawEntity passes this object to the drawable first
 * as its traits, then as its drawing target, and the geometry comes back through the methods here.
 * Each point passes through the top of a transform stack whose entries are already composed, so
 * pushes and pops must pair up. Nested drawables re-enter through draw and share the same stack
 * and box.
 */
#include "KaGiFastExtCalc.h"
#include "KaGiDrawable.h"

#include <cmath>
#include <numbers>

namespace
{
// Nested blocks deeper than this are a cycle in a damaged drawing.
constexpr int kMaxDepth = 64;
} // namespace

void KaGiFastExtCalc::add(const KaGePoint3d& point)
{
  m_extents.addPoint(m_xforms.empty() ? point : m_xforms.back() * point);
}

void KaGiFastExtCalc::drawEntity(const KaGiDrawable* pDrawable)
{
  if (!pDrawable)
    return;
  pDrawable->setAttributes(this);
  pDrawable->worldDraw(this);
}

bool KaGiFastExtCalc::polyline(int count, const KaGePoint3d* points, const KaGeVector3d*)
{
  for (int i = 0; i < count; ++i)
    add(points[i]);
  return false;
}

bool KaGiFastExtCalc::polygon(int count, const KaGePoint3d* points)
{
  return polyline(count, points);
}

bool KaGiFastExtCalc::circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal)
{
  const KaGeVector3d n = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  return circularArc(center, radius, n, n.perpVector(), 2.0 * std::numbers::pi);
}

bool KaGiFastExtCalc::circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                  const KaGeVector3d& startVector, double sweepAngle)
{
  const KaGeVector3d n = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  // Drops the part of startVector along n so that u and v span the arc's plane; a start parallel
  // to the normal leaves nothing, and a perpendicular of n stands in.
  KaGeVector3d u = startVector - n * startVector.dotProduct(n);
  if (u.isZeroLength())
    u = n.perpVector();
  u = u.normal() * radius;
  const KaGeVector3d v = n.crossProduct(u);
  const KaGeMatrix3d m = m_xforms.empty() ? KaGeMatrix3d::kIdentity : m_xforms.back();
  const KaGePoint3d c = m * center;
  const KaGeVector3d mu = m * u;
  const KaGeVector3d mv = m * v;
  const double twoPi = 2.0 * std::numbers::pi;
  if (std::fabs(sweepAngle) >= twoPi)
    sweepAngle = twoPi;
  auto pointAt = [&](double t) { return c + mu * std::cos(t) + mv * std::sin(t); };
  auto within = [&](double t) {
    double a = sweepAngle >= 0 ? t : -t;
    double s = std::fabs(sweepAngle);
    a = std::fmod(a, twoPi);
    if (a < 0)
      a += twoPi;
    return a <= s;
  };
  m_extents.addPoint(pointAt(0.0));
  m_extents.addPoint(pointAt(sweepAngle));
  const double cu[3] = {mu.x, mu.y, mu.z};
  const double cv[3] = {mv.x, mv.y, mv.z};
  // Each coordinate c + a cos t + b sin t is extreme where tan t = b / a.
  for (int i = 0; i < 3; ++i)
  {
    if (cu[i] == 0.0 && cv[i] == 0.0)
      continue;
    const double t = std::atan2(cv[i], cu[i]);
    // The second angle is the opposite extreme. For a unit quarter arc from +X about Z, x tests 0
    // and pi and keeps 0, y keeps pi/2 only.
    for (double tt : {t, t + std::numbers::pi})
      if (within(tt))
        m_extents.addPoint(pointAt(tt));
  }
  return false;
}

bool KaGiFastExtCalc::pushModelTransform(const KaGeMatrix3d& xform)
{
  m_xforms.push_back(m_xforms.empty() ? xform : m_xforms.back() * xform);
  return false;
}

bool KaGiFastExtCalc::popModelTransform()
{
  if (!m_xforms.empty())
    m_xforms.pop_back();
  return false;
}

bool KaGiFastExtCalc::draw(const KaGiDrawable* pDrawable)
{
  // True asks the caller to stop. Draws nested 64 deep still run; the next one is refused.
  if (m_depth >= kMaxDepth)
    return true;
  ++m_depth;
  drawEntity(pDrawable);
  --m_depth;
  return false;
}
