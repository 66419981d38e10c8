#ifndef KA_WORKER_POOL_SERVICE_IMPL_H
#define KA_WORKER_POOL_SERVICE_IMPL_H

#include "KaRxWorkerPoolService.h"

// The worker module's thread-pool service: every queue has threads of its own.
class KaWorkerPoolServiceImpl : public KaRxWorkerPoolService
{
public:
  KaSmartPtr<KaApcQueue> createQueue(KaUInt32 flags, KaUInt32 threadCount, KaUInt32 threadAttributes) override;
};

#endif
