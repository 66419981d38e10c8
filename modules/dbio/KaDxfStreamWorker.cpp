/*
 * Runs one stream read or write at a time on a pthread that is started by the first request.
 * start() stores the request under the mutex, run() copies it out and makes the move unlocked,
 * then wait() or settle() blocks until m_pending clears. One condition variable carries both the
 * request and the completion signal, so each waiter tests its own flag.
 */
#include "KaDxfStreamWorker.h"
#include "KaError.h"
#include "KaStreamBuf.h"

#include <utility>

KaDxfStreamWorker::~KaDxfStreamWorker()
{
  if (!m_running)
    return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the mutex so the thread cannot test the flags, miss the change and then sleep
    // through the wake-up.
    m_stop = true;
  }
  m_wake.notify_all();
  pthread_join(m_thread, nullptr);
}

void KaDxfStreamWorker::move(KaStreamBuf* pStream, char* pTo, const char* pFrom, KaUInt32 n)
{
  if (pFrom)
    pStream->putBytes(pFrom, n);
  else
    pStream->getBytes(pTo, n);
}

void KaDxfStreamWorker::start(KaStreamBuf* pStream, char* pTo, const char* pFrom, KaUInt32 n)
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pStream = pStream;
    m_pTo = pTo;
    m_pFrom = pFrom;
    m_size = n;
    m_given = true;
    m_pending = true;
    m_failure = nullptr;
  }
  m_inHand = true;
  if (!m_running)
  {
    // The request is already stored, so a new thread finds m_given set and needs no wake-up.
    if (pthread_create(&m_thread, nullptr, &KaDxfStreamWorker::threadMain, this) != 0)
    {
      // No thread: the move is made here, its failure kept for wait() as the thread would keep it.
      m_given = m_pending = false;
      try
      {
        move(pStream, pTo, pFrom, n);
      }
      catch (...)
      {
        m_failure = std::current_exception();
      }
      return;
    }
    m_running = true;
  }
  else
    m_wake.notify_all();
}

void KaDxfStreamWorker::wait()
{
  if (!m_inHand)
    return;
  // Cleared before any rethrow, so a second wait() returns at once.
  m_inHand = false;
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_pending; });
    failure = std::exchange(m_failure, nullptr);
  }
  if (failure)
    std::rethrow_exception(failure);
}

// Leaves m_inHand and m_failure as they are, so a later wait() still reports the failure.
void KaDxfStreamWorker::settle()
{
  if (!m_inHand)
    return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_wake.wait(lock, [this] { return !m_pending; });
}

void* KaDxfStreamWorker::threadMain(void* pWorker)
{
  static_cast<KaDxfStreamWorker*>(pWorker)->run();
  return nullptr;
}

void KaDxfStreamWorker::run()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;)
  {
    m_wake.wait(lock, [this] { return m_stop || m_given; });
    // A move in hand is finished before the thread ends: its buffer is the caller's until then.
    if (m_given)
    {
      m_given = false;
      KaStreamBuf* const pStream = m_pStream;
      char* const pTo = m_pTo;
      const char* const pFrom = m_pFrom;
      const KaUInt32 n = m_size;
      // Unlocked so that a slow stream does not hold the mutex during the move.
      lock.unlock();
      std::exception_ptr failure;
      try
      {
        move(pStream, pTo, pFrom, n);
      }
      catch (...)
      {
        failure = std::current_exception();
      }
      lock.lock();
      // Stored under the same lock that clears m_pending, so a woken waiter sees the failure too.
      m_failure = failure;
      m_pending = false;
      m_wake.notify_all();
      continue;
    }
    if (m_stop)
      return;
  }
}
