#include "KaMutexAutoLockId.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbStub.h"
#include "KaThreadsCounter.h"

KaMutexAutoLockId::KaMutexAutoLockId(KaDbStub* pStub, KaDbDatabase* pDb)
{
  if (!pStub || !pDb || pStub->isSet(kStubNoObjectLock) || !kaThreadsCounter())
    return;
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  if (pImpl->multiThreadedMode() != KaDb::kMTRendering)
    return;
  m_pPool = &pImpl->mutexPool();
  m_pMutex = m_pPool->get(pStub);
  if (!m_pMutex)
  {
    m_pPool = nullptr;
    return;
  }
  m_pMutex->lock();
  // A set stub tells the destructor that the lock is held; the early returns leave it null.
  m_pStub = pStub;
}

KaMutexAutoLockId::~KaMutexAutoLockId()
{
  if (!m_pStub)
    return;
  // Unlocking comes first, because release may delete the mutex with its last use.
  m_pMutex->unlock();
  m_pPool->release(m_pStub);
}
