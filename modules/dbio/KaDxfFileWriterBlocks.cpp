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

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

void KaDxfFileWriter::orderByBlocks()
{
  KaDbObjectPtr pObject = m_pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  auto inBlockSections = [](const Entry& e) {
    return e.section == KaDbDxfRawObject::kBlocks || e.section == KaDbDxfRawObject::kEntities;
  };
  // Entries of the block sections by stub: a sorted array, a third of a hash map's memory.
  std::vector<std::pair<const KaDbStub*, std::size_t>> index;
  index.reserve(m_entries.size());
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (inBlockSections(m_entries[i]))
      index.emplace_back(m_entries[i].pStub, i);
  // Stubs are mostly made in the order of their entries: often nothing to sort.
  if (!std::is_sorted(index.begin(), index.end()))
    std::sort(index.begin(), index.end());
  constexpr std::size_t kNone = SIZE_MAX;
  // Lookups mostly follow the entries' order: the place after the last one found is tried first.
  std::size_t hint = 0;
  auto indexOf = [&](const KaDbStub* pStub) {
    if (hint < index.size() && index[hint].first == pStub)
      return index[hint++].second;
    const auto at = std::lower_bound(index.begin(), index.end(), std::make_pair(pStub, std::size_t(0)));
    if (at == index.end() || at->first != pStub)
      return kNone;
    hint = static_cast<std::size_t>(at - index.begin()) + 1;
    return at->second;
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
      if (e.pRaw)
        return true;
      KaDbObjectPtr pChild = KaDbObjectId(e.pStub).openObject(KaDb::kForRead, true);
      return pChild.isNull() || !pChild->isA() || pChild->isA()->dxfName() != L"SEQEND";
    });
  // The sections are given as the entries are taken; the order is kept by their places, not by copies.
  std::vector<bool> used(m_entries.size(), false);
  std::vector<KaUInt32> blocks, entities;
  std::vector<std::size_t> todo;
  auto emit = [&](std::size_t i, std::vector<KaUInt32>& out, KaUInt8 section) {
    todo.assign(1, i);
    while (!todo.empty())
    {
      const std::size_t at = todo.back();
      todo.pop_back();
      if (used[at])
        continue;
      used[at] = true;
      Entry& e = m_entries[at];
      e.section = section;
      out.push_back(static_cast<KaUInt32>(at));
      const auto children = owned.empty() ? owned.end() : owned.find(e.pStub);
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
        emit(at, blocks, KaDbDxfRawObject::kBlocks);
    };
    marker(pImpl->m_blockBeginId);
    pImpl->verifyContent(nullptr);
    for (std::size_t i = 0; i < pImpl->slotCount(); ++i)
    {
      const std::size_t at = indexOf(pImpl->slotAt(i).id);
      if (at == kNone)
        continue;
      if (used[at])
      {
        // A damaged list may name an entity twice: it is written once.
        const Entry& e = m_entries[at];
        std::string type = e.pRaw ? std::string(e.pRaw->dxfName()) : std::string("ENTITY");
        if (!e.pRaw)
        {
          KaDbObjectPtr pEntity = KaDbObjectId(e.pStub).openObject(KaDb::kForRead);
          if (!pEntity.isNull() && pEntity->isA())
            KaDxfCodePage::fromKaString(pEntity->isA()->dxfName(), type);
        }
        std::string block;
        KaDxfCodePage::fromKaString(pImpl->getName(), block);
        warnObject(type, e.handle, "listed again by the block \"" + block + "\", written once");
        continue;
      }
      // An entity the file gave in ENTITIES stays there though its block is no layout's (a damaged drawing
      // whose model space is another block): readers take that section as the model space.
      // One made since the load (no ordinal of the file) goes where its block is.
      const bool toEntities = layoutSpace || (m_entries[at].section == KaDbDxfRawObject::kEntities &&
                                              m_entries[at].ordinal != UINT32_MAX);
      emit(at, toEntities ? entities : blocks,
           toEntities ? KaDbDxfRawObject::kEntities : KaDbDxfRawObject::kBlocks);
    }
    marker(pImpl->m_blockEndId);
  }
  // What no block reaches stays where the file had it, what it owns after it.
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (inBlockSections(m_entries[i]) && !used[i] && indexOf(m_entries[i].pStub->owner()) == kNone)
      emit(i, m_entries[i].section == KaDbDxfRawObject::kBlocks ? blocks : entities, m_entries[i].section);
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (inBlockSections(m_entries[i]) && !used[i])
      (m_entries[i].section == KaDbDxfRawObject::kBlocks ? blocks : entities).push_back(static_cast<KaUInt32>(i));
  std::vector<std::pair<const KaDbStub*, std::size_t>>().swap(index);
  owned.clear();
  // Tables, blocks, entities, objects: applied in place, cycle by cycle, not into a second array.
  std::vector<KaUInt32> order;
  order.reserve(m_entries.size());
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].section == KaDbDxfRawObject::kTables)
      order.push_back(static_cast<KaUInt32>(i));
  order.insert(order.end(), blocks.begin(), blocks.end());
  order.insert(order.end(), entities.begin(), entities.end());
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].section == KaDbDxfRawObject::kObjects)
      order.push_back(static_cast<KaUInt32>(i));
  std::vector<bool> placed(m_entries.size(), false);
  for (std::size_t start = 0; start < order.size(); ++start)
  {
    if (placed[start])
      continue;
    const Entry first = m_entries[start];
    for (std::size_t at = start;;)
    {
      const std::size_t from = order[at];
      placed[at] = true;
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
