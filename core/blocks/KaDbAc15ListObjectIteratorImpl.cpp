/*
 * Walks a linked entity list from either end by asking the object container's link query for the
 * neighbours of the current id. A null current id is the one sign of the end, whether the links
 * ran out, a loop was met or a seek failed. The constructor only stores the two ends, so start or
 * seek must come before the first use.
 */
#include "KaDbAc15ListObjectIteratorImpl.h"
#include "KaObjectContainer.h"
#include "KaRxObjectImpl.h"

KaDbObjectIteratorPtr KaDbAc15ListObjectIteratorImpl::createObject(const KaDbObjectId& firstId, const KaDbObjectId& lastId)
{
  return KaRxObjectImpl<KaDbAc15ListObjectIteratorImpl, KaDbObjectIterator>::createObject(firstId, lastId);
}

KaDbAc15ListObjectIteratorImpl::KaDbAc15ListObjectIteratorImpl(const KaDbObjectId& firstId, const KaDbObjectId& lastId)
    : m_firstId(firstId), m_lastId(lastId)
{
}

KaDbObjectId KaDbAc15ListObjectIteratorImpl::linkOf(const KaDbObjectId& id, bool forward)
{
  KaObjectContainer::LinkQuery pQuery = KaObjectContainer::linkQuery();
  KaDbObjectId previous, next;
  // Without an installed query no entry has links, and the walk ends after its starting entry.
  if (id.isNull() || !pQuery || !pQuery(id, previous, next))
    return KaDbObjectId();
  return forward ? next : previous;
}

void KaDbAc15ListObjectIteratorImpl::moveOn(bool forward)
{
  m_current = linkOf(m_current, forward);
  if (!m_current.isNull() && !m_visited.insert(static_cast<KaDbStub*>(m_current)).second)
    m_current.setNull(); // a loop of links: the walk has been here
}

void KaDbAc15ListObjectIteratorImpl::start(bool atBeginning, bool skipErased)
{
  m_visited.clear();
  m_current = atBeginning ? m_firstId : m_lastId;
  if (!m_current.isNull())
    m_visited.insert(static_cast<KaDbStub*>(m_current));
  if (skipErased)
    skipDeleted(atBeginning);
}

void KaDbAc15ListObjectIteratorImpl::skipDeleted(bool forward)
{
  while (!m_current.isNull() && m_current.isErased())
    moveOn(forward);
}

KaDbObjectPtr KaDbAc15ListObjectIteratorImpl::entity(KaDb::OpenMode mode, bool openErasedEntity)
{
  return m_current.isNull() ? KaDbObjectPtr() : m_current.openObject(mode, openErasedEntity);
}

void KaDbAc15ListObjectIteratorImpl::step(bool forward, bool skipErased)
{
  if (m_current.isNull())
    return;
  // Opened only for the error it throws, with erased entries allowed, so the position stays put on
  // failure.
  m_current.safeOpenObject(KaDb::kForRead, true);
  moveOn(forward);
  if (skipErased)
    skipDeleted(forward);
}

bool KaDbAc15ListObjectIteratorImpl::seek(const KaDbObjectId& id)
{
  // Each search begins again at the first entry; when nothing matches, a null id included, the
  // iterator is left done.
  start(true, true);
  while (!m_current.isNull() && m_current != id)
    moveOn(true);
  return !m_current.isNull();
}

bool KaDbAc15ListObjectIteratorImpl::seek(const KaDbObject* pEntity)
{
  return seek(pEntity ? pEntity->objectId() : KaDbObjectId());
}
