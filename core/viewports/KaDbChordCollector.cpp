/*
 * Flattens circles and arcs into point runs. circle and circularArc settle the normal and start
 * direction, arc samples the curve, and addRun applies the pushed transforms before the deriving
 * class gets the points in takeRun. A transform affects the shapes drawn between its push and its
 * pop.
 */
#include "KaDbChordCollector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool KaDbChordCollector::circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal)
{
  const KaGeVector3d n = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  arc(center, radius, n, n.perpVector().normal(), 2.0 * std::numbers::pi);
  return false;
}

bool KaDbChordCollector::circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                     const KaGeVector3d& startVector, double sweepAngle)
{
  const KaGeVector3d n = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  arc(center, radius, n, startVector.isZeroLength() ? n.perpVector().normal() : startVector.normal(), sweepAngle);
  return false;
}

bool KaDbChordCollector::pushModelTransform(const KaGeMatrix3d& xform)
{
  // The top entry holds the whole product, so addRun applies one matrix and a pop restores the
  // previous state.
  m_xforms.push_back(m_xforms.empty() ? xform : m_xforms.back() * xform);
  return true;
}

bool KaDbChordCollector::popModelTransform()
{
  if (!m_xforms.empty())
    m_xforms.pop_back();
  return true;
}

void KaDbChordCollector::addRun(std::vector<KaGePoint3d> run)
{
  if (!m_xforms.empty())
    for (KaGePoint3d& p : run)
      p = m_xforms.back() * p;
  takeRun(std::move(run));
}

void KaDbChordCollector::arc(const KaGePoint3d& center, double radius, const KaGeVector3d& n, const KaGeVector3d& start,
                             double sweep)
{
  const double dev = m_deviation > 0.0 ? m_deviation : radius * 1e-4;
  const double step = radius > dev ? 2.0 * std::acos(1.0 - dev / radius) : std::numbers::pi / 4.0;
  // With deviation 0, dev is radius / 10000, step about 0.0283, and a full circle gets 223 chords.
  const int count = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / std::max(step, 1e-6))), 4, 4096);
  const KaGeVector3d y = n.crossProduct(start).normal();
  std::vector<KaGePoint3d> run;
  // Includes count, since count chords need count + 1 points.
  for (int i = 0; i <= count; ++i)
  {
    const double a = sweep * i / count;
    run.push_back(center + start * (radius * std::cos(a)) + y * (radius * std::sin(a)));
  }
  addRun(std::move(run));
}
