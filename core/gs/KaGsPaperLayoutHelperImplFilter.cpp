// The viewports filter of the paper layout helper.
#include "KaGsPaperLayoutHelperImpl.h"

#include "KaGsView.h"

#include <algorithm>

using Filter = KaGsPaperLayoutHelperImpl::ViewportsFilter;

// Bit 0 of branchMask picks the first branch and bit 1 the second, so 3 changes both. Mode 0
// clears both bits of the chosen filter and 3 sets both; another value turns the filter on without
// letting it hide views.
void Filter::setViewportFilter(int filter, int branchMask, int mode, unsigned value)
{
  for (int b = 0; b < 2; ++b)
  {
    if (!(branchMask & (1 << b)))
      continue;
    Branch& branch = m_branches[b];
    auto set = [&](std::uint32_t on, std::uint32_t hidden) {
      branch.flags = mode != 0 ? branch.flags | on : branch.flags & ~on;
      branch.flags = mode == 3 ? branch.flags | hidden : branch.flags & ~hidden;
    };
    switch (filter)
    {
    case 1: set(kOutsideOn, kOutsideHidden); break;
    case 2:
      set(kTooSmallOn, kTooSmallHidden);
      branch.minSize = value;
      break;
    case 4: set(kLimitOn, kLimitHidden); break;
    default: break;
    }
  }
}

bool Filter::getFlag(int branchMask, std::uint32_t bits) const
{
  return ((branchMask & 1) && (m_branches[0].flags & bits)) || ((branchMask & 2) && (m_branches[1].flags & bits));
}

void Filter::setFlag(int branchMask, std::uint32_t bits, bool on)
{
  for (int b = 0; b < 2; ++b)
    if (branchMask & (1 << b))
      m_branches[b].flags = on ? m_branches[b].flags | bits : m_branches[b].flags & ~bits;
}

// Has to run before the filterView calls of a round: it sizes the slots they fill and clears the
// two summary bits they set again.
void Filter::setupFilters(int count, const KaGsDevice* pDevice, bool plot, int maxActVp)
{
  m_plot = plot;
  // Without a device the rectangle of an earlier call stays in use. The corners are sorted because
  // filterView needs m_min below m_max, whichever way the device axes run.
  if ((current() & kOutsideOn) && pDevice)
  {
    KaGsDCRect size;
    pDevice->getSize(size);
    m_device.m_min = KaGePoint2d(double(std::min(size.xmin, size.xmax)), double(std::min(size.ymin, size.ymax)));
    m_device.m_max = KaGePoint2d(double(std::max(size.xmin, size.xmax)), double(std::max(size.ymin, size.ymax)));
  }
  // Places given out under the old limit no longer hold. While the limit filter is off the new
  // number is not stored, so the difference is still noticed once it is on.
  if ((current() & kLimitOn) && m_maxActVp != maxActVp)
  {
    setRecompute();
    m_maxActVp = maxActVp;
  }
  // The passes skip slots that stay null; a negative count gives no slots.
  m_views.assign(std::size_t(std::max(count, 0)), {nullptr, nullptr});
  current() &= ~std::uint32_t(kSomePriority | kSomeNotInBounds);
}

void Filter::filterView(int index, KaGsView* pView, std::uint32_t* pClient)
{
  if (index < 0 || index >= int(m_views.size()) || !pView || !pClient)
    return;
  m_views[std::size_t(index)] = {pView, pClient};
  std::uint32_t& client = *pClient;
  const std::uint32_t branch = current();
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  if (branch & (kOutsideOn | kTooSmallOn))
  {
    KaGsDCRectDouble rect;
    pView->getViewport(rect);
    xmin = std::min(rect.m_min.x, rect.m_max.x), xmax = std::max(rect.m_min.x, rect.m_max.x);
    ymin = std::min(rect.m_min.y, rect.m_max.y), ymax = std::max(rect.m_min.y, rect.m_max.y);
  }
  bool outside = false, small = false;
  // A viewport that only touches the edge is not outside: on a device from 0 to 100, an xmin of
  // 100 passes and 101 does not.
  if (branch & kOutsideOn)
    outside = xmax < m_device.m_min.x || xmin > m_device.m_max.x || ymax < m_device.m_min.y || ymin > m_device.m_max.y;
  if (branch & kTooSmallOn)
  {
    const double minSize = m_branches[m_plot ? 1 : 0].minSize;
    // One short side is enough: with minSize 10, a viewport of 200 by 8 is too small and one of 10
    // by 10 is not.
    small = minSize > xmax - xmin || minSize > ymax - ymin;
  }
  client = outside ? client | kClientOutside : client & ~std::uint32_t(kClientOutside);
  client = small ? client | kClientTooSmall : client & ~std::uint32_t(kClientTooSmall);
  if (client & kClientPriority)
    current() |= kSomePriority;
  if (!(client & kClientInBounds))
    current() |= kSomeNotInBounds;
}

