/*
 * Keeps a KaMutex locked for one scope, so an early return or exception unlocks it.
 */
#ifndef KA_MUTEX_AUTO_LOCK_H
#define KA_MUTEX_AUTO_LOCK_H

#include "KaMutex.h"

class KaMutexAutoLock : KaNonCopyable
{
public:
  explicit KaMutexAutoLock(KaMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~KaMutexAutoLock() { m_mutex.unlock(); }

private:
  KaMutex& m_mutex;
};

#endif
