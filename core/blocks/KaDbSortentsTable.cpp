/*
 * Keeps the draw order of a block's entities by giving each a sort handle, the lower one drawn
 * first. The order has two forms: a list of handle and entity pairs in ascending order, and a map
 * of sort handles by entity. updateHandlePairs makes the list from the block and the map;
 * updateMapFromHandlePairs makes the map from the list. Changes of order are made on the list,
 * then drop the map and raise the count that ends running iterators. The files carry the map.
 */
#include "KaDbSortentsTable.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbSortedEntitiesIterator.h"
#include "KaDbSortentsTableImpl.h"
#include "KaDbStub.h"
#include "KaViVezaClassTable.h"

#include <algorithm>
#include <set>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSortentsTable, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbSortentsTable), kKaRxObjAttach););

namespace
{
using Impl = KaDbSortentsTableImpl;

KaUInt64 valueOf(const KaDbHandle& h)
{
  return static_cast<KaUInt64>(h);
}

KaUInt64 ownHandle(const KaDbObjectId& id)
{
  return id.isNull() ? 0 : valueOf(id.getHandle());
}

// Pairs by sort handle; at one sort handle the entity whose own handle it is comes first.
bool pairLess(const Impl::HandlePair& a, const Impl::HandlePair& b)
{
  const KaUInt64 ka = valueOf(a.first), kb = valueOf(b.first);
  if (ka != kb)
    return ka < kb;
  // A null entity has no handle of its own to compare, so such a pair ranks equal and a stable
  // sort keeps it where it was given.
  if (a.second.isNull() || b.second.isNull())
    return false;
  const bool aOwn = ownHandle(a.second) == ka, bOwn = ownHandle(b.second) == kb;
  return aOwn && !bOwn;
}

[[noreturn]] void invalidInput(const wchar_t* what)
{
  throw KaError(eInvalidInput, KaString(what));
}
} // namespace

// ---- Implementation record ----

bool KaDbSortentsTableImpl::ByHandle::operator()(const KaDbObjectId& a, const KaDbObjectId& b) const
{
  const KaUInt64 ha = ownHandle(a), hb = ownHandle(b);
  if (ha != hb)
    return ha < hb;
  // Equal handles fall back to the stub's address, so only one and the same stub compares as
  // equal.
  return static_cast<KaDbStub*>(a) < static_cast<KaDbStub*>(b);
}

