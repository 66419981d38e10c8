#include "KaDwgParallelLoader.h"
#include "KaApcQueue.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgClassMap.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbLoadWorkerScope.h"
#include "KaDwgObjectTypes.h"
#include "KaRxObjectImpl.h"
#include "KaRxWorkerPoolService.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <thread>
#include <utility>

namespace
{
// Entries a worker takes at a time: few enough to share the batch out evenly.
constexpr std::size_t kGrab = 16;
// The word of the batch under way: number, size, next entry.
constexpr unsigned kIndexBits = 20;
constexpr KaUInt64 kIndexMask = (KaUInt64(1) << kIndexBits) - 1;
static_assert(KaDwgParallelLoader::kBatchPerThread * KaDwgParallelLoader::kMaxThreads + kGrab <= kIndexMask,
              "a batch's entries count in 20 bits");
constexpr KaUInt64 batchWord(KaUInt64 number, KaUInt64 size)
{
  return (number << (2 * kIndexBits)) | (size << kIndexBits);
}
constexpr std::size_t batchSize(KaUInt64 word)
{
  return static_cast<std::size_t>((word >> kIndexBits) & kIndexMask);
}
constexpr std::size_t batchIndex(KaUInt64 word)
{
  return static_cast<std::size_t>(word & kIndexMask);
}
// MtMode bit: load on worker threads.
constexpr int kMtLoad = 1;
// Fixed types whose reading reaches beyond the object: a block begin opens its block record to name it,
// a layer tells the host of a bad colour or linetype, the linetype table puts its ByBlock and ByLayer
// records in the drawing's cache, which the entities read side by side look up.
constexpr int kBlockBegin = 4;
constexpr int kLayerRecord = 51;
constexpr int kLinetypeTable = 56;

// Tasks taken one at a time by every thread it is queued for, until none is left.
class TaskShare : public KaApcAtom
{
public:
  void run(KaUInt32) override
  {
    for (;;)
    {
      const std::size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
      if (i >= m_count)
        return;
      (*m_pTask)(i);
    }
  }

  const std::function<void(std::size_t)>* m_pTask = nullptr;
  std::size_t m_count = 0;

protected:
  TaskShare() = default;

private:
  std::atomic<std::size_t> m_next{0};
};

KaUInt32 workerThreads()
{
  // Two threads at least, so that the work always goes through the queue the same way.
  return std::clamp<KaUInt32>(std::thread::hardware_concurrency(), 2, KaDwgParallelLoader::kMaxThreads);
}

// A waitable queue of the worker module's threads for a load; null where the host's MtMode lacks bit 1 or the
// module or its service is missing.
KaSmartPtr<KaApcQueue> loadQueue(KaDbDatabase* pDb, KaUInt32 threads)
{
  KaDbHostAppServices* pHost = pDb->appServices();
  if (!pHost || !(pHost->getMtMode() & kMtLoad))
    return {};
  try
  {
    KaSmartPtr<KaRxWorkerPoolService> pPool = KaRxWorkerPoolService::load();
    return pPool->createQueue(KaRxWorkerPoolService::kQueueWaitable, threads, KaRxWorkerPoolService::kThreadDefault);
  }
  catch (const KaError&)
  {
    return {};
  }
}
} // namespace

KaSmartPtr<KaDwgParallelLoader> KaDwgParallelLoader::create(KaDwgFileReader& reader)
{
  if (!reader.m_pController)
    return {};
  const KaUInt32 threads = workerThreads();
  // Without the worker module or its threads the objects are read on this thread, alike.
  KaSmartPtr<KaApcQueue> pQueue = loadQueue(reader.m_pDb, threads);
  if (pQueue.isNull())
    return {};
  KaSmartPtr<KaDwgParallelLoader> pLoader = KaRxObjectImpl<KaDwgParallelLoader>::createObject();
  pLoader->m_pReader = &reader;
  pLoader->m_threads = threads;
  pLoader->m_pQueue = pQueue;
  pLoader->readWhichTypes();
  // One more for the reading thread, which decodes beside the workers.
  for (KaUInt32 i = 0; i <= threads; ++i)
  {
    pLoader->m_codePages.push_back(std::make_unique<KaDxfCodePage>());
    pLoader->m_codePages.back()->setCodePage(reader.m_header.m_codePage);
  }
  return pLoader;
}

