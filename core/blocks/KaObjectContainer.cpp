#include "KaObjectContainer.h"
#include "KaDbAc15ListObjectIteratorImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbNonDBROObjectIteratorImpl.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectIteratorImpl.h"
#include "KaDbObjectNames.h"
#include "KaDbOpenObject.h"
#include "KaDbStub.h"

#include <algorithm>
#include <unordered_set>

static_assert(sizeof(KaObjectContainer::Slot) == sizeof(void*));

namespace
{
constexpr KaResult eIllegalEntityType = static_cast<KaResult>(25);
constexpr KaResult eAlreadyInDb = static_cast<KaResult>(31);
constexpr KaResult eOwnerNotInDatabase = static_cast<KaResult>(132);

// The links of the linked form live in the entities' own link records.
bool entityLinks(const KaDbObjectId& id, KaDbObjectId& previous, KaDbObjectId& next)
{
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
  if (pEntity.isNull())
    return false;
  return KaDbEntityImpl::getImpl(pEntity.get())->entityLinks(previous, next);
}

KaObjectContainer::LinkQuery g_linkQuery = &entityLinks;

bool isLiveStub(const KaDbObjectId& id)
{
  const KaDbStub* pStub = id;
  return pStub && !pStub->isSet(kStubErased | kStubPermanentlyErased);
}

// The stubs a list names more than once, sorted by address, found without a set of every id: a list rising by
// handle (the usual one, a file's order) holds none twice, an id having one handle; another is mostly a few runs
// rising by address, merged in a pass each rather than sorted whole. Not by handle: stubs of two drawings may
// share one. idOf gives an item's id (null ones are passed by).
template <class Items, class IdOf> std::vector<const KaDbStub*> listedTwice(const Items& items, IdOf idOf)
{
  std::vector<const KaDbStub*> twice;
  KaUInt64 last = 0;
  bool rising = true;
  for (const auto& item : items)
    if (const KaDbStub* pStub = idOf(item); pStub)
    {
      const auto handle = static_cast<KaUInt64>(pStub->getHandle());
      rising = rising && last < handle;
      last = handle;
    }
  if (rising)
    return twice;
  std::vector<const KaDbStub*> stubs;
  stubs.reserve(items.size());
  std::size_t falls = 0;
  for (const auto& item : items)
    if (const KaDbStub* pStub = idOf(item); pStub)
    {
      falls += !stubs.empty() && !(stubs.back() < pStub);
      stubs.push_back(pStub);
    }
  constexpr std::size_t kMostMerged = 8;
  if (falls < kMostMerged)
  {
    auto runEnd = stubs.begin() + (stubs.empty() ? 0 : 1);
    while (runEnd != stubs.end() && *(runEnd - 1) < *runEnd)
      ++runEnd;
    while (runEnd != stubs.end())
    {
      auto next = runEnd + 1;
      while (next != stubs.end() && *(next - 1) < *next)
        ++next;
      std::inplace_merge(stubs.begin(), runEnd, next);
      runEnd = next;
    }
  }
  else
    std::sort(stubs.begin(), stubs.end());
  for (std::size_t i = 1; i < stubs.size(); ++i)
    if (stubs[i] == stubs[i - 1] && (twice.empty() || twice.back() != stubs[i]))
      twice.push_back(stubs[i]);
  return twice;
}

// Each id (none null) once, where first listed: a damaged drawing lists an entity twice. Found without a set
// of every id, which for a model space of a drawing's entities took more memory than the list, in small
// blocks the rest of a save could not use.
void keepEachOnce(std::vector<KaDbObjectId>& ids)
{
  const std::vector<const KaDbStub*> twice = listedTwice(ids, [](const KaDbObjectId& id) -> const KaDbStub* { return id; });
  if (twice.empty())
    return;
  std::unordered_set<const KaDbStub*> seen;
  ids.erase(std::remove_if(ids.begin(), ids.end(),
                           [&](const KaDbObjectId& id) {
                             const KaDbStub* pStub = id;
                             return std::binary_search(twice.begin(), twice.end(), pStub) && !seen.insert(pStub).second;
                           }),
            ids.end());
}

KaString formatted(KaDbDatabase* pDb, unsigned id, const wchar_t* fallback, const KaString& arg = KaString())
{
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (pHost)
    return arg.isEmpty() ? pHost->formatMessage(id) : pHost->formatMessage(id, arg.c_str());
  return arg.isEmpty() ? KaString(fallback) : KaString().format(fallback, arg.c_str());
}
} // namespace

