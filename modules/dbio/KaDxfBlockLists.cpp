#include "KaDxfBlockLists.h"
#include "KaDbKindOf.h"
#include "KaClassSlotCache.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockBeginImpl.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbSequenceEnd.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbDxfRawEntity.h"
#include "KaDbDxfRawObject.h"
#include "KaDbEntityImpl.h"
#include "KaDbStub.h"
#include "KaObjectContainer.h"
#include "KaDxfCodePage.h"
#include "KaDxfDrawingData.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <cwchar>
#include <vector>

namespace
{
// What an entity of the block sections marks: its block's start or end, or the end of a sequence.
struct Marks
{
  bool begin = false;
  bool end = false;
  bool sequenceEnd = false;
  bool any() const { return begin || end || sequenceEnd; }
};

// What the walks ask of an object's class.
enum Kind : unsigned
{
  kRawEntity = 1,
  kRawObject = 2,
  kEntity = 4,
  kBlockRecord = 8,
  kInsert = 16,
  kBegin = 32,
  kEnd = 64,
  kSequenceEnd = 128,
};

class Kinds
{
public:
  unsigned of(KaRxObject* pObject)
  {
    if (!pObject)
      return 0;
    return m_cache.of(pObject->isA(), [pObject] {
      unsigned kinds = 0;
      kinds |= kaDbKindOf<KaDbDxfRawEntity>(pObject) ? kRawEntity : 0;
      kinds |= kaDbKindOf<KaDbDxfRawObject>(pObject) ? kRawObject : 0;
      kinds |= kaDbKindOf<KaDbEntity>(pObject) ? kEntity : 0;
      kinds |= kaDbKindOf<KaDbBlockTableRecord>(pObject) ? kBlockRecord : 0;
      kinds |= kaDbKindOf<KaDbBlockReference>(pObject) ? kInsert : 0;
      kinds |= kaDbKindOf<KaDbBlockBegin>(pObject) ? kBegin : 0;
      kinds |= kaDbKindOf<KaDbBlockEnd>(pObject) ? kEnd : 0;
      kinds |= kaDbKindOf<KaDbSequenceEnd>(pObject) ? kSequenceEnd : 0;
      return kinds;
    });
  }

  Marks marksOf(KaRxObject* pObject)
  {
    auto named = [](std::string_view name) { return Marks{name == "BLOCK", name == "ENDBLK", name == "SEQEND"}; };
    const unsigned kinds = of(pObject);
    if (kinds & kRawEntity)
      return named(static_cast<KaDbDxfRawEntity*>(pObject)->dxfName());
    if (kinds & kRawObject)
      return named(static_cast<KaDbDxfRawObject*>(pObject)->dxfName());
    return Marks{(kinds & kBegin) != 0, (kinds & kEnd) != 0, (kinds & kSequenceEnd) != 0};
  }

private:
  KaClassSlotCache<unsigned> m_cache;
};

bool live(const KaDbStub* pStub)
{
  return pStub && !pStub->isSet(kStubErasedMask);
}
} // namespace

void KaDxfBlockLists::noteBlockName(KaUInt64 ownerHandle, std::string name)
{
  if (ownerHandle != 0)
    m_blockNames.emplace(ownerHandle, std::move(name));
}

void KaDxfBlockLists::repairName(KaDbSymbolTableRecord* pRecord, KaDb::DwgVersion version) const
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pRecord);
  if (pBlock.isNull())
    return;
  const auto it = m_blockNames.find(static_cast<KaUInt64>(pRecord->objectId().getHandle()));
  if (it == m_blockNames.end())
    return;
  const KaString name = KaDxfCodePage::toKaString(it->second);
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pBlock.get());
  // The BLOCK's name is the block's: a record of the same name but for case keeps its own spelling.
  if (name.isEmpty() || ::wcscasecmp(name.c_str(), pImpl->getName().c_str()) == 0)
    return;
  pImpl->setNameFromDXF(name, version);
}