KaDwgPagedContainer::Spread KaDwgParallelLoader::spread(KaDwgFileReader& reader)
{
  const KaUInt32 threads = workerThreads();
  KaSmartPtr<KaApcQueue> pQueue = loadQueue(reader.m_pDb, threads);
  if (pQueue.isNull())
    return {}; // the pages are read on this thread, alike
  return [pQueue, threads](std::size_t count, const std::function<void(std::size_t)>& task) {
    KaSmartPtr<TaskShare> pShare = KaRxObjectImpl<TaskShare>::createObject();
    pShare->m_pTask = &task;
    pShare->m_count = count;
    // The calling thread takes tasks too: as many workers as there are tasks beside it.
    const auto workers = static_cast<KaUInt32>(std::min<std::size_t>(threads, count - 1));
    for (KaUInt32 i = 0; i < workers; ++i)
      pQueue->addWork(pShare.get(), i);
    std::exception_ptr failure;
    try
    {
      pShare->run(workers);
    }
    catch (...)
    {
      failure = std::current_exception();
    }
    pQueue->waitAll();
    if (failure)
      std::rethrow_exception(failure);
  };
}

void KaDwgParallelLoader::readWhichTypes()
{
  KaDbFilerController* pController = m_pReader->m_pController;
  pController->readClassMtAwareness();
  const std::size_t classes = KaDbDatabaseFiling(m_pReader->m_pDb).classCount();
  m_onWorker.assign(KaDwgObjectTypes::kFirstClassNumber + classes, 0);
  for (std::size_t type = 0; type < m_onWorker.size(); ++type)
  {
    const int t = static_cast<int>(type);
    if (t == kBlockBegin || t == kLayerRecord || t == kLinetypeTable || t == KaDwgObjectTypes::kProxyEntity || t == KaDwgObjectTypes::kProxyObject)
      continue;
    if (t < KaDwgObjectTypes::kFirstClassNumber && t > KaDbDwgClassMap::kLastFileType)
      continue;
    m_onWorker[type] = pController->isClassMTAware(t) ? 1 : 0;
  }
}

void KaDwgParallelLoader::readEntries()
{
  // A handle given twice is read where it stands, so that the second entry fails as on one thread.
  // Maps rise by handle as a rule: only another order is sorted (a hash set of every handle was a tenth of
  // the reading thread's time and its nodes stayed in the heap).
  const std::size_t count = m_pReader->m_entryCount;
  KaDwgObjectMap::Entry e;
  if (!m_pReader->m_mapRises)
  {
    std::vector<std::pair<KaUInt64, std::size_t>> order;
    order.reserve(count);
    for (KaDwgObjectMap::Cursor cursor = m_pReader->mapCursor(); order.size() < count && cursor.next(e);)
      order.emplace_back(e.handle, order.size());
    std::sort(order.begin(), order.end());
    m_twice.assign(count, 0);
    for (std::size_t k = 1; k < order.size(); ++k)
      if (order[k - 1].first == order[k].first)
        m_twice[order[k - 1].second] = m_twice[order[k].second] = 1;
  }
  const std::size_t batch = kBatchPerThread * m_threads;
  // Two batches' room: the workers decode one while this thread places the other. Each object's record is left
  // as new once it is placed and closed.
  const std::size_t room = std::min(batch, count);
  std::vector<KaDwgFileReader::ObjectRead> reads(2 * room);
  std::vector<KaDwgObjectMap::Entry> entries(2 * room);
  // The workers wait for each batch from here on; they leave however the read ends (a failed entry throws).
  struct Workers
  {
    KaDwgParallelLoader& loader;
    ~Workers() { loader.stopWorkers(); }
  } workers{*this};
  for (KaUInt32 i = 0; i < m_threads; ++i)
  {
    m_pQueue->addWork(this, i);
    m_workersStarted = true;
  }
  KaDwgObjectMap::Cursor cursor = m_pReader->mapCursor();
  const auto fill = [&](std::size_t part, std::size_t from) {
    std::size_t n = 0;
    while (from + n < count && n < room && cursor.next(entries[part * room + n]))
      ++n;
    return n;
  };
  std::size_t from = 0;
  std::size_t n = fill(0, 0);
  if (n != 0)
  {
    startBatch(entries.data(), reads.data(), n, from);
    finishBatch();
  }
  for (std::size_t part = 0; n != 0; part ^= 1)
  {
    // The next batch is decoded while this one is placed.
    const std::size_t next = fill(part ^ 1, from + n);
    if (next != 0)
      startBatch(entries.data() + (part ^ 1) * room, reads.data() + (part ^ 1) * room, next, from + n);
    else
    {
      // What the placing queued goes, as the start of a batch drops it: the read leaves queued the references
      // of its last batch's placing only, as before.
      setWorkerMode(true);
      setWorkerMode(false);
    }
    placeBatch(entries.data() + part * room, reads.data() + part * room, n);
    from += n;
    n = next;
  }
  stopWorkers();
  m_pReads = nullptr;
  m_pBatchTwice = nullptr;
  m_pQueue = nullptr; // its threads end here
  KaDwgFileReader::giveBack(reads);
  KaDwgFileReader::giveBack(entries);
  KaDwgFileReader::giveBack(m_twice);
}

