/*
 * Exercises the worker pool through its public path: the fixture starts the runtime and names the
 * module folder, load() brings in the service, createQueue() gives a queue, and atoms added to it
 * run on its threads. The recording atom is the evidence, since it notes index and thread of a run
 * and can throw on a chosen index. Its notes are read only once waitAll() has returned or the
 * queue is gone, because before that the workers may still be writing them. Exceptions raised on a
 * worker are expected back on the calling thread, out of waitAll().
 */
#include "KaApcAtom.h"
#include "KaApcQueue.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaRxWorkerPoolService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// Records which thread ran which index, and fails on request.
class RecordingAtomBase : public KaApcAtom
{
public:
  // One atom is queued for several indices at once, so run() can overlap with itself and the lock
  // covers both the list and the failure checks. The run is noted before a throw, which is why a
  // failing run still counts in runs.size().
  void run(KaUInt32 threadIndex) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    runs.push_back({threadIndex, std::this_thread::get_id()});
    if (threadIndex == failAt)
      throw KaError(eInvalidInput, KaString(L"atom failed"));
    if (threadIndex == foreignFailAt)
      throw std::runtime_error("not a KaError");
  }

  struct Run
  {
    KaUInt32 index;
    std::thread::id thread;
  };
  std::mutex mutex;
  std::vector<Run> runs;
  // No queue in these tests has this index, so an atom does not fail unless a test sets one of the
  // two fields.
  KaUInt32 failAt = 0xFFFFFFFFu;
  KaUInt32 foreignFailAt = 0xFFFFFFFFu;
};
using RecordingAtom = KaRxObjectImpl<RecordingAtomBase, KaApcAtom>;

class WorkerPool : public ::testing::Test
{
protected:
  void SetUp() override
  {
    karxInitialize(&m_services);
    karxSetModuleFolder(KaString(KA_MODULE_FOLDER));
  }
  void TearDown() override
  {
    // Undone in the reverse order of SetUp(), so the folder is cleared while the runtime is still
    // up and does not carry over to the next test.
    karxSetModuleFolder(KaString());
    karxUninitialize();
  }

  static KaSmartPtr<KaApcQueue> queue(KaUInt32 threads)
  {
    return KaRxWorkerPoolService::load()->createQueue(1, threads, 1);
  }
  static KaSmartPtr<RecordingAtomBase> newAtom()
  {
    // Attaching takes over the reference the new object starts with instead of adding one. The
    // count is therefore 1 while only the test holds the atom, and the numRefs() checks build on
    // that.
    return KaSmartPtr<RecordingAtomBase>(static_cast<RecordingAtomBase*>(new RecordingAtom), kKaRxObjAttach);
  }

  // Passed to karxInitialize() by address, so it is a member and outlives karxUninitialize() in
  // TearDown().
  KaRxSystemServices m_services;
};
} // namespace

TEST_F(WorkerPool, TheModuleLoadedByNamePresentsItsServiceUntilItEnds)
{
  KaSmartPtr<KaRxWorkerPoolService> pService = KaRxWorkerPoolService::load();
  ASSERT_FALSE(pService.isNull());
  EXPECT_NE(karxGetLoadedModule(KaRxWorkerPoolService::kModuleName), nullptr);
  EXPECT_EQ(KaRxWorkerPoolService::load().get(), pService.get()); // one service, one module
  // The test lets go of the service before the unload, so that no pointer of its own reaches into
  // a module that is gone.
  pService = nullptr;
  EXPECT_TRUE(karxUnloadApp(KaRxWorkerPoolService::kModuleName));
  EXPECT_FALSE(karxServiceDictionary()->has(KaRxWorkerPoolService::kServiceName));
}

TEST_F(WorkerPool, AMissingModuleFailsWithItsName)
{
  karxSetModuleFolder(KaString(L"/nonexistent-module-folder"));
  try
  {
    KaRxWorkerPoolService::load();
    ADD_FAILURE() << "no module, yet a service";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eFileNotFound);
    EXPECT_EQ(e.detail(), KaString(KaRxWorkerPoolService::kModuleName));
  }
}

TEST_F(WorkerPool, EveryThreadRunsItsAtomsWithItsIndex)
{
  for (KaUInt32 threads : {1u, 2u, 5u})
  {
    KaSmartPtr<KaApcQueue> pQueue = queue(threads);
    ASSERT_EQ(pQueue->threadCount(), threads);
    KaSmartPtr<RecordingAtomBase> pAtom = newAtom();
    constexpr KaUInt32 kRounds = 3;
    // Several rounds give an index the chance to turn up on a second thread: with 5 threads there
    // are 15 runs, 3 for an index.
    for (KaUInt32 round = 0; round < kRounds; ++round)
      for (KaUInt32 i = 0; i < threads; ++i)
        pQueue->addWork(pAtom.get(), i);
    pQueue->waitAll();

    ASSERT_EQ(pAtom->runs.size(), static_cast<std::size_t>(threads * kRounds));
    std::vector<std::set<std::thread::id>> threadsOfIndex(threads);
    for (const auto& run : pAtom->runs)
    {
      ASSERT_LT(run.index, threads);
      threadsOfIndex[run.index].insert(run.thread);
      EXPECT_NE(run.thread, std::this_thread::get_id()); // one thread still goes through the queue
    }
    std::set<std::thread::id> all;
    for (const auto& ids : threadsOfIndex)
    {
      EXPECT_EQ(ids.size(), 1u); // an index is always the same thread
      all.insert(ids.begin(), ids.end());
    }
    // The union is as large as the thread count only if no two indices share a thread; of five
    // one-element sets, a shared id would leave 4.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(threads)); // and each index its own
    EXPECT_EQ(pAtom->numRefs(), 1); // the queue let go of every atom it ran
  }
}