void KaObjectContainer::setLinkQuery(LinkQuery pQuery)
{
  g_linkQuery = pQuery;
}

KaObjectContainer::LinkQuery KaObjectContainer::linkQuery()
{
  return g_linkQuery;
}

KaObjectContainer::KaObjectContainer(unsigned pageCapacity)
{
  if (pageCapacity == 0)
    throw KaError(eInvalidInput, KaString(L"an entity list needs a page capacity"));
}

const std::vector<KaObjectContainer::Slot> KaObjectContainer::s_noSlots;

KaObjectContainer::List& KaObjectContainer::list()
{
  if (!m_pList)
    m_pList = std::make_unique<List>();
  return *m_pList;
}

KaObjectContainer::~KaObjectContainer()
{
  freeNonDBROList();
}

bool KaObjectContainer::isDBROObject() const
{
  const KaDbObjectImpl* pImpl = dbObjectImpl();
  return pImpl && !pImpl->m_id.isNull();
}

std::size_t KaObjectContainer::find(const KaDbObjectId& id) const
{
  const std::vector<Slot>& all = slots();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!id.isNull() && all[i].id() == id)
      return i;
  return all.size();
}

std::size_t KaObjectContainer::find(const KaDbObject* pObject) const
{
  const std::vector<Slot>& all = slots();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (pObject && all[i].heldObject() == pObject)
      return i;
  return all.size();
}

KaObjectContainer::Slot KaObjectContainer::appendObject(KaDbObject* pObject)
{
  KaDbObjectImpl* pOwner = dbObjectImpl();
  if (!isDBROObject())
  {
    if (!pObject->objectId().isNull())
      throw KaError(eOwnerNotInDatabase, KaString(L"the owner of the entity list is in no database"));
    m_resident = slots().empty() ? false : m_resident;
    return Slot(KaDbObjectPtr(pObject));
  }
  if (!m_resident)
    makeDBROList();
  const KaDbObjectId ownerId = pOwner->m_id;
  if (pObject->objectId().isNull())
  {
    KaDbDatabase* pDb = pOwner->database();
    if (!pDb)
      pDb = ownerId.database();
    if (!pDb)
      throw KaError(eNoDatabase);
    pDb->addKaDbObject(pObject, ownerId);
  }
  else if (pObject->ownerId().isNull() || pObject->isKaDbObjectIdsInFlux())
  {
    if (!pObject->isWriteEnabled())
      pObject->upgradeOpen();
    pObject->setOwnerId(ownerId);
  }
  else if (pObject->ownerId() != ownerId)
  {
    KaDbDatabase* pDb = ownerId.database();
    if (!pDb || !pDb->isDatabaseLoading())
      throw KaError(eAlreadyInDb, kaDbGetObjectName(pObject) + L" is owned by another object");
    if (!pObject->isWriteEnabled())
      pObject->upgradeOpen();
    pObject->setOwnerId(ownerId);
  }
  return Slot(pObject->objectId());
}

