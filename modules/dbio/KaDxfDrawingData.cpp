/*
 * Attaches a drawing's DXF data to its database and keeps the packed map from object handles to
 * places in the file. Steps by one are merely counted on entry; append, flush and extend code
 * everything into blocks, each a full first pair followed by step bytes. Making a cursor settles
 * the map first: counted steps are written and the runs merged into a single rising one. Cursors
 * then search by block and decode step by step, and settle reads its own runs through them too.
 * Lookups change mutable members although they are const, so two threads must not share a map
 * unguarded.
 */
#include "KaDxfDrawingData.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"

#include <algorithm>

KaDxfDrawingData* KaDxfDrawingData::of(const KaDbDatabase* pDb)
{
  if (!pDb)
    return nullptr;
  // Null also when the database holds no module data of this type.
  return dynamic_cast<KaDxfDrawingData*>(KaDbDatabaseFiling(pDb).fileModuleData());
}

KaDxfDrawingData* KaDxfDrawingData::attachNew(KaDbDatabase* pDb)
{
  const KaDbDatabaseFiling filing(pDb);
  auto* pData = new KaDxfDrawingData;
  // The object starts with a reference count of one, which goes to the smart pointer here; the
  // pointer returned is borrowed and must not be released.
  filing.setFileModuleData(KaRxObjectPtr(pData, kKaRxObjAttach));
  return pData;
}

namespace
{
KaUInt64 nextVarint(const KaUInt8* pBytes, std::size_t& at)
{
  // Seven bits a byte, lowest first, the high bit meaning more follow: AC 02 gives 0x2C + (2 << 7)
  // = 300. There is no end check, so it may only read what putVarint wrote.
  KaUInt64 value = 0;
  for (int shift = 0;; shift += 7)
  {
    const KaUInt8 byte = pBytes[at++];
    value |= static_cast<KaUInt64>(byte & 0x7F) << shift;
    if (!(byte & 0x80))
      return value;
  }
}

void putVarint(std::vector<KaUInt8>& bytes, KaUInt64 value)
{
  for (; value >= 0x80; value >>= 7)
    bytes.push_back(static_cast<KaUInt8>(value | 0x80));
  bytes.push_back(static_cast<KaUInt8>(value));
}

// A place's step as an unsigned number, small for small steps either way.
KaUInt32 zigzag(KaUInt32 step)
{
  // The sign moves to the lowest bit: +1 gives 2, -1 gives 1, and -4 to +3 fill 0 to 7, the range
  // the short form's three bits hold.
  return (step << 1) ^ (0u - (step >> 31));
}

KaUInt32 unzigzag(KaUInt32 coded)
{
  return (coded >> 1) ^ (0u - (coded & 1));
}

// Bounds the cursors settle keeps on the stack and scans for every stretch it merges; with more
// runs it sorts instead.
constexpr std::size_t kMostRuns = 16;
} // namespace

// A step's byte: 0rrrrrrr r+1 steps by one in both; 10hhhzzz the handle up by h+1, the place by the
// zigzag z; 11000000 then the handle's step and the place's zigzag as varints.
void KaDxfDrawingData::Ordinals::append(KaUInt64 handle, KaUInt32 ordinal)
{
  // Must come first: the steps below are taken from m_lastHandle and m_lastOrdinal, which lag
  // behind while steps are only counted.
  flush();
  m_any = true;
  const bool rising = !m_blocks.empty() && handle > m_lastHandle;
  if (!rising || m_inBlock >= kBlockPairs)
  {
    // Handles must rise strictly within a run, so an equal or lower one opens the next; the index
    // noted is that of the block pushed just below.
    if (!m_blocks.empty() && !rising)
      m_runs.push_back(m_blocks.size());
    m_blocks.push_back({handle, m_bytes.size(), ordinal});
    m_inBlock = 1;
    m_stretchByte = kNoStretch;
  }
  else
  {
    const KaUInt64 handleStep = handle - m_lastHandle;
    // A falling place wraps around in unsigned arithmetic, and the reader's addition wraps it
    // back.
    const KaUInt32 placeStep = ordinal - m_lastOrdinal;
    const KaUInt32 coded = zigzag(placeStep);
    if (handleStep == 1 && placeStep == 1)
    {
      m_stretchByte = m_bytes.size();
      m_bytes.push_back(0);
    }
    else
    {
      m_stretchByte = kNoStretch;
      // Handle up by 3 and place by 1 gives 0x80 | 2 << 3 | 2 = 0x92; the largest such byte is
      // 0xBF, just below the long form's mark.
      if (handleStep <= 8 && coded < 8)
        m_bytes.push_back(static_cast<KaUInt8>(0x80 | ((handleStep - 1) << 3) | coded));
      else
      {
        m_bytes.push_back(0xC0);
        putVarint(m_bytes, handleStep);
        putVarint(m_bytes, coded);
      }
    }
    ++m_inBlock;
  }
  m_lastHandle = handle;
  m_lastOrdinal = ordinal;
  ++m_count;
}