TEST_F(WorkerPool, AFailureInAnAtomComesOutOfWaitAllAndTheOthersStillRun)
{
  // With two failures, the first to happen is the one thrown: either may be first.
  struct Case
  {
    KaUInt32 failAt, foreignFailAt;
    // The rows fail with a KaError from index 1, with a foreign exception from index 2, and with
    // both from indices 0 and 3, which run on different threads.
    bool kaErrorMayCome, foreignMayCome;
  } cases[] = {{1, 0xFFFFFFFFu, true, false}, {0xFFFFFFFFu, 2, false, true}, {0, 3, true, true}};
  for (const Case& c : cases)
  {
    KaSmartPtr<KaApcQueue> pQueue = queue(4);
    KaSmartPtr<RecordingAtomBase> pAtom = newAtom();
    pAtom->failAt = c.failAt;
    pAtom->foreignFailAt = c.foreignFailAt;
    for (KaUInt32 i = 0; i < 4; ++i)
      pQueue->addWork(pAtom.get(), i);
    // Stays 0 when waitAll() returns normally, which the check after the handlers reports as a
    // failure.
    int thrown = 0;
    try
    {
      pQueue->waitAll();
    }
    catch (const KaError& e)
    {
      thrown = 1;
      EXPECT_TRUE(c.kaErrorMayCome);
      EXPECT_EQ(e.code(), eInvalidInput);
    }
    catch (const std::runtime_error&)
    {
      thrown = 2;
      EXPECT_TRUE(c.foreignMayCome);
    }
    EXPECT_NE(thrown, 0);
    EXPECT_EQ(pAtom->runs.size(), 4u);
    // The failures were handed over once: the queue goes on working.
    pAtom->failAt = pAtom->foreignFailAt = 0xFFFFFFFFu;
    pQueue->addWork(pAtom.get(), 0);
    EXPECT_NO_THROW(pQueue->waitAll());
  }
}

TEST_F(WorkerPool, BadRequestsFailClearly)
{
  KaSmartPtr<KaRxWorkerPoolService> pService = KaRxWorkerPoolService::load();
  struct Case
  {
    // A row spoils one argument and keeps the others valid: no threads, one thread above the
    // limit, then unaccepted flags and unaccepted attributes.
    KaUInt32 flags, threads, attributes;
  } bad[] = {{1, 0, 1}, {1, KaRxWorkerPoolService::kMaxThreads + 1, 1}, {2, 1, 1}, {1, 1, 0x10}};
  for (const Case& c : bad)
  {
    try
    {
      pService->createQueue(c.flags, c.threads, c.attributes);
      ADD_FAILURE() << c.flags << " " << c.threads << " " << c.attributes;
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
  }
  EXPECT_NO_THROW(pService->createQueue(0, 1, 0)); // zeros ask for the defaults

  KaSmartPtr<KaApcQueue> pQueue = pService->createQueue(1, 2, 1);
  KaSmartPtr<RecordingAtomBase> pAtom = newAtom();
  try
  {
    // Two threads make 0 and 1 the valid indices, so 2 is the first one out of range.
    pQueue->addWork(pAtom.get(), 2);
    ADD_FAILURE() << "index past the threads taken";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  try
  {
    pQueue->addWork(nullptr, 0);
    ADD_FAILURE() << "null atom taken";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  EXPECT_NO_THROW(pQueue->waitAll()); // nothing queued: returns at once
}

TEST_F(WorkerPool, AnAtomWaitingForItsOwnQueueIsRefused)
{
  // Waits for the queue that is running it, a wait that could not end because the atom itself is
  // still unfinished. The error is caught inside run(), so it does not come out of the test's own
  // waitAll() as well.
  class WaitingAtom : public KaApcAtom
  {
  public:
    void run(KaUInt32) override
    {
      try
      {
        pQueue->waitAll();
      }
      catch (const KaError& e)
      {
        code = e.code();
      }
    }
    KaApcQueue* pQueue = nullptr;
    // Written on the worker and read on the test's thread; it stays 0 if the inner waitAll() does
    // not throw.
    std::atomic<int> code{0};
  };
  KaSmartPtr<KaApcQueue> pQueue = queue(1);
  KaSmartPtr<WaitingAtom> pAtom(static_cast<WaitingAtom*>(new KaRxObjectImpl<WaitingAtom>), kKaRxObjAttach);
  pAtom->pQueue = pQueue.get();
  pQueue->addWork(pAtom.get(), 0);
  pQueue->waitAll();
  EXPECT_EQ(pAtom->code, eInvalidInput);
}

TEST_F(WorkerPool, QueuedWorkStillRunsWhenTheQueueEnds)
{
  // Declared outside the block so that it outlives the queue. The queue ends at the closing brace
  // without a waitAll(), so the ten runs must be finished by its destruction alone.
  KaSmartPtr<RecordingAtomBase> pAtom = newAtom();
  {
    KaSmartPtr<KaApcQueue> pQueue = queue(2);
    for (int i = 0; i < 10; ++i)
      pQueue->addWork(pAtom.get(), static_cast<KaUInt32>(i % 2));
  }
  EXPECT_EQ(pAtom->runs.size(), 10u);
  EXPECT_EQ(pAtom->numRefs(), 1);
}
