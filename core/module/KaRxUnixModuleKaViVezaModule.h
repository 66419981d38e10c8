#ifndef KA_RX_UNIX_MODULE_KA_VIVEZA_MODULE_H
#define KA_RX_UNIX_MODULE_KA_VIVEZA_MODULE_H

#include "KaRxUnixModule.h"
#include "KaViVezaModule.h"

#include <cstddef>

// The one object the linker holds for the core module.
class KaRxUnixModuleKaViVezaModule : public KaRxUnixModule<KaViVezaModule>
{
public:
  using KaRxUnixModule<KaViVezaModule>::KaRxUnixModule;

  static KaRxUnixModuleKaViVezaModule* createModule(void* sysData, const KaString& name);
  void deleteModule() override;

  static void* operator new(std::size_t nBytes);
  static void operator delete(void* p);
};

// Forgets the module singleton without ending the object.
void deleteModuleObject();
KaRxUnixModuleKaViVezaModule* kaViVezaModuleSingleton();

#endif
