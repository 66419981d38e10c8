/*
 * Walks the handle pairs of a draw-order table by index, upwards or downwards. The table counts
 * its changes, and start and seek note that count. Once it differs, done() is true and objectId
 * and entity give null, until start or seek brings the list up to date and notes the count again.
 * Null ids are passed over on every walk, erased ones when asked.
 */
#include "KaDbSortedEntitiesIterator.h"
#include "KaDbSortentsTableImpl.h"
#include "KaDbStub.h"
#include "KaRxObjectImpl.h"

KaDbObjectIteratorPtr KaDbSortedEntitiesIterator::createObject(const KaDbSortentsTable* pTable, const KaDbObjectId& blockId,
                                                               bool forward, bool skipErased)
{
  if (!pTable)
    throw KaError(eNullObjectPointer);
  KaDbSortentsTableImpl* pImpl = KaDbSortentsTableImpl::getImpl(pTable);
  if (!blockId.isNull())
    pImpl->setOwnerBlockId(blockId);
  KaDbObjectIteratorPtr it =
      KaRxObjectImpl<KaDbSortedEntitiesIterator, KaDbObjectIterator>::createObject(pTable, forward, skipErased);
  // Sets the position and the change count, so the iterator is ready for use when it is handed
  // out.
  it->start(forward, skipErased);
  return it;
}

KaDbSortedEntitiesIterator::KaDbSortedEntitiesIterator(const KaDbSortentsTable* pTable, bool forward, bool skipErased)
    : m_pTable(const_cast<KaDbSortentsTable*>(pTable)), m_forward(forward), m_skipErased(skipErased)
{
}

bool KaDbSortedEntitiesIterator::stale() const
{
  return KaDbSortentsTableImpl::getImpl(m_pTable.get())->m_changes != m_changes;
}

void KaDbSortedEntitiesIterator::start(bool forward, bool skipErased)
{
  const KaDbSortentsTableImpl* pImpl = KaDbSortentsTableImpl::getImpl(m_pTable.get());
  // Has to come before the count is noted: the update can rebuild the list and raise m_changes,
  // which would end the walk at once.
  pImpl->updateHandlePairs();
  m_changes = pImpl->m_changes;
  m_forward = forward;
  m_skipErased = skipErased;
  // Of 5 pairs a backward walk starts at 4. An empty list gives 0 or -1, and both count as done.
  m_at = forward ? 0 : static_cast<std::ptrdiff_t>(pImpl->m_handlePairs.size()) - 1;
  skip(forward, skipErased);
}

bool KaDbSortedEntitiesIterator::done() const
{
  // A list that changed since the walk began is not read on.
  if (stale())
    return true;
  const auto& pairs = KaDbSortentsTableImpl::getImpl(m_pTable.get())->m_handlePairs;
  return m_at < 0 || static_cast<std::size_t>(m_at) >= pairs.size();
}

KaDbObjectId KaDbSortedEntitiesIterator::objectId() const
{
  return done() ? KaDbObjectId() : KaDbSortentsTableImpl::getImpl(m_pTable.get())->m_handlePairs[m_at].second;
}

KaDbObjectPtr KaDbSortedEntitiesIterator::entity(KaDb::OpenMode mode, bool openErasedEntity)
{
  const KaDbObjectId id = objectId();
  return id.isNull() ? KaDbObjectPtr() : id.openObject(mode, openErasedEntity);
}

void KaDbSortedEntitiesIterator::skip(bool forward, bool skipErased)
{
  // done() is tested on each round, so the index is in range when the pair is read.
  while (!done())
  {
    const KaDbObjectId id = KaDbSortentsTableImpl::getImpl(m_pTable.get())->m_handlePairs[m_at].second;
    if (!id.isNull() && !(skipErased && id.isErased()))
      return;
    m_at += forward ? 1 : -1;
  }
}

void KaDbSortedEntitiesIterator::step(bool forward, bool skipErased)
{
  if (done())
    return;
  m_at += forward ? 1 : -1;
  skip(forward, skipErased);
}

bool KaDbSortedEntitiesIterator::seek(const KaDbObjectId& id)
{
  const KaDbSortentsTableImpl* pImpl = KaDbSortentsTableImpl::getImpl(m_pTable.get());
  pImpl->updateHandlePairs();
  m_changes = pImpl->m_changes;
  const auto& pairs = pImpl->m_handlePairs;
  m_at = static_cast<std::ptrdiff_t>(pairs.size());
  // A null id matches the first pair; an unknown one leaves the position at the end.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (id.isNull() || pairs[i].second == id)
    {
      m_at = static_cast<std::ptrdiff_t>(i);
      break;
    }
  // An erased match may be skipped here, so the id is compared once more: the result is then false
  // and the walk stands on the next entity it keeps, or at its end.
  skip(m_forward, m_skipErased);
  return !done() && (id.isNull() || objectId() == id);
}

bool KaDbSortedEntitiesIterator::seek(const KaDbObject* pEntity)
{
  return seek(pEntity ? pEntity->objectId() : KaDbObjectId());
}