// Files before 2000 need not name the owner of an entity in ENTITIES: it is the model space, or the paper
// space when its group 67 says so.
void KaDxfBlockLists::adoptSequences(const KaDxfDrawingData* pData, const std::vector<Placed>& placed)
{
  struct Item
  {
    KaDbStub* pStub;
    bool owner; // a complex entity that keeps a list
    bool sub;   // a VERTEX, ATTRIB or SEQEND without an owner
  };
  // Most drawings have no such entity without an owner: told by a walk over the few without one, before
  // a list of every entity is made.
  bool anyUnowned = false;
  for (const Placed& p : placed)
  {
    if (!live(p.pStub) || p.pStub->owner())
      continue;
    if (auto* pEntity = kaDbKindOf<KaDbEntity>(p.pStub->getObject().get()))
    {
      const KaString type = pEntity->dxfTypeName();
      if (type == L"VERTEX" || type == L"ATTRIB" || type == L"SEQEND")
      {
        anyUnowned = true;
        break;
      }
    }
  }
  if (!anyUnowned)
    return;
  // In file order, as placed.
  std::vector<Item> items;
  items.reserve(placed.size());
  bool anySub = false;
  for (const Placed& p : placed)
  {
    KaDbStub* pStub = p.pStub;
    if (!live(pStub))
      continue;
    auto* pEntity = kaDbKindOf<KaDbEntity>(pStub->getObject().get());
    if (!pEntity)
      continue;
    KaUInt8 section = KaDbDxfRawObject::kObjects;
    if (auto* pRaw = kaDbKindOf<KaDbDxfRawEntity>(pEntity))
      section = pRaw->section();
    else if (pData)
    {
      if (const int s = pData->entitySections.of(p.ordinal); s >= 0)
        section = static_cast<KaUInt8>(s);
    }
    if (section != KaDbDxfRawObject::kEntities && section != KaDbDxfRawObject::kBlocks)
      continue;
    const bool owner = dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pEntity)->entContainer()) != nullptr;
    bool sub = false;
    if (!pStub->owner())
    {
      const KaString type = pEntity->dxfTypeName();
      sub = type == L"VERTEX" || type == L"ATTRIB" || type == L"SEQEND";
    }
    anySub = anySub || sub;
    items.push_back({pStub, owner, sub});
  }
  if (!anySub)
    return;
  KaDbStub* pCurrent = nullptr;
  for (const Item& item : items)
  {
    if (item.owner)
      pCurrent = item.pStub;
    else if (item.sub && pCurrent)
    {
      item.pStub->setOwner(KaDbObjectId(pCurrent));
      if (static_cast<KaDbEntity*>(item.pStub->getObject().get())->dxfTypeName() == L"SEQEND")
        pCurrent = nullptr;
    }
    else
      pCurrent = nullptr;
  }
}

void KaDxfBlockLists::adoptUnowned(KaDbDatabase* pDb, const KaDxfDrawingData* pData, const std::vector<Placed>& placed)
{
  adoptSequences(pData, placed);
  KaDbObjectPtr pObject = pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pObject.get());
  if (pTable.isNull())
    return;
  const KaDbObjectId modelSpace = pTable->getModelSpaceId();
  const KaDbObjectId paperSpace = pTable->getPaperSpaceId();
  std::vector<std::pair<KaDbStub*, KaDbObjectId>> adopted;
  // Blocks other than the layouts' that name entities of ENTITIES as theirs, with how many: readers take
  // what that section holds as the layouts', so those entities go there.
  std::map<KaUInt64, std::pair<KaDbStub*, std::size_t>> strayOwners; // by handle, for a steady log
  Kinds kinds;
  for (const Placed& p : placed)
  {
    KaDbStub* pStub = p.pStub;
    if (!live(pStub))
      continue;
    KaDbStub* pOwner = pStub->owner();
    if (pOwner && (KaDbObjectId(pOwner) == modelSpace || KaDbObjectId(pOwner) == paperSpace ||
                   !(kinds.of(pOwner->getObject().get()) & kBlockRecord)))
      continue;
    KaRxObject* pObject = pStub->getObject().get();
    const unsigned objectKinds = kinds.of(pObject);
    if (!(objectKinds & kEntity))
      continue;
    auto* pEntity = static_cast<KaDbEntity*>(pObject);
    KaUInt8 section = KaDbDxfRawObject::kObjects;
    if (objectKinds & kRawEntity)
      section = static_cast<KaDbDxfRawEntity*>(pObject)->section();
    else if (pData)
    {
      if (const int at = pData->entitySections.of(p.ordinal); at >= 0)
        section = static_cast<KaUInt8>(at);
    }
    if (section != KaDbDxfRawObject::kEntities)
      continue;
    const KaDbObjectId owner = KaDbEntityImpl::getImpl(pEntity)->paperSpaceAsRead() ? paperSpace : modelSpace;
    if (owner.isNull())
      return;
    adopted.emplace_back(pStub, owner);
    if (pOwner)
    {
      auto& stray = strayOwners[static_cast<KaUInt64>(KaDbObjectId(pOwner).getHandle())];
      stray.first = pOwner;
      ++stray.second;
    }
  }
  for (const auto& [pStub, owner] : adopted)
    pStub->setOwner(owner);
  KaDbHostAppServices* pHost = pDb->appServices();
  for (const auto& [handle, stray] : strayOwners)
    if (pHost)
    {
      const auto& [pOwner, count] = stray;
      KaDbObjectPtr pRecord = KaDbObjectId(pOwner).openObject(KaDb::kForRead);
      auto* pBlock = kaDbKindOf<KaDbBlockTableRecord>(pRecord.get());
      pHost->warning(L"BLOCK_RECORD handle " + KaDbObjectId(pOwner).getHandle().ascii() + L": block \"" +
                     (pBlock ? KaDbBlockTableRecordImpl::getImpl(pBlock)->getName() : KaString()) + L"\" named " +
                     KaString().format(L"%zu", count) +
                     L" entities of ENTITIES as its own, given to the model or paper space there");
    }
}

