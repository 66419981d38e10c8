/*
 * Works out which entity follows another across model space and the current paper space, one id in
 * and one id out. Beside the id, a step depends on a cache in the database: the mark, the block
 * whose older entities come second, the last entity and a merging iterator. Entities below the
 * mark are read straight from the blocks' lists; from the mark on, ObjectIterator merges two
 * ContainerIterators by handle. The exported functions throw without a database, and otherwise use
 * the static methods or, to record a last entity, the cache itself.
 */
#include "KaDbEntNextImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObjectImpl.h"
#include "KaEntityContainer.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

#include <unordered_set>

namespace
{
// With safe set, an owner that does not open throws; without it the caller gets a null pointer and
// treats the owner as having no list. A null id is an empty owner either way.
KaDbObjectPtr openOwner(const KaDbObjectId& ownerId, bool safe)
{
  if (ownerId.isNull())
    return KaDbObjectPtr();
  return safe ? ownerId.safeOpenObject(KaDb::kForRead, true) : ownerId.openObject(KaDb::kForRead, true);
}

KaDbObjectId nextIn(const KaDbObjectId& ownerId, const KaDbObjectId& id, bool safe, bool skipErased = true)
{
  KaDbObjectPtr pOwner = openOwner(ownerId, safe);
  KaEntityContainer* pList = KaDbEntNextImpl::entContainer(pOwner.get());
  if (!pList)
    return KaDbObjectId();
  return skipErased ? pList->entNext(id) : pList->entNextWithErased(id);
}

// entLast serves only the walk without erased entries. To count those too, the whole list is run
// through from the front, so the cost grows with the block.
KaDbObjectId lastIn(const KaDbObjectId& ownerId, bool safe, bool skipErased = true)
{
  KaDbObjectPtr pOwner = openOwner(ownerId, safe);
  KaEntityContainer* pList = KaDbEntNextImpl::entContainer(pOwner.get());
  KaDbObjectId last;
  if (!pList)
    return last;
  if (skipErased)
    return pList->entLast();
  for (KaDbObjectId id = pList->entNextWithErased(KaDbObjectId()); !id.isNull(); id = pList->entNextWithErased(id))
    last = id;
  return last;
}

// A null id counts as handle 0.
KaUInt64 handleOf(const KaDbObjectId& id)
{
  return id.getHandle();
}

// A null id is never older, although its handle counts as 0. Callers rely on this: the null that
// ends a list fails the test just as a newer entity does, so one check covers both.
bool isOlder(const KaDbObjectId& id, const KaDbHandle& mark)
{
  return !id.isNull() && handleOf(id) < static_cast<KaUInt64>(mark);
}

KaDbDatabaseImpl::EntLastCache& cacheOf(KaDbDatabase* pDb)
{
  return KaDbDatabaseImpl::getImpl(pDb)->m_entLastCache;
}

[[noreturn]] void forwardOnly()
{
  throw KaError(eNotApplicable, KaString(L"the database-wide entity walk runs forward only"));
}
} // namespace

// ---- Kinds of objects ----

bool KaDbEntNextImpl::isEntity(const KaDbObject* pObject)
{
  return pObject && KaDbObjectImpl::getImpl(pObject)->isEntity();
}

bool KaDbEntNextImpl::isBlockTableRecord(const KaDbObject* pObject)
{
  return pObject && !isEntity(pObject) && entContainer(pObject);
}

// Null in gives null out, so the result of a failed open can be passed straight in. The list
// belongs to the object, so the caller keeps the object open while using it.
KaEntityContainer* KaDbEntNextImpl::entContainer(const KaDbObject* pObject)
{
  return pObject ? KaDbObjectImpl::getImpl(pObject)->entContainer() : nullptr;
}

KaDbObjectId KaDbEntNextImpl::nextInContainer(const KaDbObjectId& ownerId, const KaDbObjectId& id)
{
  return nextIn(ownerId, id, false);
}

