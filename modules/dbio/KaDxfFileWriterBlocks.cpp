// KaDxfFileWriter: the BLOCKS and ENTITIES sections as the block records give them.
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDxfRawObject.h"
#include "KaDbStub.h"
#include "KaDxfCodePage.h"
#include "KaDxfFileWriter.h"
#include "KaError.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// Places in the order of their stubs' addresses, ties by place: a radix sort of the stubs' offsets from the
// lowest, in units of their common alignment (stubs come from a few spans of memory: few digits), costs less
// than a comparison sort through the entries. The offsets are taken again in each pass, not kept: a second
// array of places is all the memory it takes.
template <typename StubOf>
void sortByStubAddress(std::vector<KaUInt32>& places, StubOf stubOf)
{
  if (places.size() < 2)
    return;
  std::uintptr_t low = UINTPTR_MAX, spread = 0;
  for (KaUInt32 at : places)
    low = std::min(low, reinterpret_cast<std::uintptr_t>(stubOf(at)));
  for (KaUInt32 at : places)
    spread |= reinterpret_cast<std::uintptr_t>(stubOf(at)) - low;
  const int shift = spread ? __builtin_ctzll(spread) : 0;
  const auto offsetOf = [&](KaUInt32 at) { return (reinterpret_cast<std::uintptr_t>(stubOf(at)) - low) >> shift; };
  // Each pass keeps the order of equal digits: ties stay in the order the places came in.
  const int bits = spread ? 64 - __builtin_clzll(spread >> shift) : 0;
  constexpr int kDigit = 11;
  constexpr std::size_t kBuckets = std::size_t(1) << kDigit;
  std::vector<KaUInt32> scratch(places.size());
  std::vector<std::size_t> count(kBuckets);
  for (int at = 0; at < bits; at += kDigit)
  {
    std::fill(count.begin(), count.end(), 0);
    for (KaUInt32 place : places)
      ++count[(offsetOf(place) >> at) & (kBuckets - 1)];
    if (count[(offsetOf(places[0]) >> at) & (kBuckets - 1)] == places.size())
      continue; // one digit for all: nothing moves
    std::size_t sum = 0;
    for (std::size_t& c : count)
      sum += std::exchange(c, sum);
    for (KaUInt32 place : places)
      scratch[count[(offsetOf(place) >> at) & (kBuckets - 1)]++] = place;
    places.swap(scratch);
  }
}
} // namespace