void KaObjectContainer::makeDBROList()
{
  KaDbObjectImpl* pOwner = dbObjectImpl();
  if (!pOwner || pOwner->m_id.isNull())
    return;
  if (m_resident)
  {
    const std::vector<Slot>& all = slots();
    if (!all.empty() && !all.front().id().isNull() && all.front().id().database() != pOwner->m_id.database())
      throw KaError(eIllegalReplacement, KaString(L"the entity list belongs to another database"));
    m_resident = true;
    return;
  }
  KaDbDatabase* pDb = pOwner->m_id.database();
  if (m_pList)
    for (Slot& slot : m_pList->slots)
    {
      KaDbObject* pObject = slot.heldObject();
      if (!pObject)
        continue;
      if (pObject->objectId().isNull())
        pDb->addKaDbObject(pObject, pOwner->m_id);
      else
      {
        if (!pObject->isWriteEnabled())
          pObject->upgradeOpen();
        pObject->setOwnerId(pOwner->m_id);
      }
      // The id replaces the slot's reference: its release closes the entity, now resident.
      slot.setId(pObject->objectId());
    }
  m_resident = true;
}

void KaObjectContainer::freeNonDBROList()
{
  if (m_pList)
    for (Slot& slot : m_pList->slots)
      slot.dropObject();
}

KaObjectContainer::Slot KaObjectContainer::appendEntity(KaDbObject* pEntity)
{
  if (!pEntity)
    throw KaError(eNullObjectPointer);
  if (!KaDbObjectImpl::getImpl(pEntity)->isEntity() || !isValidSubentityClass(pEntity->isA()))
    throw KaError(eIllegalEntityType, kaDbGetObjectName(pEntity));
  return appendObject(pEntity);
}

KaDbObjectId KaObjectContainer::append(KaDbObject* pEntity)
{
  verifyContent(nullptr);
  if (!isDBROObject() && !slots().empty() && !slots().front().id().isNull())
    throw KaError(eNotInDatabase, KaString(L"the entity list holds resident entities"));
  Slot slot = appendEntity(pEntity);
  const KaDbObjectId id = slot.id();
  list().slots.push_back(std::move(slot));
  return isDBROObject() ? id : KaDbObjectId();
}

KaDbObjectId KaObjectContainer::insertAt(const KaDbObject* pAfter, KaDbObject* pEntity)
{
  verifyContent(nullptr);
  const bool resident = isDBROObject();
  if (!resident && !slots().empty() && !slots().front().id().isNull())
    throw KaError(eNotInDatabase, KaString(L"the entity list holds resident entities"));
  std::size_t at = 0;
  if (pAfter)
  {
    if (resident && pAfter->objectId().isNull())
      throw KaError(eNotInDatabase, KaString(L"the entity to insert after is in no database"));
    if (!resident && !pAfter->objectId().isNull())
      throw KaError(eOwnerNotInDatabase, KaString(L"the owner of the entity list is in no database"));
    const std::size_t found = resident ? find(pAfter->objectId()) : find(pAfter);
    at = found == slots().size() ? slots().size() : found + 1;
  }
  Slot slot = appendEntity(pEntity);
  const KaDbObjectId id = slot.id();
  std::vector<Slot>& all = list().slots;
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), std::move(slot));
  return resident ? id : KaDbObjectId();
}