KaDbObjectId KaDbEntNextImpl::lastInContainer(const KaDbObjectId& ownerId)
{
  return lastIn(ownerId, false);
}

// ---- The walk ----

KaDbObjectId KaDbEntNextImpl::getFirst(KaDbDatabase* pDb)
{
  return getFirst(pDb, pDb->getModelSpaceId(), pDb->getPaperSpaceId());
}

KaDbObjectId KaDbEntNextImpl::getNext(const KaDbObjectId& id, KaDbDatabase* pDb)
{
  return getNext(id, pDb, pDb->getModelSpaceId(), pDb->getPaperSpaceId());
}

KaDbObjectId KaDbEntNextImpl::getLast(KaDbDatabase* pDb)
{
  // The blocks are needed only to work the last entity out anew.
  const KaDbObjectId& last = cacheOf(pDb).last;
  if (!last.isNull() && !last.isErased())
    return last;
  return getLast(pDb, pDb->getModelSpaceId(), pDb->getPaperSpaceId());
}

KaDbObjectId KaDbEntNextImpl::getFirst(KaDbDatabase* pDb, const KaDbObjectId& msId, const KaDbObjectId& psId)
{
  const KaDbDatabaseImpl::EntLastCache& cache = cacheOf(pDb);
  const KaDbObjectId mFirst = nextIn(msId, KaDbObjectId(), true);
  const KaDbObjectId pFirst = nextIn(psId, KaDbObjectId(), true);
  // The older entities of the block that is not the cache's come first.
  const bool psFirst = cache.block == msId;
  const KaDbObjectId& first = psFirst ? pFirst : mFirst;
  const KaDbObjectId& second = psFirst ? mFirst : pFirst;
  // Block order outranks handle order among older entities. With mark 100, the cache on paper
  // space, model space starting at 50 and paper space at 30, the walk starts at 50.
  if (isOlder(first, cache.mark))
    return first;
  if (isOlder(second, cache.mark))
    return second;
  // Neither block starts with an older entity, so the lower handle wins, as in the merged part of
  // the walk. If one block is empty, the other's first entity is taken, and if both are, the
  // result is null.
  if (!mFirst.isNull() && !pFirst.isNull())
    return handleOf(pFirst) <= handleOf(mFirst) ? pFirst : mFirst;
  return pFirst.isNull() ? mFirst : pFirst;
}

