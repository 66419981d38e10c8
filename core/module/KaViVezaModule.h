#ifndef KA_VIVEZA_MODULE_H
#define KA_VIVEZA_MODULE_H

#include "KaDbDwgClassMap.h"
#include "KaRxModule.h"
#include "KaRxSystemServices.h"

// The core library as a run-time module: its start registers every class of the core and publishes
// the application-wide services; its end removes them again.
class KA_EXPORT KaViVezaModule : public KaRxModule
{
public:
  KaViVezaModule();
  ~KaViVezaModule() override;

  void initApp() override;
  void uninitApp() override;

  static KaDbDwgClassMap* dwgClassMap() { return s_pDwgClassMap; }

private:
  static KaDbDwgClassMap* s_pDwgClassMap;
  KaDbDwgClassMap m_dwgClassMap;
};

// The name the core module is known by to the linker.
extern KA_EXPORT const wchar_t* const kKaViVezaModuleName;
// Name of the annotation-scale reactor manager in the service dictionary.
extern KA_EXPORT const KaString ANNOTATION_SCALE_REACTOR_MANAGER;
// The module object while the module runs; nothing in the core reads it.
extern KA_EXPORT KaRxModule* g_pDbModuleLock;

KA_EXPORT KaDbDwgClassMap* kaDbDwgClassMap();

// Start of the core for a host program: starts the run-time with the host's services and loads the module.
KA_EXPORT void kaInitializeViVeza(KaRxSystemServices* pSystemServices);
// End of the core: drops the library's reference and ends the run-time; 255 when it holds none.
KA_EXPORT void kaUninitializeViVeza();
KA_EXPORT KaRxSystemServices* kaSystemServices();
// The core module through the linker; "File not found" with the module name when it cannot be had.
KA_EXPORT KaRxModule* karxLoadViVezaModuleInternal();

extern "C" {
KA_EXPORT KaRxModule* karxCreateModuleObject(void* sysData, const KaString& moduleName);
KA_EXPORT void karxGetAPIVersion(int* pMajor, int* pMinor, int* pBuild, int* pPatch);
}

#endif