bool KaObjectContainer::remove(const KaDbObject* pEntity)
{
  std::size_t at = find(pEntity);
  if (at == slots().size() && pEntity && !pEntity->objectId().isNull())
    at = find(pEntity->objectId());
  if (at == slots().size())
    return false;
  m_pList->slots.erase(m_pList->slots.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

void KaObjectContainer::remove(const KaDbObjectId& id)
{
  const std::size_t at = find(id);
  if (at < slots().size())
    m_pList->slots.erase(m_pList->slots.begin() + static_cast<std::ptrdiff_t>(at));
}

void KaObjectContainer::appendLoadedId(const KaDbObjectId& id)
{
  appendLoadedIds(&id, 1);
}

void KaObjectContainer::appendLoadedIds(const KaDbObjectId* pIds, std::size_t count)
{
  // A linked list of a large model space is rebuilt id by id: one call for many, not a call each.
  std::vector<Slot>* pAll = nullptr;
  for (std::size_t i = 0; i < count; ++i)
  {
    const KaDbObjectId& id = pIds[i];
    if (id.isNull())
      continue;
    if (!pAll)
      pAll = &list().slots;
    if (!pAll->empty())
    {
      // The ids' comparison, its call spared where it answers at once: two stubs of one drawing differ.
      const KaDbObjectId back = pAll->back().id();
      const KaDbStub* pBack = back;
      const KaDbStub* pStub = id;
      if (pBack == pStub || (pBack && pBack->database() != pStub->database() && back == id))
        continue;
    }
    m_resident = true;
    pAll->push_back(Slot(id));
  }
}

void KaObjectContainer::reserveMore(std::size_t count)
{
  if (count == 0)
    return;
  std::vector<Slot>& all = list().slots;
  const std::size_t need = all.size() + count;
  if (need > all.capacity())
    all.reserve(std::max(need, all.capacity() + all.capacity() / 2));
}

KaDbObjectId KaObjectContainer::removeLast()
{
  if (slots().empty())
    return KaDbObjectId();
  const KaDbObjectId id = m_pList->slots.back().id();
  m_pList->slots.pop_back();
  return id;
}

void KaObjectContainer::clearEntityList()
{
  freeNonDBROList();
  if (m_pList)
    m_pList->slots.clear();
}

KaResult KaObjectContainer::writePartialUndo(KaDbDwgFiler* pFiler) const
{
  if (!m_resident)
    return eNotApplicable;
  pFiler->wrInt32(static_cast<KaInt32>(slots().size()));
  for (const Slot& slot : slots())
    pFiler->wrHardOwnershipId(slot.id());
  return eOk;
}

void KaObjectContainer::readPartialUndo(KaDbDwgFiler* pFiler)
{
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    throw KaError(eInvalidInput, KaString().format(L"entity list of %d entries in an undo record", static_cast<int>(count)));
  std::vector<Slot> slots;
  // Grown as read: a count beyond the record ends at its first failed read, not in one huge allocation.
  for (KaInt32 i = 0; i < count; ++i)
    slots.push_back(Slot(pFiler->rdHardOwnershipId()));
  if (m_pList || !slots.empty())
  {
    list().slots = std::move(slots);
    m_pList->nextHint = 0;
  }
}

KaDbObjectId KaObjectContainer::entNext(const KaDbObjectId& id)
{
  verifyContent(nullptr);
  if (!m_pList)
    return KaDbObjectId();
  const std::vector<Slot>& all = m_pList->slots;
  std::size_t& hint = m_pList->nextHint;
  // Over the ids themselves: the walk needs no opening of the owner.
  std::size_t at = 0;
  if (!id.isNull())
  {
    at = hint < all.size() && all[hint].id() == id ? hint : find(id);
    if (at == all.size())
      return KaDbObjectId();
    ++at;
  }
  for (; at < all.size(); ++at)
    if (isLiveStub(all[at].id()))
    {
      hint = at;
      return all[at].id();
    }
  return KaDbObjectId();
}

KaDbObjectId KaObjectContainer::entLast()
{
  // A list still in the linked form is made whole, or checked again, at each step of the walk: walked.
  if (!m_pList || !isFullyLoaded())
    return KaEntityContainer::entLast();
  const std::vector<Slot>& all = m_pList->slots;
  // The walk from the first visits every live entry in turn and stops after the last one: a model space's
  // whole list was walked to find its end once a load was done.
  for (std::size_t at = all.size(); at-- > 0;)
    if (isLiveStub(all[at].id()))
    {
      m_pList->nextHint = at;
      return all[at].id();
    }
  return KaDbObjectId();
}

KaDbObjectId KaObjectContainer::entNextWithErased(const KaDbObjectId& id)
{
  verifyContent(nullptr);
  const std::vector<Slot>& all = slots();
  std::size_t at = 0;
  if (!id.isNull())
  {
    at = find(id);
    if (at == all.size())
      return KaDbObjectId();
    ++at;
  }
  for (; at < all.size(); ++at)
    if (!all[at].id().isNull())
      return all[at].id();
  return KaDbObjectId();
}

KaDbObjectId KaObjectContainer::firstSubEntId() const
{
  if (!isFullyLoaded())
    return firstAc15SubEntId();
  if (!isDBROObject())
    return KaDbObjectId();
  for (const Slot& slot : slots())
    if (isLiveStub(slot.id()))
      return slot.id();
  return KaDbObjectId();
}

KaDbObjectIteratorPtr KaObjectContainer::newIterator(const KaDbObject* pOwner, bool forward, bool skipErased) const
{
  KaDbObjectIteratorPtr pIterator;
  if (!isFullyLoaded())
    pIterator = KaDbAc15ListObjectIteratorImpl::createObject(m_pList->firstId, m_pList->lastId);
  else if (m_resident || (isDBROObject() && slots().empty()))
    pIterator = KaDbObjectIteratorImpl::createObject(this, pOwner);
  else
    pIterator = KaDbNonDBROObjectIteratorImpl::createObject(this, pOwner);
  pIterator->start(forward, skipErased);
  return pIterator;
}

int KaObjectContainer::getEntityPosition(const KaDbObjectId& id) const
{
  int count = 0;
  for (const Slot& slot : slots())
  {
    if (slot.id().isNull())
      continue;
    if (slot.id() == id)
      return count;
    if (isLiveStub(slot.id()))
      ++count;
  }
  return -1;
}

void KaObjectContainer::insertEntityAt(int position, const KaDbObjectId& id)
{
  std::vector<Slot>& all = list().slots;
  int count = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const KaDbObjectId at = all[i].id();
    if (at.isNull())
      continue;
    if (count == position)
    {
      if (at.getHandle() != id.getHandle())
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(i), Slot(id));
      return;
    }
    if (isLiveStub(at))
      ++count;
  }
  all.push_back(Slot(id));
}