// Tries in turn the entity's own sub-entities, the rest of its owner's list, the older entities of
// the cache's block and the merged newer ones. Example: mark 100, model space 10, 20, 120, paper
// space 30, 110, cache on paper space. After 20 the list offers 120, which is not older, so 30
// comes next; after 30 the iterator gives 110, then 120.
KaDbObjectId KaDbEntNextImpl::getNext(const KaDbObjectId& id, KaDbDatabase* pDb, const KaDbObjectId& msId,
                                      const KaDbObjectId& psId)
{
  KaDbObjectPtr pEntity = id.openObject(KaDb::kForRead, true);
  if (!isEntity(pEntity.get()))
    return KaDbObjectId();
  // An erased complex entity is not descended into; the walk goes on after it.
  if (KaEntityContainer* pSubs = entContainer(pEntity.get()); pSubs && !pEntity->isErased())
  {
    const KaDbObjectId firstSub = pSubs->entNext(KaDbObjectId());
    if (!firstSub.isNull())
      return firstSub;
  }
  KaDbObjectId current = id;
  KaDbObjectId ownerId = pEntity->ownerId();
  pEntity = nullptr;
  KaDbObjectPtr pOwner = ownerId.openObject(KaDb::kForRead, true);
  if (!entContainer(pOwner.get()))
    return KaDbObjectId();
  // Out of a sub-entity list: its next entity, else on after its owner, one level up at a time. A cycle
  // of owners from a damaged drawing ends the walk.
  std::unordered_set<KaDbStub*> visited;
  while (!isBlockTableRecord(pOwner.get()))
  {
    const KaDbObjectId next = entContainer(pOwner.get())->entNext(current);
    if (!next.isNull())
      return next;
    // An owner met for the second time means the climb has come round in a circle.
    if (!visited.insert(ownerId).second)
      return KaDbObjectId();
    current = ownerId;
    ownerId = pOwner->ownerId();
    pOwner = ownerId.openObject(KaDb::kForRead, true);
    if (!entContainer(pOwner.get()))
      return KaDbObjectId();
  }
  KaEntityContainer* pBlock = entContainer(pOwner.get());
  // Entities of another block are walked within that block alone, in list order; neither the mark
  // nor the cache plays a part.
  if (ownerId != msId && ownerId != psId)
    return pBlock->entNext(current);

  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  KaDbDatabaseImpl::EntLastCache& cache = pImpl->m_entLastCache;
  if (isOlder(current, cache.mark))
  {
    const KaDbObjectId next = pBlock->entNext(current);
    if (isOlder(next, cache.mark))
      return next;
    if (ownerId != cache.block)
    {
      // The first block's older entities are done: on with the cache's block. When that one does not
      // open, its part is empty and the newer entities follow.
      const KaDbObjectId first = nextInContainer(cache.block, KaDbObjectId());
      if (isOlder(first, cache.mark))
        return first;
    }
  }
  // Lets go of the block before the iterators open it for themselves; pBlock must not be used from
  // here on.
  pOwner = nullptr;

  // Handles from the mark up have not been given out yet, so there can be no newer entity and no
  // iterator is needed. With mark 200 and next handle 200 the walk ends here.
  if (static_cast<KaUInt64>(cache.mark) >= static_cast<KaUInt64>(pImpl->getNextAvailableHandle()))
    return KaDbObjectId();
  // The iterator stays in the cache between calls and keeps the block ids and mark it was created
  // with. Whoever changes those must also drop it, or the walk goes on with the old ones.
  if (cache.iterator.isNull())
    cache.iterator = ObjectIterator::create(msId, psId, cache.mark, true);
  KaDbObjectIterator* pIter = cache.iterator.get();
  // Coming from the older part, the iterator is started afresh, since an earlier walk may have
  // left it anywhere.
  if (isOlder(current, cache.mark))
    pIter->start(true, true);
  else
  {
    // In a plain walk the iterator still stands on the id it returned last, so one step is enough;
    // the costly seek runs only when the caller jumps.
    if (pIter->done() || pIter->objectId() != current)
      pIter->seek(current);
    // Not standing on it, the iterator already stands on the entity with the next higher handle.
    if (!pIter->done() && pIter->objectId() == current)
      pIter->step(true, true);
  }
  return pIter->done() ? KaDbObjectId() : pIter->objectId();
}

KaDbObjectId KaDbEntNextImpl::getLast(KaDbDatabase* pDb, const KaDbObjectId& msId, const KaDbObjectId& psId)
{
  KaDbDatabaseImpl::EntLastCache& cache = cacheOf(pDb);
  if (!cache.last.isNull() && !cache.last.isErased())
    return cache.last;
  const KaDbObjectId mLast = lastIn(msId, true);
  const KaDbObjectId pLast = lastIn(psId, true);
  KaDbObjectId last = handleOf(pLast) > handleOf(mLast) ? pLast : mLast;
  // Without newer entities the walk ends with the older ones of the cache's block.
  if (isOlder(last, cache.mark))
  {
    // Here both blocks end below the mark, so the handles no longer decide. With mark 100, model
    // space ending at 20, paper space at 10 and the cache on paper space, the last entity is 10.
    if (!pLast.isNull() && cache.block == psId)
      last = pLast;
    else if (!mLast.isNull())
      last = mLast;
  }
  // A null result is stored too, but counts as unknown above, so for empty blocks the search is
  // repeated on every call.
  cache.last = last;
  return last;
}

// ---- One block's entities ----

KaDbObjectIteratorPtr KaDbEntNextImpl::ContainerIterator::create(const KaDbObjectId& blockId)
{
  return KaRxObjectImpl<ContainerIterator, KaDbObjectIterator>::createObject(blockId);
}

