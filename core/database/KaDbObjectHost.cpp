/*
 * Forwards an object's notifications and state questions to the implementation object of its
 * database. The constructor looks that object up once and throws when there is none, so the
 * methods use m_pImpl without a check. The static isDestroying takes the database itself and needs
 * no host.
 */
#include "KaDbObjectHost.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"

// The const is cast away because the notifications pass the database on through the non-const
// m_pDb.
KaDbObjectHost::KaDbObjectHost(const KaDbDatabase* pDb)
    : m_pDb(const_cast<KaDbDatabase*>(pDb)), m_pImpl(pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr)
{
  if (!m_pImpl)
    throw KaError(eNoDatabase);
}

void KaDbObjectHost::objectOpenedForModify(const KaDbObject* pObject) const
{
  m_pImpl->fire_objectOpenedForModify(m_pDb, pObject);
}

void KaDbObjectHost::objectAppended(const KaDbObject* pObject) const
{
  m_pImpl->fire_objectAppended(m_pDb, pObject);
}

void KaDbObjectHost::objectUnAppended(const KaDbObject* pObject) const
{
  m_pImpl->fire_objectUnAppended(m_pDb, pObject);
}

void KaDbObjectHost::objectReAppended(const KaDbObject* pObject) const
{
  m_pImpl->fire_objectReAppended(m_pDb, pObject);
}

void KaDbObjectHost::objectErased(const KaDbObject* pObject, bool erasing) const
{
  m_pImpl->fire_objectErased(m_pDb, pObject, erasing);
}

void KaDbObjectHost::objectModified(const KaDbObject* pObject) const
{
  m_pImpl->fire_objectModified(m_pDb, pObject);
}

bool KaDbObjectHost::isMultiThreadedLoading() const
{
  return m_pImpl->isMultiThreadedLoading();
}

bool KaDbObjectHost::isDestroying() const
{
  return m_pImpl->isDatabaseDestroying();
}

bool KaDbObjectHost::isDestroying(const KaDbDatabase* pDb)
{
  // Null is an ordinary answer here, where the constructor would throw.
  if (!pDb)
    return false;
  const KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  if (!pImpl)
    throw KaError(eNoDatabase);
  return pImpl->isDatabaseDestroying();
}

void KaDbObjectHost::forgetLastEntity() const
{
  m_pImpl->m_entLastCache.last.setNull();
}