void KaDxfBlockLists::link(KaDbDatabase* pDb, const KaDxfDrawingData* pData, KaDb::DwgVersion version,
                           std::vector<Placed>& placed)
{
  // In file order: the objects without a handle of their own were placed last.
  if (!std::is_sorted(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.ordinal < b.ordinal; }))
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.ordinal < b.ordinal; });
  adoptUnowned(pDb, pData, placed);
  Kinds kinds;
  using Entry = Placed;
  // What an entity marks is asked again when its turn comes. The list of the read's objects is cut down to
  // the entries in place.
  std::vector<Entry>& entries = placed;
  std::size_t kept = 0;
  // What a complex entity owns (a polyline's vertices and their SEQEND) joins its list in file order.
  std::vector<std::pair<KaUInt32, KaDbStub*>> subEntities;
  // Every insert is one the read placed: those whose attributes lack their SEQEND are looked for among them.
  std::vector<KaDbStub*> inserts;
  // Entities mostly follow others of their owner: its kinds are asked once a run.
  KaRxObject* pLastOwner = nullptr;
  unsigned lastOwnerKinds = 0;
  for (std::size_t i = 0; i < placed.size(); ++i)
  {
    const Placed p = placed[i];
    KaDbStub* pStub = p.pStub;
    if (!live(pStub))
      continue;
    KaRxObject* pObject = pStub->getObject().get();
    const unsigned objectKinds = kinds.of(pObject);
    if (objectKinds & kInsert)
      inserts.push_back(pStub);
    KaDbStub* pOwner = pStub->owner();
    KaRxObject* pOwnerObject = pOwner ? pOwner->getObject().get() : nullptr;
    if (!pObject || !pOwnerObject)
      continue;
    if (pOwnerObject != pLastOwner)
    {
      pLastOwner = pOwnerObject;
      lastOwnerKinds = kinds.of(pOwnerObject);
    }
    const unsigned ownerKinds = lastOwnerKinds;
    if (!(ownerKinds & (kBlockRecord | kInsert)))
    {
      if (!(ownerKinds & kEntity) ||
          !dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(static_cast<KaDbEntity*>(pOwnerObject))->entContainer()))
        continue;
      // Any object read through its class has its place (raw objects keep theirs, not named by handle).
      if (objectKinds & kRawEntity)
        subEntities.emplace_back(static_cast<KaDbDxfRawEntity*>(pObject)->ordinal(), pStub);
      else if (pData && !(objectKinds & kRawObject))
        subEntities.emplace_back(p.ordinal, pStub);
      continue;
    }
    if (objectKinds & kRawEntity)
    {
      auto* pEntity = static_cast<KaDbDxfRawEntity*>(pObject);
      if (pEntity->section() != KaDbDxfRawObject::kBlocks && pEntity->section() != KaDbDxfRawObject::kEntities)
        continue;
      entries[kept++] = {pStub, pEntity->ordinal()};
      continue;
    }
    if (objectKinds & kRawObject)
    {
      auto* pRaw = static_cast<KaDbDxfRawObject*>(pObject);
      if (pRaw->section() != KaDbDxfRawObject::kBlocks && pRaw->section() != KaDbDxfRawObject::kEntities)
        continue;
      entries[kept++] = {pStub, pRaw->ordinal()};
      continue;
    }
    // Only entities join a list (a block's or an insert's extension dictionary is owned, not listed).
    if (!pData || !(objectKinds & kEntity))
      continue;
    entries[kept++] = {pStub, p.ordinal};
  }
  entries.resize(kept);
  // The ids of one owner mostly come in one run: its list is given the room for the run at once (a model
  // space of hundreds of thousands of entities would else leave a trail of half-sized arrays).
  auto runEnd = [](const auto& items, std::size_t from, auto ownerOf) {
    std::size_t to = from + 1;
    while (to < items.size() && ownerOf(items[to]) == ownerOf(items[from]))
      ++to;
    return to;
  };
  const auto subOwner = [](const std::pair<KaUInt32, KaDbStub*>& item) { return item.second->owner(); };
  for (std::size_t i = 0, end = 0; i < subEntities.size(); ++i)
  {
    KaDbStub* pStub = subEntities[i].second;
    auto* pOwner = static_cast<KaDbEntity*>(pStub->owner()->getObject().get());
    auto* pList = static_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pOwner)->entContainer());
    if (i == end)
    {
      end = runEnd(subEntities, i, subOwner);
      pList->reserveMore(end - i);
    }
    pList->appendLoadedId(KaDbObjectId(pStub));
  }
  const auto entryOwner = [](const Entry& e) { return e.pStub->owner(); };
  KaDbBlockReference* pInsert = nullptr;
  for (std::size_t i = 0, end = 0; i < entries.size(); ++i)
  {
    const Entry& e = entries[i];
    const Marks marks = kinds.marksOf(e.pStub->getObject().get());
    KaRxObject* pOwnerObject = e.pStub->owner()->getObject().get();
    const KaDbObjectId id(e.pStub);
    if (i == end)
    {
      // A run's owner is one: whether it is an insert is asked at its start.
      pInsert = (kinds.of(pOwnerObject) & kInsert) ? static_cast<KaDbBlockReference*>(pOwnerObject) : nullptr;
      end = runEnd(entries, i, entryOwner);
      // A run's markers stand at its ends (a BLOCK first, an ENDBLK or SEQEND last): only those are asked.
      std::size_t listed = end - i;
      listed -= marks.any();
      if (end - i > 1 && kinds.marksOf(entries[end - 1].pStub->getObject().get()).any())
        --listed;
      if (pInsert)
        KaDbBlockReferenceImpl::getImpl(pInsert)->reserveMore(listed);
      else
        KaDbBlockTableRecordImpl::getImpl(static_cast<KaDbBlockTableRecord*>(pOwnerObject))->reserveMore(listed);
    }
    if (pInsert)
    {
      // An insert owns its attributes and the SEQEND after them; a second SEQEND stays where it was.
      KaDbBlockReferenceImpl* pImpl = KaDbBlockReferenceImpl::getImpl(pInsert);
      if (marks.sequenceEnd)
      {
        if (pImpl->m_seqEndId.isNull())
          pImpl->m_seqEndId = id;
      }
      else if (pImpl->isValidSubentityClass(e.pStub->getObject()->isA()) ||
               (kaDbKindOf<KaDbDxfRawEntity>(e.pStub->getObject().get()) &&
                static_cast<KaDbDxfRawEntity*>(e.pStub->getObject().get())->dxfName() == "ATTRIB"))
        pImpl->appendLoadedId(id);
      continue;
    }
    auto* pRecord = static_cast<KaDbBlockTableRecord*>(pOwnerObject);
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pRecord);
    // A damaged file may give a block two markers: the first is the block's, the other stays where it was.
    if (marks.begin && pImpl->m_blockBeginId.isNull())
    {
      pImpl->m_blockBeginId = id;
      if (auto* pBegin = kaDbKindOf<KaDbBlockBegin>(e.pStub->getObject().get()))
      {
        // The block takes the BLOCK's data; its name stays the record's (repaired above when they differ).
        KaDbBlockBeginImpl* pBeginImpl = KaDbBlockBeginImpl::getImpl(pBegin);
        const KaString given = pBeginImpl->m_pendingName;
        pBeginImpl->m_pendingName = KaString();
        pBeginImpl->applyTo(pRecord, version);
        // An anonymous name without its index takes one: the block is written under it.
        const KaString name = pImpl->getName();
        KaDbHostAppServices* pHost = pDb->appServices();
        if (pHost && version > KaDb::kDHL_R12 && !given.isEmpty() && ::wcscasecmp(given.c_str(), name.c_str()) != 0)
          pHost->warning(L"BLOCK handle " + id.getHandle().ascii() + L": block \"" + given + L"\" named \"" + name +
                         L"\", the name its record gives it");
      }
    }
    else if (marks.end && pImpl->m_blockEndId.isNull())
      pImpl->m_blockEndId = id;
    else if (marks.begin || marks.end)
    {
      // A second marker of a block marks nothing: kept, it would stand among the block's entities.
      if (KaDbObjectPtr pMarker = id.openObject(KaDb::kForWrite); !pMarker.isNull())
        pMarker->erase();
      if (KaDbHostAppServices* pHost = pDb->appServices())
        pHost->warning(KaString(marks.begin ? L"BLOCK" : L"ENDBLK") + L" handle " + id.getHandle().ascii() +
                       L": left out, block \"" + pImpl->getName() + L"\" has its " +
                       (marks.begin ? L"BLOCK" : L"ENDBLK") + L" already");
      continue;
    }
    else
      pImpl->appendLoadedId(id);
  }
  std::vector<Placed>().swap(placed);
  completeMarkers(pDb, version, inserts);
}

