#ifndef KA_DXF_STREAM_WORKER_H
#define KA_DXF_STREAM_WORKER_H

#include "KaRootExport.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <pthread.h>

class KaStreamBuf;

// A thread beside a DXF reader or writer that moves a stream's bytes while the caller parses or formats
// others: one read or write at a time, its failure handed back by wait(). The thread starts with the first
// one. It makes no allocations of its own (a thread that allocates gets a malloc arena of its own, pages the
// read's peak would count); only a stream that allocates as it is written, or a failure, allocates there.
class KaDxfStreamWorker
{
public:
  KaDxfStreamWorker() = default;
  // Waits for the move in hand (its failure dropped: the caller is giving up) and ends the thread.
  ~KaDxfStreamWorker();
  KaDxfStreamWorker(const KaDxfStreamWorker&) = delete;
  KaDxfStreamWorker& operator=(const KaDxfStreamWorker&) = delete;

  // The stream's next n bytes into p, or n bytes of p to the stream; the move before must have been
  // waited for, and p stays the caller's to keep until then.
  void startRead(KaStreamBuf* pStream, char* p, KaUInt32 n) { start(pStream, p, nullptr, n); }
  void startWrite(KaStreamBuf* pStream, const char* p, KaUInt32 n) { start(pStream, nullptr, p, n); }
  // Until the move in hand is done; rethrows what it threw. Nothing in hand: returns at once.
  void wait();
  // Until the move in hand is done, what it threw kept for wait(): the stream is the caller's again.
  void settle();

private:
  void start(KaStreamBuf* pStream, char* pTo, const char* pFrom, KaUInt32 n);
  static void move(KaStreamBuf* pStream, char* pTo, const char* pFrom, KaUInt32 n);
  static void* threadMain(void* pWorker);
  void run();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  KaStreamBuf* m_pStream = nullptr;
  char* m_pTo = nullptr;           // a read's
  const char* m_pFrom = nullptr;   // a write's
  KaUInt32 m_size = 0;
  bool m_given = false;   // a move given and not taken up
  bool m_pending = false; // a move given and not finished
  bool m_stop = false;
  bool m_inHand = false; // the caller's view: started and not waited for
  std::exception_ptr m_failure;
  pthread_t m_thread{};
  bool m_running = false;
};

#endif
