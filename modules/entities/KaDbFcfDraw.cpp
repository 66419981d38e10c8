#include "KaDbFcf.h"
#include "KaDbFcfImpl.h"
#include "KaDimVarOverrides.h"
#include "KaGiWorldDraw.h"

#include <cmath>

namespace
{
// The characters a compartment shows: font changes ("\F...;") and grouping braces take no room, and a
// "%%" code is one character.
int fcfVisibleLength(const KaString& text, int from, int to)
{
  int count = 0;
  for (int i = from; i < to; ++i)
  {
    const wchar_t c = text.getAt(i);
    if (c == L'{' || c == L'}')
      continue;
    if (c == L'\\' && i + 1 < to)
    {
      const wchar_t code = text.getAt(i + 1);
      if (code == L'F' || code == L'f')
      {
        while (i < to && text.getAt(i) != L';')
          ++i;
        continue;
      }
      ++i; // an escaped character
    }
    else if (c == L'%' && i + 2 < to && text.getAt(i + 1) == L'%')
      i += 2;
    ++count;
  }
  return count;
}

void fcfRectangle(KaGiWorldDraw* pWd, const KaGePoint3d& origin, const KaDbFcfImpl::Layout& layout, double left,
                  double bottom, double right, double top)
{
  const KaGeVector3d &x = layout.x, &y = layout.y;
  const KaGePoint3d corners[5] = {origin + x * left + y * bottom, origin + x * right + y * bottom,
                                  origin + x * right + y * top, origin + x * left + y * top,
                                  origin + x * left + y * bottom};
  pWd->geometry().polyline(5, corners, &layout.normal);
}
} // namespace

KaDbFcfImpl::Layout KaDbFcfImpl::layout(const KaDbFcf* pFcf) const
{
  Layout result;
  result.normal = m_normal.isZeroLength() ? KaGeVector3d::kZAxis : m_normal.normal();
  KaGeVector3d x = m_direction - result.normal * m_direction.dotProduct(result.normal);
  result.x = x.isZeroLength() ? result.normal.perpVector().normal() : x.normal();
  result.y = result.normal.crossProduct(result.x);
  double height = m_height, gap = m_gap;
  if (pFcf->database())
  {
    // A scale of 0 belongs to paper-space viewports; on its own the frame keeps its size.
    const double scale = kadbGetDimscale(m_styleId, pFcf);
    const double factor = scale > 0.0 ? scale : 1.0;
    height = kadbGetDimtxt(m_styleId, pFcf) * factor;
    gap = kadbGetDimgap(m_styleId, pFcf) * factor;
  }
  // A negative gap asks dimension text for a frame; every compartment has one already.
  gap = std::fabs(gap);
  if (!(height > 0.0) || !std::isfinite(height) || !std::isfinite(gap))
    return result;
  result.gap = gap;
  const double rowHeight = height + 2.0 * gap;
  const int length = m_text.getLength();
  // The location is the middle of the first row's left side; further rows go down.
  double top = rowHeight / 2.0;
  for (int lineStart = 0; lineStart <= length;)
  {
    int lineEnd = m_text.find(L"^J", lineStart);
    if (lineEnd < 0)
      lineEnd = length;
    double left = 0.0;
    for (int cellStart = lineStart; cellStart <= lineEnd;)
    {
      int cellEnd = m_text.find(L"%%v", cellStart);
      if (cellEnd < 0 || cellEnd > lineEnd)
        cellEnd = lineEnd;
      // Empty compartments are left out: the frame closes up behind the ones used.
      if (const int characters = fcfVisibleLength(m_text, cellStart, cellEnd); characters > 0)
      {
        const double right = left + characters * height + 2.0 * gap;
        result.compartments.push_back({left, top - rowHeight, right, top});
        left = right;
      }
      cellStart = cellEnd + 3;
    }
    top -= rowHeight;
    lineStart = lineEnd + 2;
  }
  return result;
}

bool KaDbFcf::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbFcfImpl* p = KaDbFcfImpl::getImpl(this);
  const KaDbFcfImpl::Layout layout = p->layout(this);
  const double g = layout.gap;
  for (const KaDbFcfImpl::Compartment& c : layout.compartments)
  {
    fcfRectangle(pWd, p->m_location, layout, c.left, c.bottom, c.right, c.top);
    fcfRectangle(pWd, p->m_location, layout, c.left + g, c.bottom + g, c.right - g, c.top - g);
  }
  return true;
}
