#ifndef KA_MUTEX_AUX_H
#define KA_MUTEX_AUX_H

#include "KaNonCopyable.h"
#include "KaThreadsCounter.h"

#include <iterator>
#include <shared_mutex>
#include <vector>

// Reader-writer lock taken only while more than one thread runs. Each holder's unlock undoes exactly
// what its lock did, even when the thread count crossed 1 in between: the thread remembers it.
class KaMutexAux : KaNonCopyable
{
public:
  void lock()
  {
    const bool take = static_cast<bool>(kaThreadsCounter());
    if (take)
      m_lock.lock();
    pushTaken(take);
  }
  void unlock()
  {
    if (popTaken())
      m_lock.unlock();
  }
  void lock_shared()
  {
    const bool take = static_cast<bool>(kaThreadsCounter());
    if (take)
      m_lock.lock_shared();
    pushTaken(take);
  }
  void unlock_shared()
  {
    if (popTaken())
      m_lock.unlock_shared();
  }

private:
  // Each thread keeps a stack of its holds: which lock, and whether the hold really took it.
  struct Hold
  {
    const KaMutexAux* pLock;
    bool taken;
  };
  static std::vector<Hold>& holds()
  {
    thread_local std::vector<Hold> s_holds;
    return s_holds;
  }
  void pushTaken(bool taken) { holds().push_back({this, taken}); }
  bool popTaken()
  {
    std::vector<Hold>& h = holds();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
    {
      if (it->pLock == this)
      {
        const bool taken = it->taken;
        h.erase(std::next(it).base());
        return taken;
      }
    }
    return false;
  }

  std::shared_mutex m_lock;
};

#endif
