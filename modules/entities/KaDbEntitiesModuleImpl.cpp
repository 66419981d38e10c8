#include "KaDbEntitiesModuleImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbObject.h"
#include "KaDbObjectNames.h"
#include "KaDbUtils.h"
#include "KaError.h"


void KaDbEntitiesModuleImpl::auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo)
{
  if (!pDb || !pAuditInfo)
    throw KaError(eNullObjectPointer);
  const KaDb::OpenMode mode = pAuditInfo->fixErrors() ? KaDb::kForWrite : KaDb::kForRead;
  // The database object first: its default tables and dictionaries are what the other objects lean on.
  pDb->KaDbObject::audit(pAuditInfo); // the object base runs the record's own audit
  for (const KaDbObjectId& id : KaDbUtils::liveObjectIds(pDb))
  {
    if (id.isErased()) // erased by the audit of an object before it
      continue;
    try
    {
      KaDbObjectPtr pObject = id.openObject(mode);
      if (!pObject.isNull())
        pObject->audit(pAuditInfo);
    }
    catch (const KaError& e)
    {
      pAuditInfo->printError(kaDbGetObjectIdName(id), e.description(), KaString(L"Audit failed"), KaString());
      pAuditInfo->errorsFound(1);
    }
  }
  KaDbDatabaseFiling(pDb).auditFinal(pAuditInfo);
}

KaDbAuditInfo* KaDbEntitiesModuleImpl::newAuditInfo()
{
  return new KaDbAuditInfo;
}

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaDbEntitiesModuleImpl(name);
}
