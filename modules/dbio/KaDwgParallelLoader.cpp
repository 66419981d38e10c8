#include "KaDwgParallelLoader.h"
#include "KaApcQueue.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgClassMap.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbLoadWorkerScope.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbQuietOpen.h"
#include "KaDbStub.h"
#include "KaDwgObjectTypes.h"
#include "KaRxObjectImpl.h"
#include "KaRxWorkerPoolService.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <numeric>
#include <thread>

namespace
{
// Entries a worker takes at a time: few enough to share the batch out evenly.
constexpr std::size_t kGrab = 16;
// MtMode bit: load on worker threads.
constexpr int kMtLoad = 1;
// Fixed types whose reading reaches beyond the object: a block begin opens its block record to name it,
// a layer tells the host of a bad colour or linetype, the linetype table puts its ByBlock and ByLayer
// records in the drawing's cache, which the entities read side by side look up.
constexpr int kBlockBegin = 4;
constexpr int kLayerRecord = 51;
constexpr int kLinetypeTable = 56;
// The one fixed entity type with a close hook.
constexpr int kViewport = 34;
// Owners above an object that its close may open in turn.
constexpr int kOwnerDepth = 16;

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

void KaDwgParallelLoader::readEntries(const std::vector<KaDwgObjectMap::Entry>& entries)
{
  // A handle given twice is read where it stands, so that the second entry fails as on one thread.
  // Maps rise by handle as a rule: only another order is sorted (a hash set of every handle was a tenth of
  // the reading thread's time and its nodes stayed in the heap).
  m_twice.assign(entries.size(), 0);
  bool rising = true;
  for (std::size_t i = 1; i < entries.size() && rising; ++i)
    rising = entries[i - 1].handle < entries[i].handle;
  if (!rising)
  {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].handle < entries[b].handle; });
    for (std::size_t k = 1; k < order.size(); ++k)
      if (entries[order[k - 1]].handle == entries[order[k]].handle)
        m_twice[order[k - 1]] = m_twice[order[k]] = 1;
  }
  if (entries.empty())
  {
    m_pQueue = nullptr;
    return;
  }
  const std::size_t batch = kBatchPerThread * m_threads;
  const std::size_t room = std::min(batch, entries.size());
  // One batch's room for each of two batches, the one placed and the one decoded meanwhile: each object's
  // record is left as new once it is placed.
  auto reads = std::make_unique<KaDwgFileReader::ObjectRead[]>(room);
  auto next = entries.size() > batch ? std::make_unique<KaDwgFileReader::ObjectRead[]>(room) : nullptr;
  // A placing that fails waits for the workers before their records go.
  struct Waiting
  {
    KaDwgParallelLoader* p;
    ~Waiting()
    {
      if (p->m_workerMode)
        try
        {
          p->m_pQueue->waitAll();
        }
        catch (...)
        {
        }
      p->endBatch();
    }
  } waiting{this};
  m_pBatchTwice = m_twice.data();
  startBatch(entries.data(), room, reads.get());
  finishBatch();
  for (std::size_t from = 0; from < entries.size(); from += batch)
  {
    const std::size_t count = std::min(batch, entries.size() - from);
    const std::size_t after = from + count;
    const std::size_t nextCount = std::min(batch, entries.size() - after);
    const bool beside = nextCount && placesAlone(reads.get(), count);
    if (beside)
    {
      m_pBatchTwice = m_twice.data() + after;
      startBatch(entries.data() + after, nextCount, next.get());
    }
    for (std::size_t i = 0; i < count; ++i)
    {
      KaDwgFileReader::ObjectRead& r = reads[i];
      // Each object goes as soon as it is placed: the drawing's stub holds it from then on.
      m_pReader->readEntry(entries[from + i].handle, entries[from + i].offset, r.onWorker ? &r : nullptr);
      r.~ObjectRead();
      new (&r) KaDwgFileReader::ObjectRead();
    }
    if (!nextCount)
      break;
    if (!beside)
    {
      m_pBatchTwice = m_twice.data() + after;
      startBatch(entries.data() + after, nextCount, next.get());
    }
    finishBatch();
    std::swap(reads, next);
  }
  m_pQueue = nullptr; // its threads end here
}

