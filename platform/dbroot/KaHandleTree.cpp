#include "KaHandleTree.h"
#include "KaError.h"

#include <algorithm>
#include <cstdint>

namespace
{
bool entryBefore(const KaDbStub* pStub, KaUInt64 handle)
{
  return kaDbStubHandle(pStub) < handle;
}
} // namespace

KaHandleTree::KaHandleTree(KaDbStubFactory* pFactory) : m_pFactory(pFactory)
{
  if (!pFactory)
    throw KaError(eNullObjectPointer);
}

KaHandleTree::~KaHandleTree()
{
  // Freeing a stub may release its object, whose destructor may look other handles up: the stub leaves
  // the tree before it is freed, one by one from the end.
  // A drawing's stubs, objects and records lie apart: each is fetched some stubs ahead, so that freeing
  // one does not wait for the memory of the next.
  constexpr std::size_t kStubAhead = 16, kObjectAhead = 8, kRecordAhead = 4;
  while (!m_runs.empty())
  {
    Run& last = m_runs.back();
    const std::size_t n = last.size();
    if (n > kStubAhead)
      __builtin_prefetch(last[n - 1 - kStubAhead]);
    KaDbStub* const pObjectAhead = n > kObjectAhead ? last[n - 1 - kObjectAhead] : nullptr;
    KaDbStub* const pRecordAhead = n > kRecordAhead ? last[n - 1 - kRecordAhead] : nullptr;
    KaDbStub* pStub = last.back();
    last.pop_back();
    if (last.empty())
    {
      m_runs.pop_back();
      m_lastKeys.pop_back();
    }
    else
      m_lastKeys.back() = kaDbStubHandle(last.back());
    setCount(m_count - 1);
    ++m_changes;
    m_pFactory->freeStubAhead(pStub, pObjectAhead, pRecordAhead);
  }
}

void KaHandleTree::locate(KaUInt64 handle, std::size_t& run, std::size_t& pos) const
{
  // A drawing read in handle order asks past the end (a new handle) or in the last run (its owner, a
  // handle just made) most of the time: those answers need no search of the runs.
  const std::size_t runs = m_lastKeys.size();
  if (runs == 0 || handle > m_lastKeys.back())
    run = runs;
  else if (runs == 1 || handle > m_lastKeys[runs - 2])
    run = runs - 1;
  else
    run = static_cast<std::size_t>(std::lower_bound(m_lastKeys.begin(), m_lastKeys.end() - 1, handle) - m_lastKeys.begin());
  if (run == m_runs.size())
  {
    pos = 0;
    return;
  }
  const Run& r = m_runs[run];
  // A run filled in handle order is mostly dense: the handle's distance from the run's first is its place.
  const KaUInt64 offset = handle - kaDbStubHandle(r.front());
  if (offset < r.size() && kaDbStubHandle(r[static_cast<std::size_t>(offset)]) == handle)
  {
    pos = static_cast<std::size_t>(offset);
    return;
  }
  // Past a gap in the run the distance from its last handle mostly says it.
  const KaUInt64 fromBack = m_lastKeys[run] - handle;
  if (fromBack < r.size() && kaDbStubHandle(r[r.size() - 1 - static_cast<std::size_t>(fromBack)]) == handle)
  {
    pos = r.size() - 1 - static_cast<std::size_t>(fromBack);
    return;
  }
  // Handles made in order before a few far ones already held (a drawing's last dictionaries, named by the
  // header before the objects are read) go one after another: right after the last one made.
  if (run == m_hintRun && m_hintPos > 0 && m_hintPos < r.size() && kaDbStubHandle(r[m_hintPos - 1]) < handle &&
      handle <= kaDbStubHandle(r[m_hintPos]))
  {
    pos = m_hintPos;
    return;
  }
  pos = static_cast<std::size_t>(std::lower_bound(r.begin(), r.end(), handle, entryBefore) - r.begin());
}

