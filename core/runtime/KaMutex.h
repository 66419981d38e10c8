#ifndef KA_MUTEX_H
#define KA_MUTEX_H

#include "KaNonCopyable.h"

#include <mutex>

// Recursive: the pager, the mutex pool and the event source lock it again on the same thread.
class KaMutex : KaNonCopyable
{
public:
  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }

private:
  std::recursive_mutex m_mutex;
};

#endif