bool KaDwgParallelLoader::placesAlone(const KaDwgFileReader::ObjectRead* pReads, std::size_t count)
{
  KaDbDatabase* pDb = m_pReader->m_pDb;
  // Reactors that hear the closes, or a drawing in a threaded mode, see the placing as it is on one thread.
  if (pDb->multiThreadedMode() != KaDb::kSTMode || kadbReactorsHearObjects(pDb))
    return false;
  const std::vector<KaDbStub*>& stubs = m_pReader->m_stubs;
  KaUInt64 from = ~KaUInt64(0), to = 0;
  m_avoidOwners.clear();
  KaDbObjectId lastOwner;
  for (std::size_t i = 0; i < count; ++i)
  {
    const KaDwgFileReader::ObjectRead& r = pReads[i];
    // Placed as it was made, with nothing to say: a carried object, a warning or extended data would reach
    // the host or other objects.
    if (!r.onWorker || r.deferred || r.error || !r.tried || r.waits || !r.failure.isEmpty() || r.pObject.isNull() ||
        !r.notes.empty() || r.badText || r.hasXData)
      return false;
    if (!r.entity || r.type >= KaDwgObjectTypes::kFirstClassNumber || r.type == kViewport)
      return false;
    if (r.mapHandle >= stubs.size() || !stubs[r.mapHandle])
      return false;
    const KaDbObject* pObject = r.pObject.get();
    if (KaDbObjectImpl::objectOverrule(pObject) || KaDbObjectImpl::getImpl(pObject)->hasReactors())
      return false;
    from = std::min(from, r.mapHandle);
    to = std::max(to, r.mapHandle);
    // Its close may open its owner for the change, whose close opens its own owner.
    KaDbObjectId owner = pObject->ownerId();
    if (owner.isNull() && r.ownerHandle)
      owner = KaDbObjectId(r.ownerHandle < stubs.size() ? stubs[r.ownerHandle] : nullptr);
    if (owner == lastOwner)
      continue;
    lastOwner = owner;
    for (int depth = 0; depth < kOwnerDepth && !owner.isNull(); ++depth)
    {
      m_avoidOwners.push_back(static_cast<KaUInt64>(owner.getHandle()));
      owner = KaDbObjectId(static_cast<KaDbStub*>(owner)->owner());
    }
    if (!owner.isNull())
      return false;
  }
  std::sort(m_avoidOwners.begin(), m_avoidOwners.end());
  m_avoidOwners.erase(std::unique(m_avoidOwners.begin(), m_avoidOwners.end()), m_avoidOwners.end());
  m_avoidFrom = from;
  m_avoidTo = to;
  return true;
}

void KaDwgParallelLoader::startBatch(const KaDwgObjectMap::Entry* pEntries, std::size_t count,
                                     KaDwgFileReader::ObjectRead* pReads)
{
  m_pBatch = pEntries;
  m_batchSize = count;
  m_pReads = pReads;
  m_next.store(0, std::memory_order_relaxed);
  // The controller is in worker mode (references marked atomically, none queued) while the workers read.
  m_pReader->m_pController->setMTMode(true);
  m_workerMode = true;
  for (KaUInt32 i = 0; i < m_threads; ++i)
    m_pQueue->addWork(this, i);
}

void KaDwgParallelLoader::finishBatch()
{
  // The reading thread takes entries too rather than wait: a worker the system keeps off a processor
  // then holds up the batch by the few entries it took, not by its share.
  std::exception_ptr failure;
  try
  {
    run(m_threads);
  }
  catch (...)
  {
    failure = std::current_exception();
  }
  m_pQueue->waitAll();
  endBatch();
  if (failure)
    std::rethrow_exception(failure);
}

void KaDwgParallelLoader::endBatch()
{
  if (m_workerMode)
    m_pReader->m_pController->setMTMode(false);
  m_workerMode = false;
  m_pBatch = nullptr;
  m_batchSize = 0;
  m_avoidFrom = 1;
  m_avoidTo = 0;
  m_avoidOwners.clear();
}

void KaDwgParallelLoader::run(KaUInt32 threadIndex)
{
  KaDwgFileReader::setThreadCodePage(m_codePages.at(threadIndex).get());
  struct Reset
  {
    ~Reset() { KaDwgFileReader::setThreadCodePage(nullptr); }
  } reset;
  for (;;)
  {
    const std::size_t from = m_next.fetch_add(kGrab, std::memory_order_relaxed);
    if (from >= m_batchSize)
      return;
    const std::size_t to = std::min(from + kGrab, m_batchSize);
    for (std::size_t i = from; i < to; ++i)
    {
      if (m_pBatchTwice[i])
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
