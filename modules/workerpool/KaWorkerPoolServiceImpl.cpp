/*
 * Checks a queue request and then builds a queue of its own for it; the thread count is the only
 * argument passed on to the queue.
 */
#include "KaWorkerPoolServiceImpl.h"
#include "KaApcQueueImpl.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaApcQueue> KaWorkerPoolServiceImpl::createQueue(KaUInt32 flags, KaUInt32 threadCount,
                                                            KaUInt32 threadAttributes)
{
  // A bit other than kQueueWaitable is refused here, before a queue or a thread exists.
  if (flags & ~static_cast<KaUInt32>(kQueueWaitable))
    throw KaError(eInvalidInput, KaString().format(L"queue flags 0x%x", static_cast<unsigned>(flags)));
  if (threadAttributes & ~static_cast<KaUInt32>(kThreadDefault))
    throw KaError(eInvalidInput,
                  KaString().format(L"thread attributes 0x%x", static_cast<unsigned>(threadAttributes)));
  if (threadCount == 0 || threadCount > kMaxThreads)
    throw KaError(eInvalidInput, KaString().format(L"%u worker threads", static_cast<unsigned>(threadCount)));
  return KaRxObjectImpl<KaApcQueueImpl, KaApcQueue>::createObject(threadCount);
}
