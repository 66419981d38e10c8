#include "KaDbEntitiesModuleImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbObject.h"
#include "KaDbObjectNames.h"
#include "KaDbStub.h"
#include "KaError.h"
#include "KaHandleTree.h"

#include <vector>

void KaDbEntitiesModuleImpl::auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo)
{
  if (!pDb || !pAuditInfo)
    throw KaError(eNullObjectPointer);
  KaHandleTree* pTree = kadbGetHandleTree(pDb);
  if (!pTree)
    return;
  // The ids first: an audit that fixes things may add objects to the tree while it is walked.
  std::vector<KaDbObjectId> ids;
  for (KaHandleTreeIterator it(*pTree); !it.done(); it.step())
    if (KaDbStub* pStub = it.getCurrentObjectId())
      ids.push_back(KaDbObjectId(pStub));
  const KaDb::OpenMode mode = pAuditInfo->fixErrors() ? KaDb::kForWrite : KaDb::kForRead;
  for (const KaDbObjectId& id : ids)
  {
    if (id.isErased() || id == pDb->objectId())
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
}

KaDbAuditInfo* KaDbEntitiesModuleImpl::newAuditInfo()
{
  return new KaDbAuditInfo;
}

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaDbEntitiesModuleImpl(name);
}