void KaDxfDrawingData::Ordinals::flush() const
{
  if (!m_stretch)
    return;
  const KaUInt64 steps = m_stretch;
  // Moved rather than copied: extend adds the same steps to m_count, and size() sums both.
  m_stretch = 0;
  extend(steps);
}

void KaDxfDrawingData::Ordinals::extend(KaUInt64 steps) const
{
  while (steps)
  {
    if (m_stretchByte != kNoStretch && m_bytes[m_stretchByte] < kLongestStretch && m_inBlock < kBlockPairs)
    {
      // Limited by the byte's top value and by the pairs the block still takes. Handles 1 to 300
      // with places rising alike end as blocks of 128, 128 and 44 pairs with one stretch byte
      // each, 126, 126 and 42.
      const std::size_t room =
          std::min<std::size_t>(kLongestStretch - m_bytes[m_stretchByte], kBlockPairs - m_inBlock);
      const std::size_t taken = steps < room ? static_cast<std::size_t>(steps) : room;
      m_bytes[m_stretchByte] = static_cast<KaUInt8>(m_bytes[m_stretchByte] + taken);
      m_inBlock += taken;
      m_count += taken;
      m_lastHandle += taken;
      m_lastOrdinal += static_cast<KaUInt32>(taken);
      steps -= taken;
    }
    else
    {
      // A new stretch byte, or a new block whose first pair is the step.
      const bool newBlock = m_inBlock >= kBlockPairs;
      ++m_lastHandle;
      ++m_lastOrdinal;
      if (newBlock)
      {
        m_blocks.push_back({m_lastHandle, m_bytes.size(), m_lastOrdinal});
        m_inBlock = 1;
        m_stretchByte = kNoStretch;
      }
      else
      {
        m_stretchByte = m_bytes.size();
        m_bytes.push_back(0);
        ++m_inBlock;
      }
      ++m_count;
      --steps;
    }
  }
}

void KaDxfDrawingData::Ordinals::reserve(std::size_t n)
{
  m_blocks.reserve(n / kBlockPairs + 1);
  m_bytes.reserve(n / 8);
}

KaUInt32 KaDxfDrawingData::Ordinals::find(KaUInt64 handle) const
{
  Cursor cursor(*this);
  return cursor.seek(handle);
}

void KaDxfDrawingData::Ordinals::settle() const
{
  flush();
  if (m_runs.empty())
    return;
  Ordinals merged;
  // Without merged runs the early return above applies, so a map given in rising order is never
  // copied.
  merged.reserve(m_count);
  const std::size_t runs = m_runs.size() + 1;
  if (runs <= kMostRuns)
  {
    // The least handle of the runs' next pairs goes next, of equal ones the earliest run's; its run goes
    // on while it stays below the others, a stretch by one taken whole.
    Cursor walks[kMostRuns];
    for (std::size_t r = 0; r < runs; ++r)
    {
      // Set up by hand, since the constructor taking an Ordinals would call settle again while the
      // runs are still unmerged.
      walks[r].m_pOrdinals = this;
      walks[r].m_blocksEnd = r + 1 < runs ? m_runs[r] : m_blocks.size();
      walks[r].m_valid = walks[r].startBlock(r == 0 ? 0 : m_runs[r - 1]);
    }
    for (;;)
    {
      Cursor* pLeast = nullptr;
      for (std::size_t r = 0; r < runs; ++r)
        if (walks[r].m_valid && (!pLeast || walks[r].m_handle < pLeast->m_handle))
          pLeast = &walks[r];
      if (!pLeast)
        break;
      KaUInt64 below = UINT64_MAX; // the least handle of the other runs
      for (std::size_t r = 0; r < runs; ++r)
      {
        Cursor& other = walks[r];
        if (&other == pLeast || !other.m_valid)
          continue;
        // The later run's pair for the same handle is dropped; one step suffices because no run
        // holds a handle twice.
        if (other.m_handle == pLeast->m_handle)
          other.m_valid = other.step();
        if (other.m_valid && other.m_handle < below)
          below = other.m_handle;
      }
      do
      {
        merged.emplace(pLeast->m_handle, pLeast->m_ordinal);
        if (pLeast->m_repeat)
        {
          // With the run at 10 and below at 50, at most 39 steps go over whole, up to 49; the step
          // after lands on 50, where the runs are compared again.
          const KaUInt64 room = below - pLeast->m_handle - 1;
          const KaUInt32 whole = room < pLeast->m_repeat ? static_cast<KaUInt32>(room) : pLeast->m_repeat;
          merged.m_stretch += whole; // counted after the pair just given
          pLeast->m_repeat -= whole;
          pLeast->m_handle += whole;
          pLeast->m_ordinal += whole;
        }
        pLeast->m_valid = pLeast->step();
      } while (pLeast->m_valid && pLeast->m_handle < below);
    }
  }
  else
  {
    std::vector<std::pair<KaUInt64, KaUInt32>> pairs;
    pairs.reserve(m_count);
    Cursor all;
    all.m_pOrdinals = this;
    all.m_blocksEnd = m_blocks.size();
    for (bool more = all.startBlock(0); more; more = all.step())
      pairs.emplace_back(all.m_handle, all.m_ordinal);
    // Stable, so of equal handles the one given first stays in front and is the one kept below.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < pairs.size(); ++i)
      if (i == 0 || pairs[i].first != pairs[i - 1].first)
        merged.emplace(pairs[i].first, pairs[i].second);
  }
  // The counted steps must be bytes before the swap, as m_stretch is not taken over.
  merged.flush();
  merged.m_blocks.shrink_to_fit();
  merged.m_bytes.shrink_to_fit();
  m_blocks.swap(merged.m_blocks);
  m_bytes.swap(merged.m_bytes);
  m_runs.clear();
  // Duplicates are gone from this count. With the fields below, a later emplace can go on from the
  // merged end or open a new run.
  m_count = merged.m_count;
  m_inBlock = merged.m_inBlock;
  m_stretchByte = merged.m_stretchByte;
  m_lastHandle = merged.m_lastHandle;
  m_lastOrdinal = merged.m_lastOrdinal;
  m_any = merged.m_any;
}

