/*
 * Runs atoms on a fixed set of threads, each with its own lane. addWork puts an atom in the lane
 * the caller picks and counts it as pending; workerLoop takes it out, runs it and counts it down;
 * waitAll sleeps until the count is 0 and rethrows the first failure kept. One mutex guards the
 * lists, the count, the failure and the stop flag.
 */
#include "KaApcQueueImpl.h"
#include "KaError.h"

#include <system_error>

// All lanes exist before the first thread starts, and the vector must not be resized later: each
// worker keeps a reference into it.
KaApcQueueImpl::KaApcQueueImpl(KaUInt32 threadCount) : m_lanes(threadCount)
{
  KaUInt32 started = 0;
  try
  {
    for (; started < threadCount; ++started)
      m_lanes[started].thread = std::thread(&KaApcQueueImpl::workerLoop, this, started);
  }
  catch (const std::system_error& e)
  {
    // The destructor does not run when a constructor throws, and destroying a thread that is still
    // joinable would end the process.
    stopAndJoin();
    throw KaError(eOutOfMemory, KaString().format(L"worker thread %u of %u: %hs", static_cast<unsigned>(started),
                                                  static_cast<unsigned>(threadCount), e.what()));
  }
}

KaApcQueueImpl::~KaApcQueueImpl()
{
  stopAndJoin();
}

void KaApcQueueImpl::stopAndJoin()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the lock, or a worker that has just tested its condition could miss the wake-up
    // and the join would hang.
    m_stopping = true;
  }
  m_workAdded.notify_all();
  for (Lane& lane : m_lanes)
    if (lane.thread.joinable())
      lane.thread.join();
}

bool KaApcQueueImpl::isOwnThread() const
{
  const std::thread::id self = std::this_thread::get_id();
  for (const Lane& lane : m_lanes)
    if (lane.thread.get_id() == self)
      return true;
  return false;
}

void KaApcQueueImpl::addWork(KaApcAtom* pAtom, KaUInt32 threadIndex)
{
  if (!pAtom)
    throw KaError(eInvalidInput, KaString(L"no work atom"));
  if (threadIndex >= m_lanes.size())
    throw KaError(eInvalidIndex, KaString().format(L"thread %u of %u", static_cast<unsigned>(threadIndex),
                                                   static_cast<unsigned>(m_lanes.size())));
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lanes[threadIndex].work.emplace_back(pAtom);
    ++m_pending;
  }
  // The lanes share one condition variable: notify_one might wake only a worker of another lane,
  // which would go back to sleep.
  m_workAdded.notify_all();
}

void KaApcQueueImpl::waitAll()
{
  // The atom making this call is itself pending, so the count could not reach 0.
  if (isOwnThread())
    throw KaError(eInvalidInput, KaString(L"a worker thread waits for its own queue"));
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_allDone.wait(lock, [this] { return m_pending == 0; });
    // Taken out and cleared, so that the next wait reports only later failures.
    failure = m_firstFailure;
    m_firstFailure = nullptr;
  }
  if (failure)
    std::rethrow_exception(failure);
}

void KaApcQueueImpl::workerLoop(KaUInt32 threadIndex)
{
  Lane& lane = m_lanes[threadIndex];
  for (;;)
  {
    KaSmartPtr<KaApcAtom> pAtom;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_workAdded.wait(lock, [&] { return !lane.work.empty() || m_stopping; });
      if (lane.work.empty())
        return; // stopping, and nothing of this lane is left
      pAtom = std::move(lane.work.front());
      lane.work.pop_front();
    }
    std::exception_ptr failure;
    try
    {
      pAtom->run(threadIndex);
    }
    catch (...)
    {
      failure = std::current_exception();
    }
    // The atom's last reference may go here; that runs outside the lock, like the work.
    try
    {
      pAtom = nullptr;
    }
    catch (...)
    {
      if (!failure)
        failure = std::current_exception();
    }
    bool done = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (failure && !m_firstFailure)
        m_firstFailure = failure;
      // Counted down after the run and the release, so a waiter wakes only when both are over.
      done = --m_pending == 0;
    }
    if (done)
      m_allDone.notify_all();
  }
}