void KaDwgParallelLoader::placeBatch(const KaDwgObjectMap::Entry* pEntries, KaDwgFileReader::ObjectRead* pReads, std::size_t count)
{
  // Objects placed beside the workers are closed once no worker decodes (a close tells the drawing and marks
  // the stub as on one thread), in map order: placed objects wait until then.
  std::size_t closed = 0;
  const auto closeTo = [&](std::size_t to) {
    for (; closed < to; ++closed)
    {
      pReads[closed].~ObjectRead();
      new (&pReads[closed]) KaDwgFileReader::ObjectRead();
    }
  };
  for (std::size_t i = 0; i < count; ++i)
  {
    KaDwgFileReader::ObjectRead& r = pReads[i];
    if (m_decoding && !m_pReader->placesBeside(r))
      finishBatch();
    if (!m_decoding)
      closeTo(i);
    // Each object goes as soon as it is placed: the drawing's stub holds it from then on.
    m_pReader->readEntry(pEntries[i].handle, pEntries[i].offset, r.onWorker ? &r : nullptr);
    if (!m_decoding)
      closeTo(i + 1);
  }
  if (m_decoding)
    finishBatch();
  closeTo(count);
}

void KaDwgParallelLoader::stopWorkers()
{
  if (!m_workersStarted)
    return;
  m_workersStarted = false;
  m_stop.store(true, std::memory_order_release);
  m_batch.fetch_add(1, std::memory_order_release);
  m_batch.notify_all();
  try
  {
    m_pQueue->waitAll();
  }
  catch (...)
  {
    // The workers catch what they meet: nothing is left to tell.
  }
  m_decoding = false;
  setWorkerMode(false);
}

void KaDwgParallelLoader::setWorkerMode(bool on)
{
  // References marked atomically and none queued while workers decode.
  if (m_workerMode == on)
    return;
  m_workerMode = on;
  if (KaDbFilerController* pController = m_pReader->m_pController)
    pController->setMTMode(on);
}

void KaDwgParallelLoader::startBatch(const KaDwgObjectMap::Entry* pEntries, KaDwgFileReader::ObjectRead* pReads,
                                     std::size_t count, std::size_t from)
{
  m_pBatch = pEntries;
  m_pReads = pReads;
  m_pBatchTwice = m_twice.empty() ? nullptr : m_twice.data() + from;
  setWorkerMode(true);
  // The batch's fields above are seen by every thread that takes an entry of it.
  const KaUInt32 number = (m_batch.load(std::memory_order_relaxed) + 1) & 0xFFFFFF;
  m_next.store(batchWord(number, count), std::memory_order_seq_cst);
  m_batch.store(number, std::memory_order_release);
  m_batch.notify_all();
  m_decoding = true;
}