// Every block has its BLOCK and ENDBLK, and every insert with attributes its SEQEND: the newer form needs
// them and readers take a block's entities only between its markers. The layouts' markers of R12 files
// are made silently (that form has none); any other is a repair, named.
void KaDxfBlockLists::completeMarkers(KaDbDatabase* pDb, KaDb::DwgVersion version, std::vector<KaDbStub*>& candidates)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  KaDbHostAppServices* pHost = pDb->appServices();
  auto add = [&](KaDbEntity* pMarker, const KaDbObjectId& owner) {
    try
    {
      pMarker->setDatabaseDefaults(pDb);
    }
    catch (const KaError&)
    {
      // a drawing without its standard records: the audit makes them
    }
    return pDb->addKaDbObject(pMarker, owner);
  };
  const KaDbBlockTableImpl* pTableImpl = KaDbBlockTableImpl::getImpl(pTable.get());
  std::vector<KaDbObjectId> records{pTable->getModelSpaceId(), pTable->getPaperSpaceId()};
  records.insert(records.end(), pTableImpl->items().begin(), pTableImpl->items().end());
  for (const KaDbObjectId& id : records)
  {
    KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    if (pRecord.isNull())
      continue;
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pRecord.get());
    const bool layout = id == pTable->getModelSpaceId() || id == pTable->getPaperSpaceId();
    const bool quiet = layout && version <= KaDb::kDHL_R12;
    for (const bool begin : {true, false})
    {
      KaDbObjectId& marker = begin ? pImpl->m_blockBeginId : pImpl->m_blockEndId;
      if (!marker.isNull())
        continue;
      KaDbEntityPtr pMarker = begin ? KaDbEntityPtr(KaDbBlockBegin::createObject().get())
                                    : KaDbEntityPtr(KaDbBlockEnd::createObject().get());
      marker = add(pMarker.get(), id);
      if (pHost && !quiet)
        pHost->warning(L"BLOCK_RECORD handle " + id.getHandle().ascii() + L": block \"" + pImpl->getName() +
                       L"\" had no " + (begin ? L"BLOCK" : L"ENDBLK") + L", one added");
    }
  }
  // In handle order, as a walk of the drawing meets them: the SEQENDs added take their handles in that order.
  std::vector<KaDbObjectId> inserts;
  for (KaDbStub* pStub : candidates)
  {
    if (!live(pStub))
      continue;
    auto* pInsert = kaDbKindOf<KaDbBlockReference>(pStub->getObject().get());
    if (pInsert && KaDbBlockReferenceImpl::getImpl(pInsert)->slotCount() != 0 &&
        KaDbBlockReferenceImpl::getImpl(pInsert)->m_seqEndId.isNull())
      inserts.push_back(KaDbObjectId(pStub));
  }
  std::vector<KaDbStub*>().swap(candidates);
  std::sort(inserts.begin(), inserts.end(), [](const KaDbObjectId& a, const KaDbObjectId& b) {
    return static_cast<KaUInt64>(a.getHandle()) < static_cast<KaUInt64>(b.getHandle());
  });
  for (const KaDbObjectId& id : inserts)
  {
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(id.openObject(KaDb::kForWrite).get());
    if (pInsert.isNull())
      continue;
    KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
    pEnd->setPropertiesFrom(pInsert.get(), false);
    KaDbBlockReferenceImpl::getImpl(pInsert.get())->m_seqEndId = pDb->addKaDbObject(pEnd.get(), id);
    if (pHost)
      pHost->warning(L"INSERT handle " + id.getHandle().ascii() + L": no SEQEND after its attributes, one added");
  }
}
