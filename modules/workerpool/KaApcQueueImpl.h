#ifndef KA_APC_QUEUE_IMPL_H
#define KA_APC_QUEUE_IMPL_H

#include "KaApcAtom.h"
#include "KaApcQueue.h"
#include "KaSmartPtr.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// One std::thread per index, each with its own list of atoms. A failure in an atom is caught on its
// thread and kept for waitAll: it never ends the process and never stops the other atoms.
class KaApcQueueImpl : public KaApcQueue
{
public:
  // Starts the threads; a thread that cannot be started fails with 9 after the started ones ended.
  explicit KaApcQueueImpl(KaUInt32 threadCount);
  // Lets the threads finish the work already queued, then joins them. Failures nobody waited for are
  // dropped.
  ~KaApcQueueImpl() override;
  KaApcQueueImpl(const KaApcQueueImpl&) = delete;
  KaApcQueueImpl& operator=(const KaApcQueueImpl&) = delete;

  void addWork(KaApcAtom* pAtom, KaUInt32 threadIndex) override;
  void waitAll() override;
  KaUInt32 threadCount() const override { return static_cast<KaUInt32>(m_lanes.size()); }

private:
  struct Lane
  {
    std::deque<KaSmartPtr<KaApcAtom>> work;
    std::thread thread;
  };

  void workerLoop(KaUInt32 threadIndex);
  bool isOwnThread() const;
  void stopAndJoin();

  mutable std::mutex m_mutex;
  std::condition_variable m_workAdded; // a lane got work, or the queue ends
  std::condition_variable m_allDone;   // the count of unfinished atoms fell to 0
  std::vector<Lane> m_lanes;
  std::size_t m_pending = 0; // queued or running
  std::exception_ptr m_firstFailure;
  bool m_stopping = false;
};

#endif
