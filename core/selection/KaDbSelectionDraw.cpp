/*
 * Collects the geometry an entity draws as chains of world points instead of displaying it.
 * drawEntity starts the process, and the entity's worldDraw calls back into the primitives, which
 * turn curves into line segments. A nested drawable comes back through draw, which extends the
 * path of entity ids while it is drawn. Each chain is stored with the path and marker in force
 * when it began.
 */
#include "KaDbSelectionDraw.h"
#include "KaDbEntity.h"
#include "KaGiDrawable.h"

#include <cmath>
#include <numbers>

namespace
{
// Nested blocks deeper than this are a cycle in a damaged drawing.
constexpr int kMaxDepth = 64;
} // namespace

void KaDbSelectionDraw::drawEntity(const KaGiDrawable* pDrawable)
{
  if (!pDrawable)
    return;
  pDrawable->setAttributes(this);
  pDrawable->worldDraw(this);
}

std::vector<KaGePoint3d>& KaDbSelectionDraw::newChain()
{
  // The three lists grow together, so one index serves all of them. The returned reference holds
  // only until the next chain is added.
  m_chainPaths.push_back(m_path);
  m_chainMarkers.push_back(m_marker);
  return m_chains.emplace_back();
}

bool KaDbSelectionDraw::polyline(int count, const KaGePoint3d* points, const KaGeVector3d*)
{
  if (count <= 0 || !points)
    return false;
  std::vector<KaGePoint3d>& chain = newChain();
  chain.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    chain.push_back(toWorld(points[i]));
  return false;
}

bool KaDbSelectionDraw::xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint)
{
  const KaGePoint3d a = toWorld(firstPoint);
  const KaGeVector3d d = toWorld(secondPoint) - a;
  std::vector<KaGePoint3d>& chain = newChain();
  if (d.isZeroLength())
    chain.push_back(a);
  else
    chain = {a - d.normal() * kEndlessReach, a, a + d.normal() * kEndlessReach};
  return false;
}

bool KaDbSelectionDraw::ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint)
{
  const KaGePoint3d a = toWorld(basePoint);
  const KaGeVector3d d = toWorld(throughPoint) - a;
  std::vector<KaGePoint3d>& chain = newChain();
  chain.push_back(a);
  if (!d.isZeroLength())
    chain.push_back(a + d.normal() * kEndlessReach);
  return false;
}

bool KaDbSelectionDraw::polygon(int count, const KaGePoint3d* points)
{
  polyline(count, points);
  // Closes the outline by repeating the first point, so 4 corners give 5 points.
  if (count > 1)
    m_chains.back().push_back(m_chains.back().front());
  return false;
}

bool KaDbSelectionDraw::circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal)
{
  const KaGeVector3d n = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  return circularArc(center, radius, n, n.perpVector(), 2.0 * std::numbers::pi);
}

bool KaDbSelectionDraw::circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                    const KaGeVector3d& startVector, double sweepAngle)
{
  const KaGeVector3d n = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  // Removes the part of the start vector along the normal, leaving it in the arc's plane. If
  // nothing is left, any perpendicular serves as the start.
  KaGeVector3d u = startVector - n * startVector.dotProduct(n);
  if (u.isZeroLength())
    u = n.perpVector();
  u = u.normal() * radius;
  const KaGeVector3d v = n.crossProduct(u);
  const double twoPi = 2.0 * std::numbers::pi;
  if (std::fabs(sweepAngle) > twoPi)
    sweepAngle = sweepAngle > 0 ? twoPi : -twoPi;
  // Segments follow the sweep: a quarter turn gets a quarter of kCircleSegments, rounded up. The
  // minimum of 2 means even a zero sweep yields three points.
  const int segments = std::max(2, static_cast<int>(std::ceil(std::fabs(sweepAngle) / twoPi * kCircleSegments)));
  std::vector<KaGePoint3d>& chain = newChain();
  for (int i = 0; i <= segments; ++i)
  {
    const double t = sweepAngle * i / segments;
    chain.push_back(toWorld(center + u * std::cos(t) + v * std::sin(t)));
  }
  return false;
}

bool KaDbSelectionDraw::pushModelTransform(const KaGeMatrix3d& xform)
{
  // Each entry is the full product down to that level, so the last one alone is the current
  // transform and a pop needs no inverse.
  m_xforms.push_back(m_xforms.empty() ? xform : m_xforms.back() * xform);
  return false;
}

bool KaDbSelectionDraw::popModelTransform()
{
  if (!m_xforms.empty())
    m_xforms.pop_back();
  return false;
}

bool KaDbSelectionDraw::draw(const KaGiDrawable* pDrawable)
{
  // Returns before anything is pushed, so path, marker and depth stay balanced.
  if (m_depth >= kMaxDepth)
    return true;
  const KaDbEntity* pEntity = dynamic_cast<const KaDbEntity*>(pDrawable);
  // A drawable without an object id adds nothing to the path; its chains are listed under the
  // entities around it.
  const bool named = pEntity && !pEntity->objectId().isNull();
  if (named)
    m_path.push_back(pEntity->objectId());
  // The nested drawable's markers are its own; the drawing around it goes on under the one it had.
  const std::intptr_t outer = m_marker;
  m_marker = 0;
  ++m_depth;
  drawEntity(pDrawable);
  --m_depth;
  m_marker = outer;
  if (named)
    m_path.pop_back();
  return false;
}
