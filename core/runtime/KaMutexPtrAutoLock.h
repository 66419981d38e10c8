#ifndef KA_MUTEX_PTR_AUTO_LOCK_H
#define KA_MUTEX_PTR_AUTO_LOCK_H

#include "KaMutex.h"

// Scoped lock of a mutex that may be absent; set() locks or unlocks only on a change of state.
class KaMutexPtrAutoLock : KaNonCopyable
{
public:
  explicit KaMutexPtrAutoLock(KaMutex* pMutex) : m_pMutex(pMutex) { set(true); }
  ~KaMutexPtrAutoLock() { set(false); }

  void set(bool locked)
  {
    if (!m_pMutex || locked == m_bLocked)
      return;
    if (locked)
      m_pMutex->lock();
    else
      m_pMutex->unlock();
    m_bLocked = locked;
  }
  bool isLocked() const { return m_bLocked; }

private:
  KaMutex* m_pMutex;
  bool m_bLocked = false;
};

#endif