KaDbObjectId KaDbEntNextImpl::ContainerIterator::next(const KaDbObjectId& id, bool skipErased) const
{
  return nextIn(m_blockId, id, true, skipErased);
}

void KaDbEntNextImpl::ContainerIterator::start(bool atBeginning, bool skipErased)
{
  m_current = atBeginning ? next(KaDbObjectId(), skipErased) : lastIn(m_blockId, true, skipErased);
}

KaDbObjectPtr KaDbEntNextImpl::ContainerIterator::entity(KaDb::OpenMode mode, bool openErasedEntity)
{
  return m_current.isNull() ? KaDbObjectPtr() : m_current.openObject(mode, openErasedEntity);
}

// Stepping back from the first entity leaves the iterator done, and a done iterator stays so in
// both directions until it is started or sought again.
void KaDbEntNextImpl::ContainerIterator::step(bool forward, bool skipErased)
{
  if (m_current.isNull())
    return;
  if (forward)
  {
    m_current = next(m_current, skipErased);
    return;
  }
  // The list walks forward only: the entity before is found from the front.
  KaDbObjectId previous;
  // Erased entries are walked through even when they are to be skipped, since the current entity
  // may itself be erased. For A, erased B, C, stepping back from C gives A when skipping and B
  // otherwise.
  for (KaDbObjectId id = next(KaDbObjectId(), false); !id.isNull() && id != m_current; id = next(id, false))
    if (!skipErased || !id.isErased())
      previous = id;
  m_current = previous;
}

bool KaDbEntNextImpl::ContainerIterator::seek(const KaDbObjectId& id)
{
  // Cleared first, so that a failed seek leaves the iterator done instead of on its former entity.
  m_current.setNull();
  if (id.isNull())
    return false;
  if (id.isErased())
  {
    // The list's walk passes over erased entries; the entity's owner tells whether it is one of them.
    KaDbObjectPtr pEntity = id.openObject(KaDb::kForRead, true);
    if (!pEntity.isNull() && !m_blockId.isNull() && pEntity->ownerId() == m_blockId)
      m_current = id;
    return !m_current.isNull();
  }
  for (KaDbObjectId at = next(KaDbObjectId(), true); !at.isNull(); at = next(at, true))
    if (at == id)
    {
      m_current = id;
      return true;
    }
  return false;
}

bool KaDbEntNextImpl::ContainerIterator::seek(const KaDbObject* pEntity)
{
  return seek(pEntity ? pEntity->objectId() : KaDbObjectId());
}

// ---- The newer entities of both blocks ----

KaDbObjectIteratorPtr KaDbEntNextImpl::ObjectIterator::create(const KaDbObjectId& msId, const KaDbObjectId& psId,
                                                              const KaDbHandle& mark, bool skipErased)
{
  for (const KaDbObjectId* pBlock : {&msId, &psId})
    if (!pBlock->isNull())
      pBlock->safeOpenObject(KaDb::kForRead);
  return KaRxObjectImpl<ObjectIterator, KaDbObjectIterator>::createObject(msId, psId, mark, skipErased);
}

KaDbEntNextImpl::ObjectIterator::ObjectIterator(const KaDbObjectId& msId, const KaDbObjectId& psId,
                                                const KaDbHandle& mark, bool skipErased)
    : m_mark(mark), m_pFirst(ContainerIterator::create(msId)), m_pSecond(ContainerIterator::create(psId)),
      m_skipErased(skipErased)
{
}

void KaDbEntNextImpl::ObjectIterator::start(bool atBeginning, bool skipErased)
{
  if (!atBeginning)
    forwardOnly();
  for (KaDbObjectIterator* pBlock : {m_pFirst.get(), m_pSecond.get()})
  {
    pBlock->start(true, skipErased);
    // Stops at the first entity not below the mark. The merge then counts on handles rising along
    // the rest of each list.
    while (!pBlock->done() && isOlder(pBlock->objectId(), m_mark))
      pBlock->step(true, skipErased);
  }
  chooseCurrent();
}

