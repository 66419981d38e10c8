#include "KaDbEntitiesModule.h"
#include "KaError.h"
#include "KaRxDynamicLinker.h"

// Defined here so that the class's type information has one home, shared with the module.
KaDbEntitiesModule::~KaDbEntitiesModule() = default;

KaDbEntitiesModule* KaDbEntitiesModule::load()
{
  KaRxModule* pModule = karxSafeLoadApp(kModuleName);
  auto* pEntities = dynamic_cast<KaDbEntitiesModule*>(pModule);
  if (!pEntities)
    throw KaError(eNotThatKindOfClass, KaString(kModuleName) + L" is not the entity module");
  return pEntities;
}

KaResult KaDbEntitiesModule::explodeBlockReference(const KaDbEntity*, KaDbEntityPtrArray&)
{
  return eNotImplementedYet;
}

KaResult KaDbEntitiesModule::explodeGeometry(const KaDbEntity*, KaDbEntityPtrArray&)
{
  return eNotImplementedYet;
}