KaDbStub* KaHandleTree::getObjectId(const KaDbHandle& handle) const
{
  const KaUInt64 key = handle;
  std::size_t run, pos;
  locate(key, run, pos);
  if (run == m_runs.size())
    return nullptr;
  KaDbStub* pStub = m_runs[run][pos];
  return kaDbStubHandle(pStub) == key ? pStub : nullptr;
}

KaDbStub* KaHandleTree::newObjectId(KaRxObject* pDatabase, const KaDbHandle& handle)
{
  if (handle.isNull())
    return nullptr;
  const KaUInt64 key = handle;
  // Past the last handle, where a drawing read in order makes nearly every stub: no search.
  std::size_t run = m_runs.size(), pos = 0;
  if (!m_lastKeys.empty() && key <= m_lastKeys.back())
  {
    locate(key, run, pos);
    if (run < m_runs.size() && kaDbStubHandle(m_runs[run][pos]) == key)
      return m_runs[run][pos];
  }
  KaDbStub* pStub = m_pFactory->createStub(pDatabase, handle);
  try
  {
    if (run == m_runs.size())
    {
      // Beyond the last handle: the common case of a drawing read in order. A full last run is left
      // full and a new one started, so that runs filled in order stay dense.
      if (m_runs.empty() || m_runs.back().size() >= kRunCapacity)
      {
        m_runs.emplace_back().reserve(kRunCapacity);
        m_lastKeys.push_back(key);
      }
      m_runs.back().push_back(pStub);
      m_lastKeys.back() = key;
    }
    else
    {
      if (m_runs[run].size() >= kRunCapacity)
      {
        // A full run splits in two. An insertion in its upper half splits it where it goes and ends the
        // lower part: handles made in order before a far one fill each run, not half of it.
        m_runs.reserve(m_runs.size() + 1);
        m_lastKeys.reserve(m_lastKeys.size() + 1);
        Run& r = m_runs[run];
        const std::size_t at = pos > r.size() / 2 ? pos : r.size() / 2;
        Run upper;
        upper.reserve(kRunCapacity);
        upper.assign(r.begin() + static_cast<std::ptrdiff_t>(at), r.end());
        // Nothing below throws: a failed split leaves the tree as it was.
        r.resize(at);
        const KaUInt64 upperLast = m_lastKeys[run];
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(run + 1), std::move(upper));
        m_lastKeys.insert(m_lastKeys.begin() + static_cast<std::ptrdiff_t>(run + 1), upperLast);
        m_lastKeys[run] = kaDbStubHandle(m_runs[run].back());
        // At the split itself it ends the lower part.
        if (pos > at)
        {
          ++run;
          pos -= at;
        }
      }
      Run& r = m_runs[run];
      r.insert(r.begin() + static_cast<std::ptrdiff_t>(pos), pStub);
      if (pos + 1 == r.size())
        m_lastKeys[run] = key;
      m_hintRun = run;
      m_hintPos = pos + 1;
    }
  }
  catch (...)
  {
    m_pFactory->freeStub(pStub);
    throw;
  }
  setCount(m_count + 1);
  ++m_changes;
  return pStub;
}

