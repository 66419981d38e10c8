/*
 * Steps an index through the cache's live password array, asking done() before each move or read,
 * so an iterator at the end can go on once a password is added.
 */
#include "KaPwdIteratorImpl.h"
#include "KaPwdCacheImpl.h"
#include "KaRxObjectImpl.h"

KaPwdIteratorImpl::KaPwdIteratorImpl(KaPwdCacheImpl* pCache) : m_pCache(pCache)
{
  if (!pCache)
    throw KaError(eNullObjectPointer);
}

KaPwdIteratorImpl::~KaPwdIteratorImpl() = default;

KaPwdIteratorPtr KaPwdIteratorImpl::createObject(KaPwdCacheImpl* pCache)
{
  return KaRxObjectImpl<KaPwdIteratorImpl, KaPwdIterator>::createObject(pCache);
}

bool KaPwdIteratorImpl::done() const
{
  // The sign is tested first, since the cast would turn -1 into 4294967295.
  return m_position < 0 || static_cast<KaUInt32>(m_position) >= m_pCache->passwords().length();
}

void KaPwdIteratorImpl::next()
{
  // Stops one past the end rather than wrapping round.
  if (!done())
    ++m_position;
}

void KaPwdIteratorImpl::get(KaString& password) const
{
  if (!done())
    password = m_pCache->passwords()[static_cast<KaUInt32>(m_position)];
}
