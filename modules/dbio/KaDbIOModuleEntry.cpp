// The module's entry point, the one symbol the dynamic linker looks for.
#include "KaDbIOModuleImpl.h"

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaDbIOModuleImpl(name);
}