// A zero mask drops its test. Views that fail the count masks keep their limit bit and make the
// result true. The counter runs on across passes, so the order of the passes is the order in which
// places are given.
bool Filter::filtrationPass(bool forward, std::uint32_t mustHave, std::uint32_t mustLack, std::uint32_t countIf,
                            std::uint32_t countUnless, int limit, int& counter)
{
  bool passedOver = false;
  const int n = int(m_views.size());
  for (int k = 0; k < n; ++k)
  {
    std::uint32_t* pClient = m_views[std::size_t(forward ? k : n - 1 - k)].second;
    if (!pClient)
      continue;
    std::uint32_t& client = *pClient;
    if ((mustHave && !(client & mustHave)) || (mustLack && (client & mustLack)))
      continue;
    if ((countIf && !(client & countIf)) || (countUnless && (client & countUnless)))
    {
      passedOver = true;
      continue;
    }
    // With limit 3 the counter values 0, 1 and 2 get a place, and 3 is the first beyond.
    client = counter++ < limit ? client & ~std::uint32_t(kClientBeyondLimit) : client | kClientBeyondLimit;
  }
  return passedOver;
}

void Filter::executeViewsFiltration()
{
  const std::uint32_t both = m_branches[0].flags | m_branches[1].flags;
  // The overall view takes one active viewport; without the limit no view can exceed it.
  const int limit = (both & kLimitOn) && m_maxActVp != 0 ? m_maxActVp - 1 : int(m_views.size()) - 1;
  if (both & kRecompute)
  {
    int counter = 0;
    bool passedOver = false;
    // Priority views draw places first, from the last slot back; the others follow from the first
    // slot on.
    if (current() & kSomePriority)
      passedOver |= filtrationPass(false, kClientPriority, 0, 0, 0x0F, limit, counter);
    passedOver |= filtrationPass(true, 0, kClientPriority, 0, 0x0F, limit, counter);
    if (passedOver)
    {
      // The counter is not reset, so views passed over get only the places left: with limit 3 and
      // two views counted, one remains. The 0x07 mask splits these two passes, so no view is
      // counted in both.
      filtrationPass(true, 0, 0, kClientBeyondLimit, 0x07, limit, counter);
      filtrationPass(true, 0, 0, 0x07, 0, limit, counter);
    }
    setFlag(3, kRecompute | kInitial, false);
  }
  if (current() & kSomeNotInBounds)
  {
    auto favoured = [](std::uint32_t c) { return (c & (kClientPriority | kClientInBounds)) != 0; };
    int favouredBeyond = 0, othersWithin = 0;
    for (const auto& view : m_views)
    {
      if (!view.second)
        continue;
      const std::uint32_t c = *view.second;
      if (favoured(c) && (c & kClientBeyondLimit))
        ++favouredBeyond;
      if (!favoured(c) && !(c & kClientBeyondLimit))
        ++othersWithin;
    }
    if (favouredBeyond > 0 && othersWithin > 0)
    {
      // Places are swapped one for one, which keeps the number within the limit. With 2 favoured
      // views beyond and 1 other within, k is 1: the favoured one nearest the front gains, the
      // other nearest the end loses.
      const int k = std::min(othersWithin, favouredBeyond);
      const int n = int(m_views.size());
      int cleared = 0, set = 0;
      for (int p = 0; p < n && (cleared < k || set < k); ++p)
      {
        if (std::uint32_t* pc = m_views[std::size_t(p)].second)
          if (favoured(*pc) && (*pc & kClientBeyondLimit) && cleared < k)
          {
            *pc &= ~std::uint32_t(kClientBeyondLimit);
            ++cleared;
          }
        if (std::uint32_t* qc = m_views[std::size_t(n - 1 - p)].second)
          if (!favoured(*qc) && !(*qc & kClientBeyondLimit) && set < k)
          {
            *qc |= kClientBeyondLimit;
            ++set;
          }
      }
    }
  }
  const std::uint32_t branch = current();
  std::uint32_t hideMask = kClientOff;
  if (branch & kLimitHidden)
    hideMask |= kClientBeyondLimit;
  if (branch & kOutsideHidden)
    hideMask |= kClientOutside;
  if (branch & kTooSmallHidden)
    hideMask |= kClientTooSmall;
  for (const auto& view : m_views)
  {
    if (!view.second)
      continue;
    std::uint32_t& client = *view.second;
    // Set only after the trade above; set earlier, it would make this round's newcomers favoured
    // at once.
    if (!(client & (kClientOutside | kClientTooSmall)))
      client |= kClientInBounds;
    const bool hidden = (client & hideMask) != 0;
    // The shown bit remembers the last decision, so show and hide are called only on a change. A
    // resync request also compares with the view's real state, once, as its bit is cleared below.
    const bool resync = (client & kClientResync) && view.first->isVisible() == hidden;
    if (hidden && ((client & kClientShown) || resync))
      view.first->hide();
    else if (!hidden && (!(client & kClientShown) || resync))
      view.first->show();
    client = hidden ? client & ~std::uint32_t(kClientShown) : client | kClientShown;
    client &= ~std::uint32_t(kClientResync);
  }
}
