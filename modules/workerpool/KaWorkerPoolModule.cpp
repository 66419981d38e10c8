/*
 * Offers a worker pool service under a fixed name in the service dictionary while the module is
 * loaded. The module keeps its own reference from initApp to uninitApp; if there is no dictionary,
 * the service is made but not registered.
 */
#include "KaWorkerPoolModule.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaWorkerPoolServiceImpl.h"

void KaWorkerPoolModule::initApp()
{
  m_pService = KaRxObjectImpl<KaWorkerPoolServiceImpl, KaRxWorkerPoolService>::createObject();
  if (KaRxDictionary* pServices = karxServiceDictionary())
    pServices->putAt(KaString(KaRxWorkerPoolService::kServiceName), m_pService.get());
}

void KaWorkerPoolModule::uninitApp()
{
  KaRxDictionary* pServices = karxServiceDictionary();
  // Only our own entry: another module may have taken the name meanwhile.
  if (pServices && pServices->getAt(KaString(KaRxWorkerPoolService::kServiceName)).get() == m_pService.get())
    pServices->remove(KaString(KaRxWorkerPoolService::kServiceName));
  // Dropped last, because the comparison above needs the pointer to recognise the entry.
  m_pService = nullptr;
}

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaWorkerPoolModule(name);
}