KaDxfDrawingData::Ordinals::Cursor::Cursor(const Ordinals& ordinals) : m_pOrdinals(&ordinals)
{
  ordinals.settle();
  m_blocksEnd = ordinals.m_blocks.size();
}

bool KaDxfDrawingData::Ordinals::Cursor::startBlock(std::size_t block)
{
  if (block >= m_blocksEnd)
    return false;
  const std::vector<Block>& blocks = m_pOrdinals->m_blocks;
  const Block& first = blocks[block];
  m_block = block;
  m_handle = first.handle;
  m_ordinal = first.ordinal;
  m_at = first.at;
  // Looks past m_blocksEnd on purpose: the last block of a run ends where the next run's first
  // block begins.
  m_end = block + 1 < blocks.size() ? blocks[block + 1].at : m_pOrdinals->m_bytes.size();
  m_repeat = 0;
  return true;
}

bool KaDxfDrawingData::Ordinals::Cursor::step()
{
  if (m_repeat)
  {
    --m_repeat;
    ++m_handle;
    ++m_ordinal;
    return true;
  }
  if (m_at == m_end)
    return startBlock(m_block + 1);
  const KaUInt8* pBytes = m_pOrdinals->m_bytes.data();
  const KaUInt8 code = pBytes[m_at++];
  if (code < 0x80)
  {
    // The byte counts the steps after this one, so 0 is a single step.
    m_repeat = code;
    ++m_handle;
    ++m_ordinal;
  }
  else if (code < 0xC0)
  {
    m_handle += ((code >> 3) & 7) + 1;
    m_ordinal += unzigzag(code & 7);
  }
  else
  {
    m_handle += nextVarint(pBytes, m_at);
    m_ordinal += unzigzag(static_cast<KaUInt32>(nextVarint(pBytes, m_at)));
  }
  return true;
}

KaUInt32 KaDxfDrawingData::Ordinals::Cursor::seekOn(KaUInt64 handle)
{
  if (!m_pOrdinals || m_blocksEnd == 0)
    return kNone;
  if (m_exhausted)
  {
    // m_handle is still the last pair's here; a handle at or below it may be held, so the search
    // starts over.
    if (handle > m_handle)
      return kNone;
    m_exhausted = false;
    m_valid = false;
  }
  // Between the last handle asked and the pair the cursor stopped at above it, none is held: the misses of
  // the objects that have no place (dictionaries and the like between entities) need no search afresh.
  if (m_valid && handle < m_handle && handle > m_asked)
  {
    // With 10 and 20 held, asking 12 stops the cursor at 20; asking 15 next is answered here,
    // while 11 is searched afresh.
    m_asked = handle;
    return kNone;
  }
  m_asked = handle;
  const std::vector<Block>& blocks = m_pOrdinals->m_blocks;
  if (!m_valid || handle < m_handle)
  {
    // The last block starting at or below the handle, else the first.
    const auto above = std::upper_bound(blocks.begin(), blocks.end(), handle,
                                        [](KaUInt64 h, const Block& b) { return h < b.handle; });
    m_valid = startBlock(above == blocks.begin() ? 0 : static_cast<std::size_t>(above - blocks.begin()) - 1);
  }
  // Whole blocks are skipped undecoded, which leaves fewer than a block's pairs to step through
  // below.
  while (m_block + 1 < m_blocksEnd && blocks[m_block + 1].handle <= handle)
    startBlock(m_block + 1);
  while (m_handle < handle)
    if (!step())
    {
      m_exhausted = true;
      return kNone;
    }
  return m_handle == handle ? m_ordinal : kNone;
}