KaDbSortentsTableImpl* KaDbSortentsTableImpl::getImpl(const KaDbSortentsTable* pTable)
{
  return static_cast<KaDbSortentsTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

// The stored id wins while it is valid. If the owners lead to no block record either, the stored
// id comes back, so the result can be null or invalid and callers have to test it.
KaDbObjectId KaDbSortentsTableImpl::getOwnerBlockId() const
{
  if (!m_ownerBlock.isNull() && m_ownerBlock.isValid())
    return m_ownerBlock;
  // The block that owns the extension dictionary holding the table.
  const KaDbStub* pStub = m_id;
  const KaDbStub* pDictionary = pStub ? pStub->owner() : nullptr;
  const KaDbStub* pBlock = pDictionary ? pDictionary->owner() : nullptr;
  if (!pBlock)
    return m_ownerBlock;
  const KaDbObjectId blockId(const_cast<KaDbStub*>(pBlock));
  KaDbObjectPtr pObject = blockId.openObject(KaDb::kForRead, true);
  return KaDbBlockTableRecord::cast(pObject.get()).isNull() ? m_ownerBlock : blockId;
}

// An entity without an entry sorts by its own handle, so an empty map means plain handle order.
KaDbHandle KaDbSortentsTableImpl::keyOf(const KaDbObjectId& id) const
{
  const auto it = m_entries.find(id);
  return it != m_entries.end() ? it->second : id.getHandle();
}

// Call this only once the list holds the new order: the map is dropped here and can then be
// rebuilt from nothing but the list.
void KaDbSortentsTableImpl::invalidateMaps() const
{
  m_entries.clear();
  m_mapsValid = false;
}

void KaDbSortentsTableImpl::updateMapFromHandlePairs() const
{
  if (m_mapsValid)
    return;
  // An empty list says nothing about the order, so entries read from a file are kept as they are.
  if (!m_handlePairs.empty())
  {
    m_entries.clear();
    // An entity whose sort handle is its own needs no entry, as keyOf answers the same without
    // one.
    for (const HandlePair& p : m_handlePairs)
      if (!p.second.isNull() && valueOf(p.first) != ownHandle(p.second))
        m_entries[p.second] = p.first;
  }
  m_mapsValid = true;
}

// Makes the list if it is empty or the block has changed, and otherwise leaves it alone. Methods
// that search or reorder the list call this first, since after reading a file only the map is
// filled. Throws when the table leads to no block record.
void KaDbSortentsTableImpl::updateHandlePairs() const
{
  const KaDbObjectId blockId = getOwnerBlockId();
  KaDbObjectPtr pObject = blockId.safeOpenObject(KaDb::kForRead, true);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pObject.get());
  if (pBlock.isNull())
    throw KaError(eWrongObjectType, KaString(L"the draw order's block is no block table record"));
  KaDbBlockTableRecordImpl* pBlockImpl = KaDbBlockTableRecordImpl::getImpl(pBlock.get());
  if (pBlockImpl->getFlags(KaDbBlockTableRecordImpl::kSortentsNeedUpdate))
  {
    // The block changed since the list was made: the entries stay, the list is made again.
    updateMapFromHandlePairs();
    // Only after the map is up to date, as sort handles set by a move may be held by the list
    // alone.
    m_handlePairs.clear();
    ++m_changes;
    pBlockImpl->setFlags(KaDbBlockTableRecordImpl::kSortentsNeedUpdate, 0);
  }
  if (!m_handlePairs.empty())
    return;
  updateMapFromHandlePairs();
  pBlockImpl->verifyContent(nullptr);
  std::set<const KaDbStub*> seen;
  for (std::size_t i = 0; i < pBlockImpl->slotCount(); ++i)
  {
    const KaDbObjectId id = pBlockImpl->slotAt(i).id();
    // Null and repeated ids are left out, so an entity has one place in the list.
    if (!id.isNull() && seen.insert(id).second)
      m_handlePairs.emplace_back(keyOf(id), id);
  }
  // If entities 20 and 22 both have sort handle 20 and entity 21 has 21, the order is 20, 22, 21:
  // at equal keys the entity that owns the handle comes first. If neither owns it, their own
  // handles decide, so the result does not hang on the order of the block's slots.
  std::stable_sort(m_handlePairs.begin(), m_handlePairs.end(), [](const HandlePair& a, const HandlePair& b) {
    if (valueOf(a.first) != valueOf(b.first))
      return pairLess(a, b);
    return pairLess(a, b) || (!pairLess(b, a) && ownHandle(a.second) < ownHandle(b.second));
  });
  ++m_changes;
}

// Returns the list's size for a null or unlisted id, which callers test for before using it as an
// index.
std::size_t KaDbSortentsTableImpl::findHandleIndex(const KaDbObjectId& id) const
{
  for (std::size_t i = 0; i < m_handlePairs.size(); ++i)
    if (!id.isNull() && m_handlePairs[i].second == id)
      return i;
  return m_handlePairs.size();
}

// Gives the places in the order of ids, so the search for repeats works on a sorted copy. Throws
// for an unlisted or repeated entity.
std::vector<std::size_t> KaDbSortentsTableImpl::placesOf(const std::vector<KaDbObjectId>& ids) const
{
  std::vector<std::size_t> places;
  places.reserve(ids.size());
  for (const KaDbObjectId& id : ids)
  {
    const std::size_t at = findHandleIndex(id);
    if (at == m_handlePairs.size())
      throw KaError(eInvalidInput, kaDbGetObjectIdName(id) + L" is no entity of the draw order's block");
    places.push_back(at);
  }
  std::vector<std::size_t> sorted = places;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    throw KaError(eDuplicateKey, KaString(L"an entity given twice to the draw order"));
  return places;
}

