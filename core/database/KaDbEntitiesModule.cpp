#include "KaDbEntitiesModule.h"
#include "KaError.h"
#include "KaRxDynamicLinker.h"

// Defined here so that the class's type information has one home, shared with the module.
KaDbEntitiesModule::~KaDbEntitiesModule() = default;

KaDbObjectId KaDbEntitiesModule::arrowBlock(KaDbDatabase*, const KaString&)
{
  throw KaError(eNotImplementedYet, KaString(L"arrow blocks of an entity module that makes none"));
}

KaSmartPtr<KaDbMlineStyle> KaDbEntitiesModule::newDefaultMlineStyle(const KaDbObjectId&)
{
  throw KaError(eNotImplementedYet, KaString(L"multiline styles of an entity module that makes none"));
}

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
