/*
 * Finds the viewports of a layout that lie under a picked point or area. The device points are
 * reduced to one centre, and each viewport's clip boundary is transformed to the device and tested
 * against it in 2-D. Hits replace the result of the previous search, and getViewport then reads
 * them by position.
 */
#include "KaDbLookupViewport.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbViewport.h"
#include "KaError.h"

#include <algorithm>

namespace
{
KaDbObjectPtr openQuietly(const KaDbObjectId& id)
{
  // Null, erased and unopenable ids all come back as null, so one bad viewport is skipped instead
  // of ending the search.
  if (id.isNull() || id.isErased())
    return KaDbObjectPtr();
  try
  {
    return id.openObject(KaDb::kForRead);
  }
  catch (const KaError&)
  {
    return KaDbObjectPtr();
  }
}

// Even-odd over all loops, a point on an edge counting as inside.
bool insideLoops(const KaArray<int>& counts, const KaArray<KaGePoint2d>& points, const KaGePoint2d& p)
{
  bool in = false;
  unsigned first = 0;
  for (const int count : counts)
  {
    const unsigned n = static_cast<unsigned>(count);
    // j trails i and starts at the last point, so the closing edge is tested too. A loop whose
    // count runs past the stored points is passed over.
    for (unsigned i = 0, j = n - 1; i < n && first + n <= points.length(); j = i++)
    {
      const KaGePoint2d& a = points[first + i];
      const KaGePoint2d& b = points[first + j];
      // The cross product is zero when p lies on the line through a and b; the range checks then
      // limit that to the segment itself.
      const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      if (side == 0.0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
          p.y <= std::max(a.y, b.y))
        return true;
      // Comparing the two ends in the same half-open way counts a vertex at p's height once and
      // rules out a division by zero. For the square 0 to 4 and p (1,2), the edge x = 4 toggles
      // and x = 0 does not, so p is inside.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        in = !in;
    }
    first += n;
  }
  return in;
}
} // namespace

bool KaDbLookupViewport::findViewport(const KaDbObjectId& blockId, const KaGeMatrix3d& worldToDevice,
                                      const KaArray<KaGePoint2d>& devicePoints)
{
  m_viewports.clear();
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(openQuietly(blockId).get());
  if (pBlock.isNull())
    return false;
  KaDbLayoutPtr pLayout = KaDbLayout::cast(openQuietly(pBlock->getLayoutId()).get());
  if (pLayout.isNull())
    return false;
  const std::vector<KaDbObjectId> viewports = pLayout->getViewportArray();
  pLayout.release();
  const KaGePoint3d centre = centerPoint(devicePoints);
  const KaGePoint2d at(centre.x, centre.y);
  // Entry 0 is the overall viewport of the sheet, so the search starts at 1.
  for (std::size_t i = 1; i < viewports.size(); ++i)
  {
    KaDbViewportPtr pViewport = KaDbViewport::cast(openQuietly(viewports[i]).get());
    if (pViewport.isNull())
      continue;
    KaArray<int> counts;
    KaArray<KaGePoint3d> boundary;
    if (!kadbExtractViewportClippingBoundary(pViewport.get(), counts, boundary) || counts.isEmpty())
      continue;
    KaArray<KaGePoint2d> onDevice;
    for (const KaGePoint3d& p : boundary)
    {
      const KaGePoint3d d = worldToDevice * p;
      onDevice.append(KaGePoint2d(d.x, d.y));
    }
    if (insideLoops(counts, onDevice, at))
      m_viewports.append(viewports[i]);
  }
  // Hits were gathered in list order; reversing puts the latest one at index 0.
  m_viewports.reverse();
  return !m_viewports.isEmpty();
}

KaDbObjectId KaDbLookupViewport::getViewport(int index) const
{
  if (index < 0 || index >= numViewports())
    throw KaError_InvalidIndex();
  return m_viewports[static_cast<unsigned>(index)];
}

KaGePoint3d KaDbLookupViewport::centerPoint(const KaArray<KaGePoint2d>& points)
{
  if (points.isEmpty())
    return KaGePoint3d();
  // The middle of the extents, not the average: x values 0, 1 and 10 give 5.
  KaGePoint2d lo = points[0], hi = points[0];
  for (const KaGePoint2d& p : points)
  {
    lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y));
    hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y));
  }
  return KaGePoint3d((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, 0.0);
}