// Moves the entities while the sort handles keep their places. From A B C D with handles 10 20 30
// 40, moving D and A above B gives B A D C: B now has 10, A 20, D 30 and C 40. The moved entities
// keep their present order among themselves, whatever their order in ids.
void KaDbSortentsTableImpl::moveNextTo(const std::vector<KaDbObjectId>& ids, const KaDbObjectId& target, bool above)
{
  updateHandlePairs();
  if (ids.empty())
    invalidInput(L"no entities to move in the draw order");
  const std::size_t targetAt = findHandleIndex(target);
  if (targetAt == m_handlePairs.size())
    invalidInput(L"the draw order's target is no entity of its block");
  // Every id is checked before the list changes.
  std::vector<std::size_t> places = placesOf(ids);
  std::sort(places.begin(), places.end());
  std::vector<KaDbObjectId> moved;
  for (std::size_t at : places)
    moved.push_back(m_handlePairs[at].second);
  std::vector<bool> isMoved(m_handlePairs.size(), false);
  for (std::size_t at : places)
    isMoved[at] = true;
  std::vector<KaDbObjectId> order;
  order.reserve(m_handlePairs.size());
  for (std::size_t i = 0; i < m_handlePairs.size(); ++i)
  {
    if (i == targetAt)
    {
      // The target may be one of the moved entities; the whole group then goes in at its place.
      // moveToTop of B and D in A B C D thus gives A C B D.
      if (isMoved[i])
        order.insert(order.end(), moved.begin(), moved.end());
      else if (above)
      {
        order.push_back(m_handlePairs[i].second);
        order.insert(order.end(), moved.begin(), moved.end());
      }
      else
      {
        order.insert(order.end(), moved.begin(), moved.end());
        order.push_back(m_handlePairs[i].second);
      }
      continue;
    }
    if (!isMoved[i])
      order.push_back(m_handlePairs[i].second);
  }
  // order holds the same entities as the list, so the sizes match, and the handles stay ascending
  // because only the second halves change.
  for (std::size_t i = 0; i < order.size(); ++i)
    m_handlePairs[i].second = order[i];
  ++m_changes;
  invalidateMaps();
}

int KaDbSortentsTableImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  if (groupCode == 100)
  {
    auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
    const KaString marker = pDxf->rdString();
    // Our groups include 5 and 330, which the common reading takes: ours are read on from here.
    return marker == L"AcDbSortentsTable" ? kDxfStopReading : 0;
  }
  return KaDbObjectImpl::dxfReadData(pFiler, groupCode, pData);
}

void KaDbSortentsTableImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  if (!pAudit || m_id.isNull())
    return;
  KaDbObjectPtr pTable = KaDbObjectId(m_id).openObject(KaDb::kForRead, true);
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Without host services the messages fall back to the given text.
  auto text = [&](unsigned id, const wchar_t* fallback) { return pHost ? pHost->formatMessage(id) : KaString(fallback); };
  const KaDbObjectId block = getOwnerBlockId();
  KaDbObjectPtr pBlock = block.openObject(KaDb::kForRead);
  if (KaDbBlockTableRecord::cast(pBlock.get()).isNull())
  {
    pAudit->errorsFound(1);
    pAudit->printError(pTable.get(), KaString(L"BlockTableRecord ") + kaDbGetObjectIdName(block), text(563, L"Invalid"),
                       text(584, L"Repaired"));
    const KaDbStub* pStub = m_id;
    const KaDbStub* pDictionary = pStub ? pStub->owner() : nullptr;
    // The one repair tried is the block above the dictionary that owns the table. If that is no
    // block record either, nothing is changed.
    KaDbObjectId owner(pDictionary ? pDictionary->owner() : nullptr);
    if (pAudit->fixErrors() && !KaDbBlockTableRecord::cast(owner.openObject(KaDb::kForRead).get()).isNull())
    {
      m_ownerBlock = owner;
      pAudit->errorsFixed(1);
    }
    // The keys are not looked at in this case: updateHandlePairs throws when it finds no block
    // record.
    return;
  }
  updateHandlePairs();
  int found = 0;
  // The list is ascending, so equal keys are neighbours. Only the first repeat in a run is
  // counted: 5 5 5 9 gives one finding, because the third 5 already follows two equal keys.
  for (std::size_t j = 1; j < m_handlePairs.size(); ++j)
    if (valueOf(m_handlePairs[j].first) == valueOf(m_handlePairs[j - 1].first) &&
        (j < 2 || valueOf(m_handlePairs[j - 1].first) != valueOf(m_handlePairs[j - 2].first)))
    {
      ++found;
      pAudit->printError(pTable.get(), m_handlePairs[j].first.ascii(), KaString(L"Duplicate keys were found"),
                         KaString(L"Renumbered"));
    }
  if (found == 0)
    return;
  pAudit->errorsFound(found);
  if (!pAudit->fixErrors())
    return;
  // Keys count upwards from the first; each repeated one takes the next free value.
  KaUInt64 next = valueOf(m_handlePairs.front().first);
  // Keys 5 5 6 9 become 5 6 7 9: the second 5 is raised to 6, which pushes the old 6 to 7, while 9
  // is high enough to stay. The entities keep their order.
  for (HandlePair& p : m_handlePairs)
  {
    if (valueOf(p.first) < next)
      p.first = KaDbHandle(next);
    next = valueOf(p.first) + 1;
  }
  pAudit->errorsFixed(found);
  ++m_changes;
  invalidateMaps();
}

// ---- Table ----

KaDbSortentsTable::KaDbSortentsTable() : KaDbObject(new KaDbSortentsTableImpl) {}

KaDbObjectId KaDbSortentsTable::blockId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->getOwnerBlockId();
}

// Needs the map alone, so the block is not opened and membership is not checked: an id without an
// entry gives its own handle.
void KaDbSortentsTable::getSortHandle(const KaDbObjectId& id, KaDbHandle& handle) const
{
  const Impl* pImpl = Impl::getImpl(this);
  pImpl->updateMapFromHandlePairs();
  handle = pImpl->keyOf(id);
}

void KaDbSortentsTable::moveBelow(const std::vector<KaDbObjectId>& ids, const KaDbObjectId& target)
{
  assertWriteEnabled();
  Impl::getImpl(this)->moveNextTo(ids, target, false);
}

void KaDbSortentsTable::moveAbove(const std::vector<KaDbObjectId>& ids, const KaDbObjectId& target)
{
  assertWriteEnabled();
  Impl::getImpl(this)->moveNextTo(ids, target, true);
}

// The first entity of the list serves as the target. In an empty block nothing happens and ids is
// not checked.
void KaDbSortentsTable::moveToBottom(const std::vector<KaDbObjectId>& ids)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  pImpl->updateHandlePairs();
  if (!pImpl->m_handlePairs.empty())
    pImpl->moveNextTo(ids, pImpl->m_handlePairs.front().second, false);
}

void KaDbSortentsTable::moveToTop(const std::vector<KaDbObjectId>& ids)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  // The list has to be current before its last entity is taken as the target.
  pImpl->updateHandlePairs();
  if (!pImpl->m_handlePairs.empty())
    pImpl->moveNextTo(ids, pImpl->m_handlePairs.back().second, true);
}

// The two entities trade sort handles, so nothing between them moves.
void KaDbSortentsTable::swapOrder(const KaDbObjectId& a, const KaDbObjectId& b)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  pImpl->updateHandlePairs();
  const std::size_t at = pImpl->findHandleIndex(a), bt = pImpl->findHandleIndex(b);
  if (at == pImpl->m_handlePairs.size() || bt == pImpl->m_handlePairs.size())
    invalidInput(L"swapOrder of an entity that is not in the draw order");
  std::swap(pImpl->m_handlePairs[at].second, pImpl->m_handlePairs[bt].second);
  ++pImpl->m_changes;
  pImpl->invalidateMaps();
  pImpl->updateMapFromHandlePairs();
}

