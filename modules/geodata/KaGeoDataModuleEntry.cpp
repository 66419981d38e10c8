// The module's entry point, the one symbol the dynamic linker looks for.
#include "KaGeoDataModule.h"

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaGeoDataModule(name);
}