void KaDwgParallelLoader::finishBatch()
{
  m_decoding = false;
  // The reading thread takes entries too rather than wait: a worker the system keeps off a processor then holds
  // up the batch by the few entries it took, not by its share.
  std::exception_ptr failure;
  try
  {
    share(m_threads);
  }
  catch (...)
  {
    failure = std::current_exception();
  }
  // Every entry is taken: the threads still decoding theirs are waited for.
  for (KaUInt32 busy; (busy = m_busy.load(std::memory_order_seq_cst)) != 0;)
    m_busy.wait(busy, std::memory_order_seq_cst);
  {
    const std::lock_guard<std::mutex> lock(m_failureMutex);
    if (m_workerFailure)
      failure = std::exchange(m_workerFailure, nullptr);
  }
  setWorkerMode(false);
  m_pBatch = nullptr;
  if (failure)
    std::rethrow_exception(failure);
}

void KaDwgParallelLoader::run(KaUInt32 threadIndex)
{
  KaUInt32 seen = 0;
  for (;;)
  {
    m_batch.wait(seen, std::memory_order_acquire);
    seen = m_batch.load(std::memory_order_acquire);
    if (m_stop.load(std::memory_order_acquire))
      return;
    try
    {
      share(threadIndex);
    }
    catch (...)
    {
      const std::lock_guard<std::mutex> lock(m_failureMutex);
      if (!m_workerFailure)
        m_workerFailure = std::current_exception();
    }
  }
}

void KaDwgParallelLoader::share(KaUInt32 threadIndex)
{
  // Counted before it looks: the reading thread, once the batch is taken, waits for every thread counted.
  m_busy.fetch_add(1, std::memory_order_seq_cst);
  struct Leave
  {
    std::atomic<KaUInt32>& busy;
    ~Leave()
    {
      if (busy.fetch_sub(1, std::memory_order_seq_cst) == 1)
        busy.notify_all();
    }
  } leave{m_busy};
  KaUInt64 word = m_next.load(std::memory_order_seq_cst);
  if (batchIndex(word) >= batchSize(word))
    return; // taken before it came
  KaDwgFileReader::setThreadCodePage(m_codePages.at(threadIndex).get());
  struct Reset
  {
    ~Reset() { KaDwgFileReader::setThreadCodePage(nullptr); }
  } reset;
  // The thread's scope for its whole share; the scope of each entry inside it tells that entry's refusal.
  KaDbLoadWorkerScope scopeOfShare;
  for (;;)
  {
    // Entries of the batch the word names, or none: a word of another batch fails the exchange.
    const std::size_t size = batchSize(word);
    const std::size_t from = batchIndex(word);
    if (from >= size)
      return;
    if (!m_next.compare_exchange_weak(word, word + kGrab, std::memory_order_seq_cst))
      continue;
    const std::size_t to = std::min(from + kGrab, size);
    word += kGrab;
    for (std::size_t i = from; i < to; ++i)
    {
      if (m_pBatchTwice && m_pBatchTwice[i])
        continue;
      KaDwgFileReader::ObjectRead& r = m_pReads[i];
      r.mapHandle = m_pBatch[i].handle;
      r.offset = m_pBatch[i].offset;
      r.onWorker = true;
      KaDbLoadWorkerScope scope;
      scope.setStubs(m_pReader->m_stubs.data(), m_pReader->m_stubs.size());
      try
      {
        m_pReader->decodeObject(r);
      }
      catch (...)
      {
        r.error = std::current_exception();
      }
      if (scope.refused())
      {
        // Its reading reaches other objects: read again on the reading thread, at its place.
        r.deferred = true;
        r.error = nullptr;
        r.unpin();
        r.pObject = nullptr;
      }
      r.quiet = KaDwgFileReader::decodedQuietly(r);
    }
  }
}
