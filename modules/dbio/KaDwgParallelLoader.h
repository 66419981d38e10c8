#ifndef KA_DWG_PARALLEL_LOADER_H
#define KA_DWG_PARALLEL_LOADER_H

#include "KaApcAtom.h"
#include "KaDwgFileReader.h"
#include "KaDwgObjectMap.h"
#include "KaSmartPtr.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class KaApcQueue;
class KaDbDatabase;

// Reads the objects of a DWG file's object map on worker threads of the module "WorkerPool": a batch
// of entries at a time, the workers and the reading thread decode the objects (their classes'
// dwgInFields included), then the reading thread places each one in map order, so the drawing, its
// handles and its warnings are those of a read on one thread. Read at their place on the reading thread
// instead: objects of classes not marked for worker threads, whose reading reaches other objects (block
// begins name their block) or the host (layers name a bad colour or linetype) or the drawing (the
// linetype table fills its cache of ByBlock and ByLayer), and handles the map gives twice.
// While the reading thread places a batch whose objects touch nothing but their own stubs and their
// owners', the workers decode the next one; an object of it that names one of those is read at its place.
class KaDwgParallelLoader : public KaApcAtom
{
public:
  // Null, for a read on one thread, when the host's MtMode lacks bit 1 or the worker module or its
  // service is missing.
  static KaSmartPtr<KaDwgParallelLoader> create(KaDwgFileReader& reader);
  // Tasks run on worker threads of the module "WorkerPool" and the calling thread, for a paged file's
  // pages; null on the same terms as create.
  static KaDwgPagedContainer::Spread spread(KaDwgFileReader& reader);

  // Every entry read and placed as KaDwgFileReader::readEntry does it on one thread.
  void readEntries(const std::vector<KaDwgObjectMap::Entry>& entries);
  // Whether an object of this type may be decoded on a worker thread.
  bool readsOnWorker(int type) const
  {
    return type >= 0 && static_cast<std::size_t>(type) < m_onWorker.size() && m_onWorker[static_cast<std::size_t>(type)];
  }
  KaUInt32 threadCount() const { return m_threads; }
  // Whether a worker must leave an object that names this handle to the reading thread: the stubs of the
  // batch being placed meanwhile, and their owners.
  bool avoiding() const { return m_avoidFrom <= m_avoidTo; }
  bool avoids(KaUInt64 handle) const
  {
    return (handle >= m_avoidFrom && handle <= m_avoidTo) || std::binary_search(m_avoidOwners.begin(), m_avoidOwners.end(), handle);
  }

  // A thread's share of the batch: entries taken a few at a time until none is left. The reading thread
  // takes its share as thread threadCount().
  void run(KaUInt32 threadIndex) override;

  // Entries per batch and thread: bounds the decoded objects held before they are placed (two batches'
  // while one is placed beside the next one's decoding).
  static constexpr std::size_t kBatchPerThread = 512;
  static constexpr KaUInt32 kMaxThreads = 8;

protected:
  KaDwgParallelLoader() = default;

private:
  void readWhichTypes();
  // The batch's decoding handed to the workers; the calling thread joins it with finishBatch.
  void startBatch(const KaDwgObjectMap::Entry* pEntries, std::size_t count, KaDwgFileReader::ObjectRead* pReads);
  void finishBatch();
  // Worker mode ends, the batch and the handles kept off are let go.
  void endBatch();
  // Whether the batch's placing may run beside the next batch's decoding: every object of it made on a
  // worker, of a fixed entity type without a close hook, reactors or overrule, at a handle with its own
  // stub. Sets the handles the workers keep off meanwhile.
  bool placesAlone(const KaDwgFileReader::ObjectRead* pReads, std::size_t count);

  KaDwgFileReader* m_pReader = nullptr;
  KaSmartPtr<KaApcQueue> m_pQueue;
  KaUInt32 m_threads = 1;
  std::vector<std::unique_ptr<KaDxfCodePage>> m_codePages; // per thread
  std::vector<char> m_onWorker; // per object type
  std::vector<char> m_twice;    // per entry: its handle is given more than once
  const KaDwgObjectMap::Entry* m_pBatch = nullptr;
  const char* m_pBatchTwice = nullptr;
  KaDwgFileReader::ObjectRead* m_pReads = nullptr;
  std::size_t m_batchSize = 0;
  std::atomic<std::size_t> m_next{0};
  bool m_workerMode = false;
  KaUInt64 m_avoidFrom = 1;
  KaUInt64 m_avoidTo = 0;
  std::vector<KaUInt64> m_avoidOwners; // sorted
};

#endif
