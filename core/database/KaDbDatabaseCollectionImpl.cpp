/*
 * Keeps the list of live drawings current through event notifications. The constructor hooks the
 * reactor to the event source and the destructor unhooks it; in between, the two callbacks add and
 * remove pointers under the mutex that count and the iterator also use.
 */
#include "KaDbDatabaseCollectionImpl.h"

#include "KaDbDatabaseIteratorImpl.h"
#include "KaRxEventImpl.h"
#include "KaRxObjectImpl.h"

#include <mutex>

KaDbDatabaseCollectionImpl::KaDbDatabaseCollectionImpl()
{
  if (KaSmartPtr<KaRxEventImpl> pEvent = kaEventSource(); !pEvent.isNull())
    pEvent->addReactor(&m_reactor);
}

KaDbDatabaseCollectionImpl::~KaDbDatabaseCollectionImpl()
{
  if (KaSmartPtr<KaRxEventImpl> pEvent = kaEventSource(); !pEvent.isNull())
    pEvent->removeReactor(&m_reactor);
}

KaRxIteratorPtr KaDbDatabaseCollectionImpl::newIterator()
{
  // The iterator gets the addresses of the array and mutex, not copies, so the collection must
  // outlive it.
  return KaRxIteratorPtr(static_cast<KaRxIterator*>(new KaRxObjectImpl<KaDbDatabaseIteratorImpl>(&m_databases, &m_mutex)),
                         kKaRxObjAttach);
}

int KaDbDatabaseCollectionImpl::count()
{
  std::lock_guard<KaMutex> lock(m_mutex);
  return static_cast<int>(m_databases.size());
}

void KaDbDatabaseCollectionImpl::Reactor::databaseConstructed(KaDbDatabase* pDb)
{
  std::lock_guard<KaMutex> lock(m_pOwner->m_mutex);
  m_pOwner->m_databases.append(pDb);
}

void KaDbDatabaseCollectionImpl::Reactor::databaseToBeDestroyed(KaDbDatabase* pDb)
{
  std::lock_guard<KaMutex> lock(m_pOwner->m_mutex);
  // Repeats until nothing is removed, so a pointer appended twice leaves no stale entry.
  while (m_pOwner->m_databases.remove(pDb))
  {
  }
}
