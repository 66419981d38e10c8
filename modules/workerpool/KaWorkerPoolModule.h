#ifndef KA_WORKER_POOL_MODULE_H
#define KA_WORKER_POOL_MODULE_H

#include "KaRxNamedModule.h"
#include "KaSmartPtr.h"

class KaRxWorkerPoolService;

// The worker module: while it is loaded its thread-pool service is in the service dictionary.
class KaWorkerPoolModule : public KaRxNamedModule<KaRxModule>
{
public:
  using KaRxNamedModule::KaRxNamedModule;

  void initApp() override;
  // Takes the service out of the dictionary; queues still held elsewhere keep their threads.
  void uninitApp() override;

private:
  KaSmartPtr<KaRxWorkerPoolService> m_pService;
};

#endif