void KaDbSortentsTable::getFullDrawOrder(std::vector<KaDbObjectId>& ids) const
{
  assertReadEnabled();
  ids.clear();
  for (KaDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true))
    ids.push_back(it->objectId());
}

// Sorts the caller's ids in place by sort handle, without asking whether they belong to the block.
// Entities with equal sort handles stay in the order given.
void KaDbSortentsTable::getRelativeDrawOrder(std::vector<KaDbObjectId>& ids) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  pImpl->updateMapFromHandlePairs();
  std::stable_sort(ids.begin(), ids.end(), [&](const KaDbObjectId& a, const KaDbObjectId& b) {
    return valueOf(pImpl->keyOf(a)) < valueOf(pImpl->keyOf(b));
  });
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
    throw KaError(eDuplicateKey, KaString(L"an entity given twice to the draw order"));
}

// Spreads the given entities, in their given order, over the places they already hold together;
// the others stay put. In A B C D E the ids D, B hold places 3 and 1; sorted to 1 and 3, these
// take D and B, which gives A D C B E.
void KaDbSortentsTable::setRelativeDrawOrder(const std::vector<KaDbObjectId>& ids)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  pImpl->updateHandlePairs();
  if (pImpl->m_handlePairs.empty())
    return;
  std::vector<std::size_t> places;
  // All places are looked up and checked before the first write, so a throw leaves no half-changed
  // order.
  for (const KaDbObjectId& id : ids)
  {
    const std::size_t at = pImpl->findHandleIndex(id);
    if (at == pImpl->m_handlePairs.size())
      throw KaError(eKeyNotFound, kaDbGetObjectIdName(id));
    places.push_back(at);
  }
  std::sort(places.begin(), places.end());
  if (std::adjacent_find(places.begin(), places.end()) != places.end())
    throw KaError(eDuplicateKey, KaString(L"two entities of one place in the draw order"));
  for (std::size_t i = 0; i < ids.size(); ++i)
    pImpl->m_handlePairs[places[i]].second = ids[i];
  ++pImpl->m_changes;
  pImpl->invalidateMaps();
}

// Strictly lower: for one entity given twice, or two with equal sort handles, the answer is false
// both ways round.
bool KaDbSortentsTable::firstEntityIsDrawnBeforeSecond(const KaDbObjectId& a, const KaDbObjectId& b) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  pImpl->updateMapFromHandlePairs();
  return valueOf(pImpl->keyOf(a)) < valueOf(pImpl->keyOf(b));
}

// Unlike the map, the copied list also has the entities that sort by their own handle.
void KaDbSortentsTable::getAbsoluteDrawOrder(std::vector<HandlePair>& pairs) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  pImpl->updateHandlePairs();
  pairs = pImpl->m_handlePairs;
}

// Replaces the whole list, with every check made before the change. Empty pairs clear both list
// and map, so the entities go back to the order of their own handles.
void KaDbSortentsTable::setAbsoluteDrawOrder(const std::vector<HandlePair>& pairs)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  std::vector<KaDbObjectId> ids;
  for (const HandlePair& p : pairs)
    ids.push_back(p.second);
  // Sorting brings a repeated entity next to itself, where adjacent_find can see it.
  std::sort(ids.begin(), ids.end(), Impl::ByHandle());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
    throw KaError(eDuplicateKey, KaString(L"an entity given twice to the draw order"));
  KaDbObjectPtr pObject = pImpl->getOwnerBlockId().safeOpenObject(KaDb::kForRead);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pObject.get());
  if (pBlock.isNull())
    invalidInput(L"the draw order's block is no block table record");
  std::set<const KaDbStub*> live;
  // Erased entities are skipped, so a pair that names one is refused below.
  for (KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get(), true, true); !it->done(); it->step(true, true))
    live.insert(it->objectId());
  for (const KaDbObjectId& id : ids)
    if (!live.count(id))
      invalidInput(L"an entity that is no live entity of the draw order's block");
  std::vector<HandlePair> sorted = pairs;
  std::stable_sort(sorted.begin(), sorted.end(), pairLess);
  // Equal handles are neighbours in the sorted copy; refusing them leaves a strictly ascending
  // list.
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (valueOf(sorted[i].first) == valueOf(sorted[i - 1].first))
      invalidInput(L"a sort handle given twice");
  pImpl->m_handlePairs = std::move(sorted);
  ++pImpl->m_changes;
  pImpl->invalidateMaps();
}

