#include "KaDwgParallelLoader.h"
#include "KaApcQueue.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgClassMap.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbLoadWorkerScope.h"
#include "KaDbQuietOpen.h"
#include "KaDwgObjectTypes.h"
#include "KaRxObjectImpl.h"
#include "KaRxWorkerPoolService.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
// The waits around a batch are short, and waking a sleeping thread costs more than most of them: a thread
// looks a while (pausing, then giving its processor up) before it sleeps.
constexpr int kPauses = 64;
constexpr int kYields = 256;
template <typename Done>
bool spinUntil(Done done)
{
  for (int i = 0; i < kPauses + kYields; ++i)
  {
    if (done())
      return true;
    if (i < kPauses)
    {
#if defined(__x86_64__) || defined(__i386__)
      _mm_pause();
#endif
    }
    else
      std::this_thread::yield();
  }
  return done();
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
  return spread(reader.m_pDb);
}

KaDwgPagedContainer::Spread KaDwgParallelLoader::spread(KaDbDatabase* pDb)
{
  const KaUInt32 threads = workerThreads();
  KaSmartPtr<KaApcQueue> pQueue = loadQueue(pDb, threads);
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
  // Two batches' room: the workers decode one while this thread places the other. Each object's record is
  // left as new once it is placed.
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
  // Placing beside the decoding only in a plain read: recover mode's left-out objects, a drawing the host
  // keeps multi-threaded, and reactors that hear objects (their notices run in the close) read as on one
  // thread, each batch decoded whole before it is placed.
  KaDbDatabase* pDb = m_pReader->m_pDb;
  const bool beside = !m_pReader->m_recover && pDb->multiThreadedMode() == KaDb::kSTMode && !kadbObjectEventsHeard(pDb);
  // Placed beside, the reading thread's releases close what it places, as when no worker decodes.
  struct Placing
  {
    const bool on;
    explicit Placing(bool beside) : on(beside) { if (on) KaDbLoadWorkerScope::setPlacing(true); }
    ~Placing() { if (on) KaDbLoadWorkerScope::setPlacing(false); }
  };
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
    startBatch(entries.data(), reads.data(), n, 0);
    finishBatch();
  }
  for (std::size_t part = 0; n != 0; part ^= 1)
  {
    // The next batch is handed out before this one is placed: the workers decode it meanwhile.
    const std::size_t next = fill(part ^ 1, from + n);
    const auto startNext = [&] { startBatch(entries.data() + (part ^ 1) * room, reads.data() + (part ^ 1) * room, next, from + n); };
    if (next != 0 && beside)
      startNext();
    KaDwgFileReader::ObjectRead* pReads = reads.data() + part * room;
    const KaDwgObjectMap::Entry* pEntries = entries.data() + part * room;
    if (next == 0)
    {
      // What the placing queued goes, as the start of a batch drops it: the read leaves queued the references
      // of its last batch's placing only.
      setWorkerMode(true);
      setWorkerMode(false);
    }
    // Not placed beside, the next batch waits for this one's placing: the workers are called halfway through it,
    // so that they wake beside it rather than after the batch is handed out.
    const std::size_t half = !beside && next != 0 ? n / 2 : n;
    for (std::size_t i = 0; i < n; ++i)
    {
      if (i == half)
        callWorkers();
      KaDwgFileReader::ObjectRead& r = pReads[i];
      // An object whose placing may tell, open or make other objects waits until the workers are done.
      if (m_decoding && !placesBeside(r))
        finishBatch();
      // Each object goes as soon as it is placed: the drawing's stub holds it from then on.
      {
        const Placing placing(beside);
        m_pReader->readEntry(pEntries[i].handle, pEntries[i].offset, r.onWorker ? &r : nullptr);
      }
      r.~ObjectRead();
      new (&r) KaDwgFileReader::ObjectRead();
    }
    if (m_decoding)
      finishBatch();
    if (next != 0 && !beside)
    {
      startNext();
      finishBatch();
    }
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

void KaDwgParallelLoader::stopWorkers()
{
  if (!m_workersStarted)
    return;
  m_workersStarted = false;
  m_stop.store(true, std::memory_order_release);
  callWorkers();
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

void KaDwgParallelLoader::callWorkers()
{
  // One worker woken here wakes the others: the reading thread does not wait on the system for eight.
  m_call.fetch_add(1, std::memory_order_release);
  m_call.notify_one();
}

void KaDwgParallelLoader::startBatch(const KaDwgObjectMap::Entry* pEntries, KaDwgFileReader::ObjectRead* pReads,
                                     std::size_t count, std::size_t from)
{
  m_pBatch = pEntries;
  m_pReads = pReads;
  m_pBatchTwice = m_twice.empty() ? nullptr : m_twice.data() + from;
  setWorkerMode(true);
  callWorkers();
  // The batch's fields above are seen by every thread that takes an entry of it.
  const KaUInt32 number = (m_batch.load(std::memory_order_relaxed) + 1) & 0xFFFFFF;
  m_next.store(batchWord(number, count), std::memory_order_seq_cst);
  m_batch.store(number, std::memory_order_release);
  m_batch.notify_all();
  m_decoding = true;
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

// What meets while the workers decode and this thread places: the workers write only marks of the stubs their
// objects refer to (atomic, KaDbFilerController::addReference) and their own objects' stubs' owners, which this
// thread reads at their placing, after the batch is done. This thread writes the stubs of the objects it
// places: their object (a worker asks of a referred stub only whether it holds one, and the stand-in held
// before answers alike; opens are refused on workers) and their flags, which are set atomically and only
// when they change (adoptObject, the close's marks, an owner's lock).
bool KaDwgParallelLoader::placesBeside(const KaDwgFileReader::ObjectRead& r) const
{
  // Read whole on a worker, nothing to tell, and bound straight from the stand-in: its placing and close touch
  // the reading thread's own records, the object and its stub.
  const KaDwgFileReader& reader = *m_pReader;
  const KaUInt64 h = r.mapHandle;
  return r.onWorker && !r.deferred && !r.error && r.notes.empty() && r.tried && r.pinned && !r.pObject.isNull() &&
         r.failure.isEmpty() && !r.badText && !r.hasXData && h < reader.m_stubs.size() && reader.m_stubs[h] &&
         reader.m_stubs[h]->getObject().get() == reader.m_pPlaceholder.get() && h < reader.m_states.size() &&
         !(reader.m_states[static_cast<std::size_t>(h)] & KaDwgFileReader::kMet);
}

void KaDwgParallelLoader::finishBatch()
{
  // The reading thread takes entries too rather than wait: a worker the system keeps off a processor
  // then holds up the batch by the few entries it took, not by its share.
  std::exception_ptr failure;
  try
  {
    share(m_threads);
  }
  catch (...)
  {
    failure = std::current_exception();
  }
  // Every entry is taken: the threads still decoding theirs are waited for, most often a few entries long.
  if (!spinUntil([this] { return m_busy.load(std::memory_order_seq_cst) == 0; }))
    for (KaUInt32 busy; (busy = m_busy.load(std::memory_order_seq_cst)) != 0;)
      m_busy.wait(busy, std::memory_order_seq_cst);
  {
    const std::lock_guard<std::mutex> lock(m_failureMutex);
    if (m_workerFailure)
      failure = std::exchange(m_workerFailure, nullptr);
  }
  setWorkerMode(false);
  m_decoding = false;
  m_pBatch = nullptr;
  if (failure)
    std::rethrow_exception(failure);
}

void KaDwgParallelLoader::run(KaUInt32 threadIndex)
{
  KaUInt32 seen = 0;
  KaUInt32 called = 0;
  bool late = false;
  for (;;)
  {
    // Asleep until called, then the batch is near: the worker looks for it awhile before it sleeps on it.
    // One that found its batch taken may hold the call meant for the next: it waits on the batch itself,
    // else it would sleep through that batch and every one after it.
    if (!late)
    {
      m_call.wait(called, std::memory_order_acquire);
      m_call.notify_all();
    }
    called = m_call.load(std::memory_order_acquire);
    late = false;
    spinUntil([this, seen] { return m_batch.load(std::memory_order_acquire) != seen; });
    m_batch.wait(seen, std::memory_order_acquire);
    seen = m_batch.load(std::memory_order_acquire);
    if (m_stop.load(std::memory_order_acquire))
      return;
    try
    {
      late = !share(threadIndex);
    }
    catch (...)
    {
      const std::lock_guard<std::mutex> lock(m_failureMutex);
      if (!m_workerFailure)
        m_workerFailure = std::current_exception();
    }
  }
}

bool KaDwgParallelLoader::share(KaUInt32 threadIndex)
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
    return false; // taken before it came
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
      return true;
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
    }
  }
}
