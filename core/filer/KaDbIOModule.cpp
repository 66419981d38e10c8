#include "KaDbIOModule.h"
#include "KaError.h"
#include "KaRxDynamicLinker.h"

// Defined here so that the class's type information has one home, shared with the module.
KaDbIOModule::~KaDbIOModule() = default;

KaDbIOModule* KaDbIOModule::load()
{
  KaRxModule* pModule = karxSafeLoadApp(kModuleName);
  auto* pIO = dynamic_cast<KaDbIOModule*>(pModule);
  if (!pIO)
    throw KaError(eNotThatKindOfClass, KaString(kModuleName) + L" is not a file loader module");
  return pIO;
}