void KaObjectContainer::setIdsFrom(KaObjectContainer* pSource)
{
  if (!pSource)
    return;
  clearAc15List();
  clearEntityList();
  pSource->verifyContent(nullptr);
  for (const Slot& slot : pSource->slots())
    if (isLiveStub(slot.id()))
      list().slots.push_back(Slot(slot.id()));
  m_resident = true;
}

void KaObjectContainer::setAc15List(const KaDbObjectId& first, const KaDbObjectId& last)
{
  if (!m_pList && first.isNull() && last.isNull())
    return;
  list().firstId = first;
  list().lastId = last;
}

void KaObjectContainer::clearAc15List()
{
  if (!m_pList)
    return;
  m_pList->firstId.setNull();
  m_pList->lastId.setNull();
}

void KaObjectContainer::verifyContent(KaDbAuditInfo* pAudit)
{
  if (isFullyLoaded())
    return;
  // Entities carried with the data of their file hold their links in that data: the list stays in the
  // file's form, written back as read.
  if (holdsCarriedEntities())
    return;
  std::vector<Slot>& all = m_pList->slots;
  // The links lead from the first entity on; an entity met again (a loop of damaged links) ends the walk.
  // A walk that ends within the count of the database's objects met none: only a longer one is walked
  // again with a set of the entities met (a set of a large model space's entities is megabytes).
  const std::size_t before = all.size();
  const KaDbDatabase* pListDb = m_pList->firstId.database();
  const KaUInt64 bound = pListDb ? pListDb->approxNumObjects() : 0;
  KaDbObjectId current = m_pList->firstId;
  bool ended = bound != 0;
  for (KaUInt64 steps = 0; ended && !current.isNull(); ++steps)
  {
    if (steps == bound)
    {
      ended = false;
      break;
    }
    all.push_back(Slot(current));
    current = KaDbAc15ListObjectIteratorImpl::linkOf(current, true);
  }
  std::unordered_set<const KaDbStub*> seen;
  if (!ended)
  {
    all.resize(before);
    current = m_pList->firstId;
    while (!current.isNull() && seen.insert(current).second)
    {
      all.push_back(Slot(current));
      current = KaDbAc15ListObjectIteratorImpl::linkOf(current, true);
    }
  }
  const KaDbObjectId last = m_pList->lastId;
  const KaDbObjectId found = all.empty() ? KaDbObjectId() : all.back().id();
  if (found != last)
  {
    KaDbDatabase* pDb = dbObjectImpl() ? dbObjectImpl()->database() : nullptr;
    const KaString text = KaString(L"Last entity ") + kaDbGetObjectIdName(found) +
                          L" does not match to last reference " + kaDbGetObjectIdName(last) + L" in container";
    if (pAudit)
    {
      KaDbObjectPtr pOwner = dbObjectImpl() ? KaDbObjectId(dbObjectImpl()->m_id).openObject(KaDb::kForRead, true)
                                            : KaDbObjectPtr();
      pAudit->printError(pOwner.get(), text, formatted(pDb, 563, L"Invalid"), formatted(pDb, 584, L"Repaired"));
      pAudit->errorsFound(1);
      pAudit->errorsFixed(1);
      // The tail from the last id backwards, in forward order, up to what the forward walk found.
      if (ended)
        for (std::size_t i = before; i < all.size(); ++i)
          seen.insert(all[i].id());
      const std::size_t insertAt = all.size();
      KaDbObjectId back = last;
      while (!back.isNull() && back != found && seen.insert(back).second)
      {
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(insertAt), Slot(back));
        back = KaDbAc15ListObjectIteratorImpl::linkOf(back, false);
      }
    }
    else if (pDb && pDb->appServices())
      pDb->appServices()->warning(kaDbGetWarningName(dbObjectImpl()->m_id) + L": " + text);
  }
  m_resident = true;
  clearAc15List();
}