bool KaDbEntNextImpl::ObjectIterator::done() const
{
  return m_pFirst->done() && m_pSecond->done();
}

KaDbObjectPtr KaDbEntNextImpl::ObjectIterator::entity(KaDb::OpenMode mode, bool openErasedEntity)
{
  return m_current.isNull() ? KaDbObjectPtr() : m_current.openObject(mode, openErasedEntity);
}

// Moves only a block standing at or below the current handle; the other waits for its turn. With
// model space at 120 and paper space at 110, paper space steps and 120 may come next.
void KaDbEntNextImpl::ObjectIterator::step(bool forward, bool skipErased)
{
  if (!forward)
    forwardOnly();
  if (m_current.isNull())
    return;
  const KaUInt64 at = handleOf(m_current);
  for (KaDbObjectIterator* pBlock : {m_pFirst.get(), m_pSecond.get()})
    if (!pBlock->done() && handleOf(pBlock->objectId()) <= at)
      pBlock->step(true, skipErased);
  chooseCurrent();
}

// Example: model space holds 110 and 130, paper space 120. Seeking 115 brings them to 130 and 120,
// so the iterator stands on 120 and returns false; getNext then takes 120 without a step. The mark
// is not applied here, and getNext seeks only ids that are not below it.
bool KaDbEntNextImpl::ObjectIterator::seek(const KaDbObjectId& id)
{
  const KaUInt64 sought = handleOf(id);
  const bool erased = !id.isNull() && id.isErased();
  for (KaDbObjectIterator* pBlock : {m_pFirst.get(), m_pSecond.get()})
  {
    // The block owning the erased entity stands right on it; the other block is still moved up by
    // handle, so both are in place for the next step.
    if (erased && pBlock->seek(id))
      continue;
    pBlock->start(true, m_skipErased);
    while (!pBlock->done() && handleOf(pBlock->objectId()) < sought)
      pBlock->step(true, m_skipErased);
  }
  chooseCurrent();
  return !id.isNull() && m_current == id;
}

bool KaDbEntNextImpl::ObjectIterator::seek(const KaDbObject* pEntity)
{
  return seek(pEntity ? pEntity->objectId() : KaDbObjectId());
}

// Has to run after any move of the two block iterators, since objectId, entity and step rely on
// m_current. It is null exactly when both blocks are done.
void KaDbEntNextImpl::ObjectIterator::chooseCurrent()
{
  const bool firstDone = m_pFirst->done();
  const bool secondDone = m_pSecond->done();
  if (firstDone && secondDone)
    m_current.setNull();
  else if (firstDone)
    m_current = m_pSecond->objectId();
  else if (secondDone)
    m_current = m_pFirst->objectId();
  else
  {
    const KaDbObjectId ms = m_pFirst->objectId();
    const KaDbObjectId ps = m_pSecond->objectId();
    m_current = handleOf(ps) <= handleOf(ms) ? ps : ms;
  }
}

// ---- The exported functions ----

KaDbObjectId kadbEntNext(const KaDbObjectId& id, KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbObjectId msId = pDb->getModelSpaceId();
  const KaDbObjectId psId = pDb->getPaperSpaceId();
  // An id that is not valid restarts the walk instead of failing, so a caller looping on stale ids
  // would begin again at the first entity.
  if (id.isNull() || !id.isValid())
    return KaDbEntNextImpl::getFirst(pDb, msId, psId);
  return KaDbEntNextImpl::getNext(id, pDb, msId, psId);
}

KaDbObjectId kadbEntLast(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbEntNextImpl::getLast(pDb);
}

// The id is stored as given, without a check that it really ends the walk; getLast returns it
// until it is erased or replaced.
void kadbSetEntLast(const KaDbObjectId& id)
{
  KaDbDatabase* pDb = id.database();
  if (!pDb)
    throw KaError(eNoDatabase);
  cacheOf(pDb).last = id;
}
