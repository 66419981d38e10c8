/*
 * Reports circular references and failed binds through the host services of the database involved,
 * and stays silent when there is no database or no services.
 */
#include "KaDbXrefWarnings.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaError.h"

void KaDbXrefWarnings::outBreakXrefCycleWarning(KaDbDatabase* pDb, const KaString& from, const KaString& to)
{
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(pHost->formatMessage(694, from.c_str(), to.c_str()));
}

void KaDbXrefWarnings::outXrefBindWarning(KaResult result, const KaDbBlockTableRecord* pBlock)
{
  // A null block gives a null database and so null services, which returns before pBlock is used
  // below.
  KaDbDatabase* pDb = pBlock ? pBlock->database() : nullptr;
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (!pHost)
    return;
  if (result == eFileNotFound)
    pHost->warning(pHost->formatMessage(pBlock->isUnloaded() ? 696 : 695, pBlock->getName().c_str()));
  else
    pHost->warning(KaError(result).description());
}
