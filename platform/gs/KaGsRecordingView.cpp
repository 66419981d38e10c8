/*
 * Records view settings and computes from them the mapping between world, viewport and device. The
 * viewport is kept as fractions of the device rectangle, and the device forms of setViewport and
 * getViewport convert on each call. Both worldToDeviceMatrix and pointInViewport start from that
 * converted rectangle, so they follow the device rectangle as it is at the time of the call.
 */
#include "KaGsRecordingView.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void KaGsRecordingView::setView(const KaGePoint3d& position, const KaGePoint3d& target, const KaGeVector3d& upVector,
                                double fieldWidth, double fieldHeight, Projection projection)
{
  m_position = position;
  m_target = target;
  m_up = upVector;
  m_fieldWidth = fieldWidth;
  m_fieldHeight = fieldHeight;
  m_perspective = projection == kPerspective;
}

void KaGsRecordingView::setViewport(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight)
{
  m_lowerLeft = lowerLeft;
  m_upperRight = upperRight;
}

void KaGsRecordingView::getViewport(KaGePoint2d& lowerLeft, KaGePoint2d& upperRight) const
{
  lowerLeft = m_lowerLeft;
  upperRight = m_upperRight;
}

bool KaGsRecordingView::add(KaGiDrawable* pDrawable, KaGsModel* pModel)
{
  if (!pDrawable)
    return false;
  m_drawables.push_back({pDrawable, pModel});
  return true;
}

bool KaGsRecordingView::erase(KaGiDrawable* pDrawable)
{
  // Only the first match goes: a drawable added twice has to be erased twice.
  auto it = std::find_if(m_drawables.begin(), m_drawables.end(),
                         [pDrawable](const RootDrawable& d) { return d.pDrawable == pDrawable; });
  if (it == m_drawables.end())
    return false;
  m_drawables.erase(it);
  return true;
}

void KaGsRecordingView::setLineweightEnum(int count, const std::uint8_t* pWidths)
{
  m_lineweights.assign(pWidths, pWidths + std::max(count, 0));
  // The two lineweight settings replace each other: widths reset the scale to 0, and a scale
  // empties the widths.
  m_lineweightScale = 0.0;
  ++m_lineweightChanges;
}

void KaGsRecordingView::setLineweightToDcScale(double scale)
{
  m_lineweights.clear();
  m_lineweightScale = scale;
  ++m_lineweightChanges;
}

namespace
{
// A device axis of no length maps device units one to one.
double span(long long from, long long to)
{
  // The sign is kept, so an axis running from 600 to 0 has span -600 and fractions still grow from
  // its min to its max.
  return from == to ? 1.0 : double(to - from);
}
} // namespace

void KaGsRecordingView::setViewport(const KaGsDCRectDouble& rect)
{
  const KaGsDCRect& d = *m_pDevice;
  const double w = span(d.xmin, d.xmax), h = span(d.ymin, d.ymax);
  // On a device running from 0 to 800 in x, a rectangle from 200 to 600 is kept as 0.25 to 0.75.
  m_lowerLeft = KaGePoint2d((rect.m_min.x - d.xmin) / w, (rect.m_min.y - d.ymin) / h);
  m_upperRight = KaGePoint2d((rect.m_max.x - d.xmin) / w, (rect.m_max.y - d.ymin) / h);
}

void KaGsRecordingView::getViewport(KaGsDCRectDouble& rect) const
{
  const KaGsDCRect& d = *m_pDevice;
  const double w = span(d.xmin, d.xmax), h = span(d.ymin, d.ymax);
  rect.m_min = KaGePoint2d(d.xmin + m_lowerLeft.x * w, d.ymin + m_lowerLeft.y * h);
  rect.m_max = KaGePoint2d(d.xmin + m_upperRight.x * w, d.ymin + m_upperRight.y * h);
}