void KaDxfFileWriter::orderByBlocks()
{
  KaDbObjectPtr pObject = m_pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  auto inBlockSections = [](const Entry& e) {
    return e.section == KaDbDxfRawObject::kBlocks || e.section == KaDbDxfRawObject::kEntities;
  };
  // Entries of the block sections by stub: their places sorted by stub, 4 bytes an entry.
  std::vector<KaUInt32> index;
  std::size_t tables = 0, objects = 0;
  for (const Entry& e : m_entries)
  {
    tables += e.section == KaDbDxfRawObject::kTables;
    objects += e.section == KaDbDxfRawObject::kObjects;
  }
  index.reserve(m_entries.size() - tables - objects);
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (inBlockSections(m_entries[i]))
      index.push_back(static_cast<KaUInt32>(i));
  const auto byStub = [this](KaUInt32 a, KaUInt32 b) {
    return m_entries[a].pStub != m_entries[b].pStub ? m_entries[a].pStub < m_entries[b].pStub : a < b;
  };
  // Stubs are mostly made in the order of their entries: often nothing to sort.
  if (!std::is_sorted(index.begin(), index.end(), byStub))
    sortByStubAddress(index, [this](KaUInt32 i) { return m_entries[i].pStub; });
  constexpr std::size_t kNone = SIZE_MAX;
  // Lookups mostly follow the entries' order: the places next to the last one found are tried first, the
  // one after it and the one before it (stubs handed out in runs of falling addresses).
  std::size_t hint = 0;
  auto indexOf = [&](const KaDbStub* pStub) {
    if (hint < index.size() && m_entries[index[hint]].pStub == pStub)
      return std::size_t(index[hint++]);
    if (hint >= 2 && m_entries[index[hint - 2]].pStub == pStub)
      return std::size_t(index[--hint - 1]);
    const auto at = std::lower_bound(index.begin(), index.end(), pStub,
                                     [this](KaUInt32 i, const KaDbStub* p) { return m_entries[i].pStub < p; });
    if (at == index.end() || m_entries[*at].pStub != pStub)
      return kNone;
    hint = static_cast<std::size_t>(at - index.begin()) + 1;
    return std::size_t(*at);
  };
  // What an entity owns (vertices, attributes, their SEQEND) follows it, in file order.
  std::unordered_map<const KaDbStub*, std::vector<std::size_t>> owned;
  // Most owners are block records, no entries: the last of those is known without a lookup.
  const KaDbStub* pLastOutside = nullptr;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
  {
    const KaDbStub* pOwner = inBlockSections(m_entries[i]) ? m_entries[i].pStub->owner() : nullptr;
    if (!pOwner || pOwner == pLastOutside)
      continue;
    if (indexOf(pOwner) != kNone)
      owned[pOwner].push_back(i);
    else
      pLastOutside = pOwner;
  }
  // A SEQEND made before the last of the vertices or attributes it ends (built in memory, or read from
  // a DWG file whose handles run in another order) still ends them; what is carried keeps its order.
  for (auto& [pOwner, children] : owned)
    std::stable_partition(children.begin(), children.end(), [&](std::size_t i) {
      const Entry& e = m_entries[i];
      if (rawOf(e))
        return true;
      KaDbObjectPtr pChild = KaDbObjectId(e.pStub).openObject(KaDb::kForRead, true);
      return pChild.isNull() || !pChild->isA() || pChild->isA()->dxfName() != L"SEQEND";
    });
  // The sections are given as the entries are taken; the order is kept by their places, not by copies.
  std::vector<KaUInt8> used(m_entries.size(), 0); // bytes, not bits: looked at once an entry or more
  // Tables, blocks, entities, objects, by the places of their entries. Each entry of the block sections
  // is given once: blocks fill their part from its front, entities from its back (turned at the end).
  std::vector<KaUInt32> order(m_entries.size());
  const std::size_t blocksStart = tables;
  const std::size_t entitiesEnd = tables + index.size();
  std::size_t front = blocksStart, back = entitiesEnd;
  auto put = [&](std::size_t at, KaUInt8 section) {
    if (front == back)
      throw KaError_InvalidIndex(); // more than the block sections' entries: cannot be
    if (section == KaDbDxfRawObject::kBlocks)
      order[front++] = static_cast<KaUInt32>(at);
    else
      order[--back] = static_cast<KaUInt32>(at);
  };
  std::vector<std::size_t> todo;
  auto emit = [&](std::size_t i, KaUInt8 section) {
    if (owned.empty())
    {
      // No entity owns another (no vertices or attributes): each goes alone, without the list.
      if (!used[i])
      {
        used[i] = 1;
        m_entries[i].section = section;
        put(i, section);
      }
      return;
    }
    todo.assign(1, i);
    while (!todo.empty())
    {
      const std::size_t at = todo.back();
      todo.pop_back();
      if (used[at])
        continue;
      used[at] = 1;
      Entry& e = m_entries[at];
      e.section = section;
      put(at, section);
      const auto children = owned.find(e.pStub);
      if (children != owned.end())
        todo.insert(todo.end(), children->second.rbegin(), children->second.rend());
    }
  };
  // Blocks carried as read (no block table): the file's order, what an entity owns after it.
  std::vector<KaDbObjectId> records;
  if (!pTable.isNull())
  {
    const KaDbBlockTableImpl* pTableImpl = KaDbBlockTableImpl::getImpl(pTable.get());
    records = {pTable->getModelSpaceId(), pTable->getPaperSpaceId()};
    records.insert(records.end(), pTableImpl->items().begin(), pTableImpl->items().end());
  }
  for (const KaDbObjectId& recordId : records)
  {
    KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::cast(recordId.openObject(KaDb::kForRead).get());
    if (pRecord.isNull())
      continue;
    const bool layoutSpace = recordId == pTable->getModelSpaceId() || recordId == pTable->getPaperSpaceId();
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pRecord.get());
    auto marker = [&](const KaDbObjectId& id) {
      const std::size_t at = indexOf(id);
      if (at != kNone)
        emit(at, KaDbDxfRawObject::kBlocks);
    };
    marker(pImpl->m_blockBeginId);
    pImpl->verifyContent(nullptr);
    for (std::size_t i = 0; i < pImpl->slotCount(); ++i)
    {
      const std::size_t at = indexOf(pImpl->slotAt(i).id());
      if (at == kNone)
        continue;
      if (used[at])
      {
        // A damaged list may name an entity twice: it is written once.
        const Entry& e = m_entries[at];
        std::string type = rawOf(e) ? std::string(rawOf(e)->dxfName()) : std::string("ENTITY");
        if (!rawOf(e))
        {
          KaDbObjectPtr pEntity = KaDbObjectId(e.pStub).openObject(KaDb::kForRead);
          if (!pEntity.isNull() && pEntity->isA())
            KaDxfCodePage::fromKaString(pEntity->isA()->dxfName(), type);
        }
        std::string block;
        KaDxfCodePage::fromKaString(pImpl->getName(), block);
        warnObject(type, e.handle(), "listed again by the block \"" + block + "\", written once");
        continue;
      }
      // An entity the file gave in ENTITIES stays there though its block is no layout's (a damaged drawing
      // whose model space is another block): readers take that section as the model space.
      // One made since the load (no ordinal of the file) goes where its block is.
      const bool toEntities = layoutSpace || (m_entries[at].section == KaDbDxfRawObject::kEntities &&
                                              m_entries[at].ordinal != UINT32_MAX);
      emit(at, toEntities ? KaDbDxfRawObject::kEntities : KaDbDxfRawObject::kBlocks);
    }
    marker(pImpl->m_blockEndId);
  }
  // What no block reaches stays where the file had it, what it owns after it.
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (inBlockSections(m_entries[i]) && !used[i] && indexOf(m_entries[i].pStub->owner()) == kNone)
      emit(i, m_entries[i].section);
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (inBlockSections(m_entries[i]) && !used[i])
      put(i, m_entries[i].section);
  if (front != back)
    throw KaError_InvalidIndex(); // an entry of the block sections not given: cannot be
  std::reverse(order.begin() + static_cast<std::ptrdiff_t>(back), order.begin() + static_cast<std::ptrdiff_t>(entitiesEnd));
  std::vector<KaUInt32>().swap(index);
  owned.clear();
  std::size_t nextTable = 0, nextObject = entitiesEnd;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].section == KaDbDxfRawObject::kTables)
      order[nextTable++] = static_cast<KaUInt32>(i);
    else if (m_entries[i].section == KaDbDxfRawObject::kObjects)
      order[nextObject++] = static_cast<KaUInt32>(i);
  // Applied in place, cycle by cycle, not into a second array.
  std::vector<KaUInt8> placed(m_entries.size(), 0);
  for (std::size_t start = 0; start < order.size(); ++start)
  {
    if (placed[start])
      continue;
    const Entry first = m_entries[start];
    for (std::size_t at = start;;)
    {
      const std::size_t from = order[at];
      placed[at] = 1;
      if (from == start)
      {
        m_entries[at] = first;
        break;
      }
      m_entries[at] = m_entries[from];
      at = from;
    }
  }
}

bool KaDxfFileWriter::isLayoutSpace(const KaDbObjectId& id) const
{
  KaDbObjectPtr pObject = m_pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  return !pTable.isNull() && !id.isNull() && (id == pTable->getModelSpaceId() || id == pTable->getPaperSpaceId());
}
