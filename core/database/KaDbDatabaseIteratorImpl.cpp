/*
 * Steps through an array of databases by index, from 0 up to its size; an empty array is done at
 * once.
 */
#include "KaDbDatabaseIteratorImpl.h"

#include "KaDbDatabase.h"

KaDbDatabaseIteratorImpl::KaDbDatabaseIteratorImpl(const KaDbDatabasePointerArray* pDatabases, KaMutex* pMutex)
    : m_pDatabases(pDatabases), m_pMutex(pMutex)
{
  m_pMutex->lock();
}

KaDbDatabaseIteratorImpl::~KaDbDatabaseIteratorImpl()
{
  m_pMutex->unlock();
}

bool KaDbDatabaseIteratorImpl::done() const
{
  return m_position >= m_pDatabases->size();
}

bool KaDbDatabaseIteratorImpl::next()
{
  if (done())
    return false;
  ++m_position;
  // True even for the step past the last database, so test done() before object().
  return true;
}

KaRxObjectPtr KaDbDatabaseIteratorImpl::object() const
{
  if (done())
    return KaRxObjectPtr();
  return KaRxObjectPtr(static_cast<KaRxObject*>((*m_pDatabases)[m_position]));
}
