/*
 * Grows an axis-aligned box by taking minima and maxima per axis; the inverted starting bounds
 * make the first point become both corners.
 */
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

#include <algorithm>

KaGeExtents3d::KaGeExtents3d(const KaGePoint3d& min, const KaGePoint3d& max)
{
  addPoint(min);
  addPoint(max);
}

KaGeExtents3d& KaGeExtents3d::addPoint(const KaGePoint3d& p)
{
  for (int i = 0; i < 3; ++i)
  {
    m_min[i] = std::min(m_min[i], p[i]);
    m_max[i] = std::max(m_max[i], p[i]);
  }
  return *this;
}

KaGeExtents3d& KaGeExtents3d::addExt(const KaGeExtents3d& e)
{
  // Merging an empty box would bring in its 1e20 bounds.
  if (e.isValid())
  {
    addPoint(e.m_min);
    addPoint(e.m_max);
  }
  return *this;
}

KaGeExtents3d& KaGeExtents3d::transformBy(const KaGeMatrix3d& m)
{
  if (!isValid())
    return *this;
  KaGeExtents3d out;
  for (int corner = 0; corner < 8; ++corner)
  {
    // Bits 0, 1 and 2 choose the x, y and z bound: corner 5 is max x, min y, max z.
    KaGePoint3d p((corner & 1) ? m_max.x : m_min.x, (corner & 2) ? m_max.y : m_min.y, (corner & 4) ? m_max.z : m_min.z);
    out.addPoint(p.transformBy(m));
  }
  return *this = out;
}

bool KaGeExtents3d::contains(const KaGePoint3d& p, double tol) const
{
  for (int i = 0; i < 3; ++i)
    if (p[i] < m_min[i] - tol || p[i] > m_max[i] + tol)
      return false;
  return true;
}
