#ifndef KA_RX_WORKER_POOL_SERVICE_H
#define KA_RX_WORKER_POOL_SERVICE_H

#include "KaRxClassList.h"
#include "KaSmartPtr.h"

class KaApcQueue;

// The thread-pool service of the worker module "WorkerPool", which places it in the service
// dictionary under its class name while the module is loaded.
class KA_EXPORT KaRxWorkerPoolService : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaRxWorkerPoolService);

  static constexpr const wchar_t* kModuleName = L"WorkerPool";
  static constexpr const wchar_t* kServiceName = L"KaRxWorkerPoolService";

  // Queue flags and thread attributes; 0 asks for the defaults as well.
  enum QueueFlags : KaUInt32
  {
    kQueueWaitable = 1, // waitAll gives back the work's failures
  };
  enum ThreadAttributes : KaUInt32
  {
    kThreadDefault = 1, // the system's default stack size and priority
  };
  // Above this many threads a request is taken for bad input rather than tried.
  static constexpr KaUInt32 kMaxThreads = 1024;

  // A queue with its own threads, started at once; they end with the queue's last reference, after
  // running the work already queued. 5 for no threads, more than kMaxThreads, or unknown flag bits.
  virtual KaSmartPtr<KaApcQueue> createQueue(KaUInt32 flags, KaUInt32 threadCount, KaUInt32 threadAttributes) = 0;

  // Null for a null object or one of another class.
  static KaSmartPtr<KaRxWorkerPoolService> cast(const KaRxObject* pObject);
  // Loads the worker module by name (a missing module fails with 57 and its name) and gives its
  // service; 10 ("No interface") when the module presents none.
  static KaSmartPtr<KaRxWorkerPoolService> load();
};

#endif
