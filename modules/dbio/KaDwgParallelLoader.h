#ifndef KA_DWG_PARALLEL_LOADER_H
#define KA_DWG_PARALLEL_LOADER_H

#include "KaApcAtom.h"
#include "KaDwgFileReader.h"
#include "KaDwgObjectMap.h"
#include "KaSmartPtr.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

class KaApcQueue;
class KaDbDatabase;

// Reads the objects of a DWG file's object map on worker threads of the module "WorkerPool": a batch
// of entries at a time, the workers and the reading thread decode the objects (their classes'
// dwgInFields included), then the reading thread places each one in map order (in a plain read, while the
// workers decode the next batch), so the drawing, its handles and its warnings are those of a read on one
// thread. Read at their place on the reading thread instead: objects of classes not marked for worker
// threads, whose reading reaches other objects (block begins name their block) or the host (layers name a
// bad colour or linetype) or the drawing (the linetype table fills its cache of ByBlock and ByLayer), and
// handles the map gives twice.
class KaDwgParallelLoader : public KaApcAtom
{
public:
  // Null, for a read on one thread, when the host's MtMode lacks bit 1 or the worker module or its
  // service is missing.
  static KaSmartPtr<KaDwgParallelLoader> create(KaDwgFileReader& reader);
  // Tasks run on worker threads of the module "WorkerPool" and the calling thread, for a paged file's
  // pages; null on the same terms as create.
  static KaDwgPagedContainer::Spread spread(KaDwgFileReader& reader);
  // The same for a drawing's save.
  static KaDwgPagedContainer::Spread spread(KaDbDatabase* pDb);

  // Every entry of the reader's map read and placed as KaDwgFileReader::readEntry does it on one thread.
  void readEntries();
  // Whether an object of this type may be decoded on a worker thread.
  bool readsOnWorker(int type) const
  {
    return type >= 0 && static_cast<std::size_t>(type) < m_onWorker.size() && m_onWorker[static_cast<std::size_t>(type)];
  }
  KaUInt32 threadCount() const { return m_threads; }

  // A worker's part of the read: its share of each batch as the batch comes, until the read ends. The
  // workers start once a read: queued for each batch, they woke one another on the queue's lock and joined
  // each batch milliseconds late, while the reading thread waited for them.
  void run(KaUInt32 threadIndex) override;

  // Entries per batch and thread: bounds the decoded objects held before they are placed, and the batch's records
  // (near 300 bytes an entry, held through the whole read: at 1024 they were a peak's last 2 MB).
  static constexpr std::size_t kBatchPerThread = 256;
  static constexpr KaUInt32 kMaxThreads = 8;

protected:
  KaDwgParallelLoader() = default;

private:
  void readWhichTypes();
  // A batch handed to the workers, which decode it while this thread goes on; finishBatch takes what is left
  // of it and waits for the rest.
  void startBatch(const KaDwgObjectMap::Entry* pEntries, KaDwgFileReader::ObjectRead* pReads, std::size_t count,
                  std::size_t from);
  void finishBatch();
  void setWorkerMode(bool on);
  // Whether a decoded object is placed while the workers decode the next batch.
  bool placesBeside(const KaDwgFileReader::ObjectRead& r) const;
  // A thread's share of the batch under way: entries taken a few at a time until none is left. The reading
  // thread takes its share as thread threadCount(). A thread that finds the batch taken leaves at once:
  // only threads inside a share hold the batch up. False when it found the batch taken.
  bool share(KaUInt32 threadIndex);
  // The workers wake for the next batch, beside whatever the reading thread still does before it.
  void callWorkers();
  // The workers leave run; the read waits for them.
  void stopWorkers();

  KaDwgFileReader* m_pReader = nullptr;
  KaSmartPtr<KaApcQueue> m_pQueue;
  KaUInt32 m_threads = 1;
  std::vector<std::unique_ptr<KaDxfCodePage>> m_codePages; // per thread
  std::vector<char> m_onWorker; // per object type
  std::vector<char> m_twice;    // per entry: its handle is given more than once (none where the map rises)
  const KaDwgObjectMap::Entry* m_pBatch = nullptr;
  const char* m_pBatchTwice = nullptr;
  KaDwgFileReader::ObjectRead* m_pReads = nullptr;
  // The batch under way in one word, so that a thread takes entries of the batch it saw or none: its number
  // (high 24 bits), its size (20 bits) and its next entry (low 20 bits).
  std::atomic<KaUInt64> m_next{0};
  std::atomic<KaUInt32> m_call{0};  // the workers sleep until it changes, then look for the batch
  std::atomic<KaUInt32> m_batch{0}; // the workers wait for it to change
  std::atomic<KaUInt32> m_busy{0};  // threads inside a share
  std::atomic<bool> m_stop{false};
  std::mutex m_failureMutex;
  std::exception_ptr m_workerFailure; // the first failure of a worker outside its entries
  bool m_workersStarted = false;
  bool m_decoding = false;   // a batch is handed out and not yet finished
  bool m_workerMode = false;
};

#endif