KaGeMatrix3d KaGsRecordingView::worldToDeviceMatrix() const
{
  KaGsDCRectDouble rect;
  getViewport(rect);
  // The view's axes: z points from the target to the viewer, y is the up vector with its part
  // along z removed, and x completes the right-handed set. The fallbacks cover a position equal to
  // the target and an up vector parallel to z, where normalising would have no direction to work
  // on.
  KaGeVector3d z = m_position - m_target;
  z = z.isZeroLength() ? KaGeVector3d::kZAxis : z.normal();
  KaGeVector3d y = m_up - z * m_up.dotProduct(z);
  y = y.isZeroLength() ? z.perpVector() : y.normal();
  const KaGeVector3d x = y.crossProduct(z);
  const double sx = m_fieldWidth > 0 ? (rect.m_max.x - rect.m_min.x) / m_fieldWidth : 0.0;
  const double sy = m_fieldHeight > 0 ? (rect.m_max.y - rect.m_min.y) / m_fieldHeight : 0.0;
  // The field fits the view's part of the device with one scale, each axis keeping its direction.
  const double s = std::min(std::fabs(sx), std::fabs(sy));
  // A field of 10 by 10 on a rectangle 800 wide and 600 high gives 80 and 60, so both axes use 60.
  // If y runs downwards, sy is -60 and fy keeps that sign.
  const double fx = sx < 0 ? -s : s, fy = sy < 0 ? -s : s;
  const KaGeVector3d t = m_target - KaGePoint3d::kOrigin;
  KaGeMatrix3d m;
  const KaGeVector3d rows[3] = {x * fx, y * fy, z};
  // Subtracting the turned and scaled target below makes the target land on the middle of the
  // rectangle at depth 0. The z row is not scaled, so depth stays in world units.
  const double offsets[3] = {(rect.m_min.x + rect.m_max.x) / 2, (rect.m_min.y + rect.m_max.y) / 2, 0.0};
  for (int r = 0; r < 3; ++r)
  {
    m.entry[r][0] = rows[r].x;
    m.entry[r][1] = rows[r].y;
    m.entry[r][2] = rows[r].z;
    m.entry[r][3] = offsets[r] - rows[r].dotProduct(t);
  }
  return m;
}

void KaGsRecordingView::setViewportClipRegion(int loops, const int* pCounts, const KaGePoint2d* pPoints)
{
  m_clipCounts.clear();
  m_clipPoints.clear();
  // Unusable input leaves the region empty, which pointInViewport takes as no clipping beyond the
  // rectangle.
  if (loops <= 0 || !pCounts || !pPoints || std::any_of(pCounts, pCounts + loops, [](int n) { return n < 0; }))
    return;
  m_clipCounts.assign(pCounts, pCounts + loops);
  // The loops lie end to end, so pPoints must hold as many points as the counts add up to: counts
  // 4 and 3 need 7.
  m_clipPoints.assign(pPoints, pPoints + std::accumulate(m_clipCounts.begin(), m_clipCounts.end(), 0));
}

void KaGsRecordingView::setFrozenLayers(int count, KaDbStub* const* pLayers)
{
  m_frozenLayers.assign(pLayers, pLayers + std::max(count, 0));
}

namespace
{
// Even-odd over all loops, so that a loop inside another is a hole; a point on an edge is inside.
bool insideLoops(const std::vector<int>& counts, const std::vector<KaGePoint2d>& points, const KaGePoint2d& p)
{
  bool in = false;
  std::size_t first = 0;
  for (int count : counts)
  {
    if (count < 3)
    {
      first += std::size_t(count); // too few points to hold anything
      continue;
    }
    // Starting j at the last point includes the edge that closes the loop.
    for (std::size_t i = 0, j = std::size_t(count) - 1; i < std::size_t(count); j = i++)
    {
      const KaGePoint2d& a = points[first + i];
      const KaGePoint2d& b = points[first + j];
      const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      // The cross product is near zero when p lies on the edge's line, with a tolerance that grows
      // with the edge. The box test then keeps p between the edge's ends.
      if (std::fabs(cross) <= 1e-9 * (1.0 + std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) &&
          std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
          p.y <= std::max(a.y, b.y))
        return true;
      // Counts edges crossed by a ray towards greater x. The strict comparison on one side counts
      // a shared corner once and rules out level edges, so the division never meets zero. Inside a
      // hole two loops are crossed, and in flips back to false.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        in = !in;
    }
    first += std::size_t(count);
  }
  return in;
}
} // namespace

bool KaGsRecordingView::pointInViewport(const KaGePoint2d& screenPoint) const
{
  KaGsDCRectDouble rect;
  getViewport(rect);
  // The corners may be in either order when a device axis runs backwards, so they are sorted
  // before the test.
  const double xmin = std::min(rect.m_min.x, rect.m_max.x), xmax = std::max(rect.m_min.x, rect.m_max.x);
  const double ymin = std::min(rect.m_min.y, rect.m_max.y), ymax = std::max(rect.m_min.y, rect.m_max.y);
  if (screenPoint.x < xmin || screenPoint.x > xmax || screenPoint.y < ymin || screenPoint.y > ymax)
    return false;
  return m_clipCounts.empty() || insideLoops(m_clipCounts, m_clipPoints, screenPoint);
}
