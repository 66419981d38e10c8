/*
 * Finds the thread-pool service. load brings in the worker module first, because that is what
 * fills the dictionary entry, then looks the entry up and lets cast check its class.
 */
#include "KaRxWorkerPoolService.h"
#include "KaApcQueue.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

KaRxClass* KaRxWorkerPoolService::g_pDesc = nullptr;

KaSmartPtr<KaRxWorkerPoolService> KaRxWorkerPoolService::cast(const KaRxObject* pObject)
{
  if (!pObject || !g_pDesc)
    return KaSmartPtr<KaRxWorkerPoolService>();
  // queryX returns a reference already counted, so the pointer attaches to it without adding
  // another.
  return KaSmartPtr<KaRxWorkerPoolService>(static_cast<KaRxWorkerPoolService*>(pObject->queryX(g_pDesc)),
                                           kKaRxObjAttach);
}

KaSmartPtr<KaRxWorkerPoolService> KaRxWorkerPoolService::load()
{
  karxSafeLoadApp(kModuleName);
  KaRxDictionary* pServices = karxServiceDictionary();
  KaSmartPtr<KaRxWorkerPoolService> pService =
      cast(pServices ? pServices->getAt(KaString(kServiceName)).get() : nullptr);
  if (pService.isNull())
    throw KaError(eNoInterface, KaString(kModuleName) + L" gives no " + kServiceName);
  return pService;
}
