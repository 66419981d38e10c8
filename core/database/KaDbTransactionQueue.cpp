/*
 * Gives access to the queue, flusher and reactors kept in the database's implementation object.
 * The class stores only a pointer to that object, so instances made for one database work on the
 * same state, and const methods still change it.
 */
#include "KaDbTransactionQueue.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"

KaDbTransactionQueue::KaDbTransactionQueue(const KaDbDatabase* pDb)
    : m_pImpl(pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr)
{
  // Covers a null database and a null implementation alike, so the methods use m_pImpl unchecked.
  if (!m_pImpl)
    throw KaError(eNoDatabase);
}

void KaDbTransactionQueue::add(KaDbObject* pObject) const
{
  m_pImpl->graphicsFlushQueue().push_front(KaSmartPtr<KaDbObject>(pObject));
}

const std::deque<KaSmartPtr<KaDbObject>>& KaDbTransactionQueue::objects() const
{
  return m_pImpl->graphicsFlushQueue();
}

KaDbChangesFlusher* KaDbTransactionQueue::flusher() const
{
  return m_pImpl->changesFlusher();
}

void KaDbTransactionQueue::tellIdSwapped(const KaDbObject* pObject, const KaDbObject* pOther, KaDbDatabase* pDb) const
{
  if (m_pImpl->numActiveTransactions() > 0)
    m_pImpl->fire_objectIdSwapped(pObject, pOther, pDb);
}

void KaDbTransactionQueue::setFlusher(KaDbChangesFlusher* pFlusher) const
{
  m_pImpl->setChangesFlusher(pFlusher);
}