void KaObjectContainer::auditList(KaDbObject* pOwner, KaDbAuditInfo* pAudit)
{
  if (!pAudit)
    return;
  verifyContent(pAudit);
  // Without a list there is nothing to find.
  if (!m_pList)
    return;
  std::vector<Slot>& all = m_pList->slots;
  KaDbDatabase* pDb = pOwner ? pOwner->database() : nullptr;
  const bool fix = pAudit->fixErrors();
  // Only an id listed twice can be a second entry: those are found first.
  const std::vector<const KaDbStub*> twice = listedTwice(all, [](const Slot& slot) -> const KaDbStub* { return slot.id(); });
  // A container that takes even an entity of no known class (a block record) takes every class: no
  // entity's class is looked up.
  const bool everyClass = isValidSubentityClass(nullptr);
  if (everyClass && twice.empty())
    return;
  std::unordered_set<const KaDbStub*> seen;
  int found = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const KaDbObjectId id = all[i].id();
    if (id.isNull())
      continue;
    if (!twice.empty() && std::binary_search(twice.begin(), twice.end(), static_cast<const KaDbStub*>(id)) &&
        !seen.insert(id).second)
    {
      ++found;
      pAudit->printError(pOwner, KaString(L"Multiple entries of reference ") + kaDbGetObjectIdName(id),
                         formatted(pDb, 563, L"Invalid"), KaString(L"Removed"));
      if (fix && !all[i].heldObject())
        all[i] = Slot();
      continue;
    }
    if (everyClass)
      continue;
    // Only the class is asked (the owner's audit opens each entity after): one in memory is not opened.
    KaDbObjectPtr pEntity;
    const KaDbObject* pInPlace = kaResidentObject(id);
    if (!pInPlace)
    {
      pEntity = id.openObject(KaDb::kForRead, true);
      pInPlace = pEntity.get();
    }
    if (pInPlace && !isValidSubentityClass(pInPlace->isA()))
    {
      ++found;
      pAudit->printError(pOwner, KaString(L"Entity ") + kaDbGetObjectIdName(id) + L" of a class the owner cannot hold",
                         formatted(pDb, 563, L"Invalid"), KaString(L"Removed"));
      if (fix && !all[i].heldObject())
        all[i] = Slot();
    }
  }
  if (found == 0)
    return;
  pAudit->errorsFound(found);
  if (fix)
  {
    pAudit->errorsFixed(found);
    all.erase(std::remove_if(all.begin(), all.end(), [](const Slot& s) { return s.isEmpty(); }), all.end());
  }
}