KaDbObjectIteratorPtr KaDbSortentsTable::newIterator(bool forward, bool skipErased) const
{
  assertReadEnabled();
  return KaDbSortedEntitiesIterator::createObject(this, Impl::getImpl(this)->getOwnerBlockId(), forward, skipErased);
}

// Fills the map and leaves the list empty for the next updateHandlePairs to make. The reads follow
// dwgOutFields: count, block, then the handle before the entity in each pair.
KaResult KaDbSortentsTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  const KaInt32 n = pFiler->rdInt32();
  // A negative count would skip the loop and pass for an empty table. The throw comes before
  // anything is cleared.
  if (n < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"draw-order entry count %d", static_cast<int>(n)));
  pImpl->m_handlePairs.clear();
  pImpl->m_entries.clear();
  ++pImpl->m_changes;
  pImpl->m_ownerBlock = pFiler->rdSoftPointerId();
  for (KaInt32 i = 0; i < n; ++i)
  {
    const KaDbHandle handle = pFiler->rdDbHandle();
    const KaDbObjectId id = pFiler->rdSoftPointerId();
    pImpl->m_entries[id] = handle;
  }
  pImpl->m_mapsValid = true;
  return eOk;
}

void KaDbSortentsTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  const KaDb::FilerType type = pFiler->filerType();
  // Through these two filers the count is 0, so dwgInFields takes over the block and no sort
  // handles.
  if (type == KaDb::kDeepCloneFiler || type == KaDb::kWblockCloneFiler)
  {
    pFiler->wrInt32(0);
    pFiler->wrSoftPointerId(pImpl->m_ownerBlock);
    return;
  }
  // A move drops the map, so without this call a changed order would be written with no entries.
  pImpl->updateMapFromHandlePairs();
  pFiler->wrInt32(static_cast<KaInt32>(pImpl->m_entries.size()));
  pFiler->wrSoftPointerId(pImpl->m_ownerBlock);
  for (const auto& [id, handle] : pImpl->m_entries)
  {
    pFiler->wrDbHandle(handle);
    pFiler->wrSoftPointerId(id);
  }
}

KaResult KaDbSortentsTable::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  // Without the marker the table keeps what it has and the reading still succeeds.
  if (!pFiler->atSubclassData(L"AcDbSortentsTable"))
    return eOk;
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_handlePairs.clear();
  pImpl->m_entries.clear();
  ++pImpl->m_changes;
  // Group 331 names an entity and the group 5 after it gives the sort handle, so the id is held
  // between the two.
  KaDbObjectId last;
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    // 1001 begins the extended data, which is not the table's: the item is put back for the next
    // reader.
    if (code == 1001)
    {
      pFiler->pushBackItem();
      break;
    }
    switch (code)
    {
    case 330:
      pImpl->m_ownerBlock = pFiler->rdObjectId();
      break;
    case 331:
      last = pFiler->rdObjectId();
      break;
    case 5:
      pImpl->m_entries[last] = pFiler->rdHandle();
      break;
    default:
      break;
    }
  }
  pImpl->m_mapsValid = true;
  return eOk;
}

void KaDbSortentsTable::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrSubclassMarker(L"AcDbSortentsTable");
  // DWG gets the stored id as it stands; here the block found through the owners is written when
  // the stored id is not valid.
  pFiler->wrObjectId(330, pImpl->getOwnerBlockId());
  pImpl->updateMapFromHandlePairs();
  // The entity goes before its handle, the order in which dxfInFields pairs them.
  for (const auto& [id, handle] : pImpl->m_entries)
  {
    pFiler->wrObjectId(331, id);
    pFiler->wrHandle(5, handle);
  }
}
