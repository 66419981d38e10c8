#ifndef KA_THREADS_COUNTER_H
#define KA_THREADS_COUNTER_H

#include "KaRootExport.h"

#include <atomic>

// The process's count of running threads, raised and lowered by whoever starts and ends worker threads.
class KA_EXPORT ThreadsCounter
{
public:
  // True while more than one thread runs.
  operator bool() const { return m_count.load(std::memory_order_acquire) > 1; }
  int count() const { return m_count.load(std::memory_order_acquire); }
  void increase(int n = 1) { m_count.fetch_add(n, std::memory_order_acq_rel); }
  void decrease(int n = 1) { m_count.fetch_sub(n, std::memory_order_acq_rel); }

private:
  std::atomic<int> m_count{1};
};

KA_EXPORT ThreadsCounter& kaThreadsCounter();

#endif
