/*
 * Supplies what a derived entity module falls back on when it leaves an operation alone, and the
 * two free functions through which the core asks for default styles. The fallbacks that return a
 * KaResult answer eNotImplementedYet and leave their output arrays as they were, while those that
 * hand back an id, a style or a matrix throw. The free functions check the database first, then
 * reach the module through load() and call its virtual methods, so a module's own override
 * answers.
 */
#include "KaDbEntitiesModule.h"
#include "KaDbDatabase.h"
#include "KaError.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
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

void KaDbEntitiesModule::appendAttributeToBlockRef(KaDbBlockReference*, const KaDbObjectId&)
{
  throw KaError(eExtendedError, KaString(L"KaDbAttribute is not loaded"));
}

KaResult KaDbEntitiesModule::setTextContent(KaDbEntity*, const KaString&, const KaDbObjectId&, double)
{
  return eNotImplementedYet;
}

KaDbEntitiesModule* KaDbEntitiesModule::load()
{
  KaRxModule* pModule = karxSafeLoadApp(kModuleName);
  // The cast gives null both for a null module and for a module of another class, so the one test
  // below covers both cases.
  auto* pEntities = dynamic_cast<KaDbEntitiesModule*>(pModule);
  if (!pEntities)
    throw KaError(eNotThatKindOfClass, KaString(kModuleName) + L" is not the entity module");
  return pEntities;
}

void KaDbEntitiesModule::restoreAfterSave(KaDbDatabase*) {}

KaDbObjectId KaDbEntitiesModule::verifyDefMLeaderStyle(KaDbDatabase*, KaDbAuditInfo*)
{
  throw KaError(eNotImplementedYet, KaString(L"the multileader style of an entity module that makes none"));
}

KaDbObjectId KaDbEntitiesModule::verifyDefTableStyle(KaDbDatabase*)
{
  throw KaError(eNotImplementedYet, KaString(L"the table style of an entity module that makes none"));
}

bool KaDbEntitiesModule::mleaderStyleScale(const KaDbObject*, bool&, double&)
{
  // Neither reference argument is written, so a caller has to look at the result before it reads
  // them.
  return false;
}

KaDbObjectId kadbVerifyDefMLeaderStyle(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  // Tested before load(), which throws when it gets no entity module: a core-only drawing gets a
  // null id instead, and callers must expect one.
  if (pDb->usingCoreOnly())
    return KaDbObjectId();
  return KaDbEntitiesModule::load()->verifyDefMLeaderStyle(pDb, pAuditInfo);
}

KaDbObjectId kadbVerifyDefTableStyle(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  // As for the multileader style, a core-only drawing is answered before the module is asked for.
  if (pDb->usingCoreOnly())
    return KaDbObjectId();
  return KaDbEntitiesModule::load()->verifyDefTableStyle(pDb);
}

KaResult KaDbEntitiesModule::explodeBlockReference(const KaDbEntity*, KaDbEntityPtrArray&)
{
  return eNotImplementedYet;
}

KaResult KaDbEntitiesModule::explodeGeometry(const KaDbEntity*, KaDbEntityPtrArray&)
{
  return eNotImplementedYet;
}

KaResult KaDbEntitiesModule::composeDecomposedAnnotative(KaDbEntity*)
{
  return eNotImplementedYet;
}

KaResult KaDbEntitiesModule::restoreHatchFromBlockReference(int, const KaResBuf*, KaDbObject*)
{
  return eNotImplementedYet;
}

KaResult KaDbEntitiesModule::breakGeometry(const KaDbEntity*, const KaArray<double>&, KaDbEntityPtrArray&)
{
  return eNotImplementedYet;
}

KaResult KaDbEntitiesModule::explodeViewport(const KaDbEntity*, const KaArray<int>&, const KaArray<KaGePoint3d>&,
                                             const KaArray<const KaRxClass*>&, KaDbEntityPtrArray&)
{
  return eNotImplementedYet;
}

KaGeMatrix3d KaDbEntitiesModule::msWcsToPsWcs(const KaDbEntity*)
{
  throw KaError(eNotImplementedYet, KaString(L"the model-to-paper transform of an entity module that makes none"));
}