KaResult KaObjectContainer::dwgInList(KaDbDwgFiler* pFiler)
{
  m_resident = true;
  clearEntityList();
  clearAc15List();
  const KaInt32 n = pFiler->rdInt32();
  if (n < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"entity count %d", static_cast<int>(n)));
  // Room at once, up to the count of the database's objects: a count beyond them (a damaged file) ends at
  // its first failed read, grown as read.
  if (n == 0)
    return eOk;
  std::vector<Slot>& all = list().slots;
  if (const KaDbDatabase* pDb = pFiler->database())
    all.reserve(static_cast<std::size_t>(std::min<KaUInt64>(static_cast<KaUInt64>(n), pDb->approxNumObjects())));
  for (KaInt32 i = 0; i < n; ++i)
    all.push_back(Slot(pFiler->rdHardOwnershipId()));
  return eOk;
}

bool KaObjectContainer::holdsCarriedEntities() const
{
  for (const KaDbObjectId& id : {firstAc15SubEntId(), lastAc15SubEntId()})
  {
    if (id.isNull())
      continue;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
    KaDbObjectId previous, next;
    if (!pObject.isNull() && KaDbEntity::cast(pObject.get()).isNull() && !(g_linkQuery && g_linkQuery(id, previous, next)))
      return true;
  }
  return false;
}

void KaObjectContainer::saveAc15List(KaDbDwgFiler* pFiler) const
{
  const_cast<KaObjectContainer*>(this)->verifyContent(nullptr);
  if (!isFullyLoaded())
  {
    // The file's list of carried entities: they keep their own links.
    pFiler->wrSoftPointerId(m_pList->firstId);
    pFiler->wrSoftPointerId(m_pList->lastId);
    return;
  }
  std::vector<KaDbObjectId> live;
  live.reserve(slots().size());
  for (const Slot& slot : slots())
    if (isLiveStub(slot.id()))
      live.push_back(slot.id());
  keepEachOnce(live);
  pFiler->wrSoftPointerId(live.empty() ? KaDbObjectId() : live.front());
  pFiler->wrSoftPointerId(live.empty() ? KaDbObjectId() : live.back());
  // Each entity carries its neighbours in its own record.
  for (std::size_t i = 0; i < live.size(); ++i)
  {
    KaDbObjectPtr pObject = live[i].openObject(KaDb::kForRead);
    // An entity carried with the data of the file it came from keeps the links it was read with: the list
    // is the file's.
    KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
    if (!pEntity.isNull())
      KaDbEntityImpl::getImpl(pEntity.get())->attachEntityStub(i > 0 ? live[i - 1] : KaDbObjectId(),
                                                                i + 1 < live.size() ? live[i + 1] : KaDbObjectId());
    pFiler->addReference(live[i], KaDb::kHardOwnershipRef);
  }
}

void KaObjectContainer::dwgOutList(KaDbDwgFiler* pFiler) const
{
  const_cast<KaObjectContainer*>(this)->verifyContent(nullptr);
  if (!m_resident && !slots().empty())
  {
    pFiler->wrInt32(0);
    return;
  }
  const bool all = pFiler->filerType() == KaDb::kIdXlateFiler;
  // An entity listed twice (a damaged drawing) is written once.
  std::vector<KaDbObjectId> ids;
  ids.reserve(slots().size());
  for (const Slot& slot : slots())
    if (!slot.id().isNull() && (all || isLiveStub(slot.id())))
      ids.push_back(slot.id());
  keepEachOnce(ids);
  pFiler->wrInt32(static_cast<KaInt32>(ids.size()));
  for (const KaDbObjectId& id : ids)
    pFiler->wrHardOwnershipId(id);
}
