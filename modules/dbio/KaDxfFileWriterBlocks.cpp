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
  // The entries come parted by section (collectObjects): the block sections' entries are those from
  // blocksStart to entitiesEnd, and tables before and objects after them keep their places.
  std::size_t tables = 0, objects = 0;
  bool parted = true;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
  {
    tables += m_entries[i].section == KaDbDxfRawObject::kTables;
    objects += m_entries[i].section == KaDbDxfRawObject::kObjects;
    parted = parted && (i == 0 || m_entries[i - 1].section <= m_entries[i].section);
  }
  if (!parted)
    throw KaError_InvalidIndex(); // collectObjects parts them: cannot be
  const std::size_t blocksStart = tables;
  const std::size_t entitiesEnd = m_entries.size() - objects;
  const std::size_t count = entitiesEnd - blocksStart;
  // The block sections' stubs lie from the lowest to the highest: a stub outside is no entry's.
  const KaDbStub* pLowest = nullptr;
  const KaDbStub* pHighest = nullptr;
  bool byPlace = true; // the stubs come in the entries' order
  for (std::size_t i = blocksStart; i < entitiesEnd; ++i)
  {
    const KaDbStub* pStub = m_entries[i].pStub;
    pLowest = i == blocksStart || pStub < pLowest ? pStub : pLowest;
    pHighest = i == blocksStart || pStub > pHighest ? pStub : pHighest;
    byPlace = byPlace && (i == blocksStart || !(pStub < m_entries[i - 1].pStub));
  }
  // Entries of the block sections by stub: their places sorted by stub, 4 bytes an entry, made at the first
  // look the entries' order cannot answer. When the stubs come in the entries' order, the places are the
  // entries' own and no list is made.
  std::vector<KaUInt32> index;
  bool indexed = byPlace;
  const auto placeAt = [&](std::size_t k) { return index.empty() ? blocksStart + k : std::size_t(index[k]); };
  constexpr std::size_t kNone = SIZE_MAX;
  // Lookups mostly follow the entries' order, in BLOCKS (the blocks' markers) and in ENTITIES apart: the
  // entry after the last one found in each is tried first. Then, in stub order, the place after the last
  // one found and the one before it (stubs handed out in runs of falling addresses).
  const std::size_t entitiesStart = static_cast<std::size_t>(
      std::partition_point(m_entries.begin() + static_cast<std::ptrdiff_t>(blocksStart),
                           m_entries.begin() + static_cast<std::ptrdiff_t>(entitiesEnd),
                           [](const Entry& e) { return e.section == KaDbDxfRawObject::kBlocks; }) -
      m_entries.begin());
  std::size_t cursors[2] = {blocksStart, entitiesStart};
  const std::size_t cursorEnds[2] = {entitiesStart, entitiesEnd};
  std::size_t hint = 0;
  auto searchFor = [&](const KaDbStub* pStub) {
    if (count == 0 || pStub < pLowest || pStub > pHighest)
      return kNone;
    if (!indexed)
    {
      index.resize(count);
      for (std::size_t k = 0; k < count; ++k)
        index[k] = static_cast<KaUInt32>(blocksStart + k);
      sortByStubAddress(index, [this](KaUInt32 i) { return m_entries[i].pStub; });
      indexed = true;
    }
    std::size_t found = kNone;
    if (hint < count && m_entries[placeAt(hint)].pStub == pStub)
      found = placeAt(hint++);
    else if (hint >= 2 && m_entries[placeAt(hint - 2)].pStub == pStub)
      found = placeAt(--hint - 1);
    else
    {
      std::size_t low = 0, high = count; // the first place whose stub is not below pStub
      while (low < high)
      {
        const std::size_t middle = low + (high - low) / 2;
        if (m_entries[placeAt(middle)].pStub < pStub)
          low = middle + 1;
        else
          high = middle;
      }
      if (low == count || m_entries[placeAt(low)].pStub != pStub)
        return kNone;
      hint = low + 1;
      found = placeAt(low);
    }
    cursors[found < entitiesStart ? 0 : 1] = found + 1;
    return found;
  };
  // The cursors inline (a block's list mostly names the entries in their order): a call for each entity of
  // a list cost more than the look.
  auto indexOf = [&](const KaDbStub* pStub) __attribute__((always_inline)) {
    for (int c = 0; c < 2; ++c)
      if (cursors[c] < cursorEnds[c] && m_entries[cursors[c]].pStub == pStub)
        return cursors[c]++;
    return searchFor(pStub);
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
    // A block record (most owners) has no entry: records go with their tables.
    if (const KaRxObject* pOwnerObject = pOwner->getObject().get(); pOwnerObject && pOwnerObject->isKindOf(KaDbBlockTableRecord::desc()))
    {
      pLastOutside = pOwner;
      continue;
    }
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
  // Each entry of the block sections is given its place once, kept in its ordinal (the file's order is
  // looked at no more): blocks from the front, entities from the back (turned at the end).
  std::size_t front = 0, back = count;
  auto put = [&](std::size_t at, KaUInt8 section) {
    if (front == back)
      throw KaError_InvalidIndex(); // more than the block sections' entries: cannot be
    m_entries[at].ordinal = static_cast<KaUInt32>(section == KaDbDxfRawObject::kBlocks ? front++ : --back);
  };
  std::vector<std::size_t> todo;
  auto emitWithOwned = [&](std::size_t i, KaUInt8 section) {
    todo.assign(1, i);
    while (!todo.empty())
    {
      const std::size_t at = todo.back();
      todo.pop_back();
      if (m_entries[at].given)
        continue;
      m_entries[at].given = 1;
      Entry& e = m_entries[at];
      e.section = section;
      put(at, section);
      const auto children = owned.find(e.pStub);
      if (children != owned.end())
        todo.insert(todo.end(), children->second.rbegin(), children->second.rend());
    }
  };
  auto emit = [&](std::size_t i, KaUInt8 section) __attribute__((always_inline)) {
    if (!owned.empty())
    {
      emitWithOwned(i, section);
      return;
    }
    // No entity owns another (no vertices or attributes): each goes alone, without the list.
    if (!m_entries[i].given)
    {
      m_entries[i].given = 1;
      m_entries[i].section = section;
      put(i, section);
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
      if (m_entries[at].given)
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
    if (inBlockSections(m_entries[i]) && !m_entries[i].given && indexOf(m_entries[i].pStub->owner()) == kNone)
      emit(i, m_entries[i].section);
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (inBlockSections(m_entries[i]) && !m_entries[i].given)
      put(i, m_entries[i].section);
  if (front != back)
    throw KaError_InvalidIndex(); // an entry of the block sections not given: cannot be
  std::vector<KaUInt32>().swap(index);
  owned.clear();
  // Moved in place, cycle by cycle: each entry taken goes to its place and takes out the one there.
  Entry* const part = m_entries.data() + blocksStart;
  for (std::size_t i = 0; i < count; ++i)
    if (part[i].ordinal >= back)
      part[i].ordinal = static_cast<KaUInt32>(back + count - 1 - part[i].ordinal); // the entities' part turned
  for (std::size_t i = 0; i < count; ++i)
  {
    if (part[i].ordinal == i)
      continue;
    Entry carried = part[i];
    do
      std::swap(carried, part[carried.ordinal]);
    while (carried.ordinal != i);
    part[i] = carried;
  }
}

bool KaDxfFileWriter::isLayoutSpace(const KaDbObjectId& id) const
{
  KaDbObjectPtr pObject = m_pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  return !pTable.isNull() && !id.isNull() && (id == pTable->getModelSpaceId() || id == pTable->getPaperSpaceId());
}

std::string_view KaDxfFileWriter::spaceBlockNameR12(const KaDbObjectId& id) const
{
  KaDbObjectPtr pObject = m_pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  if (pTable.isNull() || id.isNull())
    return {};
  // R12 readers know the two spaces by the names of their version.
  return id == pTable->getModelSpaceId()   ? std::string_view("$MODEL_SPACE")
         : id == pTable->getPaperSpaceId() ? std::string_view("$PAPER_SPACE")
                                           : std::string_view();
}