void KaHandleTree::newObjectIds(KaRxObject* pDatabase, bool (*next)(void* pContext, KaUInt64& handle), void* pContext,
                                void (*met)(void* pContext, KaDbStub* pStub, bool made))
{
  // The held stubs and the new ones, merged into new runs filled in order; the old runs are left untouched
  // until the end.
  std::vector<Run> runs;
  std::vector<KaUInt64> lastKeys;
  Run* pRun = nullptr;
  const auto push = [&](KaDbStub* pStub) {
    if (!pRun || pRun->size() >= kRunCapacity)
    {
      if (pRun)
        lastKeys.push_back(kaDbStubHandle(pRun->back()));
      runs.emplace_back().reserve(kRunCapacity);
      pRun = &runs.back();
    }
    pRun->push_back(pStub);
  };
  // The next held stub, and its handle (none: the largest).
  std::size_t oldRun = 0, oldPos = 0;
  KaDbStub* pOld = nullptr;
  KaUInt64 oldKey = 0;
  const auto seekOld = [&] {
    while (oldRun < m_runs.size() && oldPos >= m_runs[oldRun].size())
    {
      ++oldRun;
      oldPos = 0;
    }
    pOld = oldRun < m_runs.size() ? m_runs[oldRun][oldPos] : nullptr;
    oldKey = pOld ? kaDbStubHandle(pOld) : UINT64_MAX;
  };
  const auto takeOld = [&] {
    push(pOld);
    ++oldPos;
    seekOld();
  };
  std::size_t added = 0;
  try
  {
    seekOld();
    KaUInt64 handle = 0, last = 0;
    while (next(pContext, handle))
    {
      if (handle == 0)
        continue;
      if (handle <= last)
        throw KaError(eInvalidInput, KaString(L"handles made at once must rise"));
      last = handle;
      while (oldKey < handle)
        takeOld();
      if (oldKey == handle)
      {
        if (met)
          met(pContext, pOld, false);
        takeOld();
        continue;
      }
      KaDbStub* pStub = m_pFactory->createStub(pDatabase, KaDbHandle(handle));
      try
      {
        push(pStub);
      }
      catch (...)
      {
        m_pFactory->freeStub(pStub);
        throw;
      }
      ++added;
      if (met)
        met(pContext, pStub, true);
    }
    while (pOld)
      takeOld();
    if (pRun)
      lastKeys.push_back(kaDbStubHandle(pRun->back()));
  }
  catch (...)
  {
    // The stubs made go again: the held ones come in the new runs in their own order.
    oldRun = oldPos = 0;
    seekOld();
    for (const Run& run : runs)
      for (KaDbStub* pStub : run)
      {
        if (pStub == pOld)
        {
          ++oldPos;
          seekOld();
        }
        else
          m_pFactory->freeStub(pStub);
      }
    throw;
  }
  m_runs.swap(runs);
  m_lastKeys.swap(lastKeys);
  setCount(m_count + added);
  m_changes += added;
  m_hintRun = SIZE_MAX;
  m_hintPos = 0;
}

KaDbHandle KaHandleTree::nextAvailableHandle() const
{
  return m_lastKeys.empty() ? KaDbHandle(1) : KaDbHandle(m_lastKeys.back() + 1);
}

KaHandleTreeIterator::KaHandleTreeIterator(const KaHandleTree& tree) : m_tree(tree), m_changes(tree.m_changes)
{
  m_run = SIZE_MAX; // nextRun goes to run 0
  nextRun();
}

void KaHandleTreeIterator::nextRun() const
{
  const auto& runs = m_tree.m_runs;
  while (++m_run < runs.size())
    if (!runs[m_run].empty())
    {
      m_pEntry = runs[m_run].data();
      m_pRunEnd = m_pEntry + runs[m_run].size();
      m_pCurrent = *m_pEntry;
      return;
    }
  m_pEntry = m_pRunEnd = nullptr;
}

void KaHandleTreeIterator::resync() const
{
  m_changes = m_tree.m_changes;
  if (!m_pEntry)
    return;
  std::size_t run, pos;
  m_tree.locate(kaDbStubHandle(m_pCurrent), run, pos);
  if (run >= m_tree.m_runs.size())
  {
    m_pEntry = m_pRunEnd = nullptr;
    return;
  }
  const auto& r = m_tree.m_runs[run];
  m_run = run;
  m_pEntry = r.data() + pos;
  m_pRunEnd = r.data() + r.size();
  if (m_pEntry == m_pRunEnd)
  {
    // Past the end of its run (the current stub left the tree): the next run's first.
    nextRun();
    return;
  }
  m_pCurrent = *m_pEntry;
}
