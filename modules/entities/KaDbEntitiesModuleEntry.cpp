/*
 * Exported factory that returns a new entities module under the given name.
 */
#include "KaDbEntitiesModuleImpl.h"

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaDbEntitiesModuleImpl(name);
}
