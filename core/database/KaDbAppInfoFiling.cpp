/*
 * Stores the blocks in the database's implementation object, sharing ownership with the caller. A
 * null database fails, while a null block replaces the stored one.
 */
#include "KaDbAppInfoFiling.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"

void kadbSetAppInfo(KaDbDatabase* pDb, const KaSharedPtr<KaDbAppInfoDataStructure>& pInfo)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  KaDbDatabaseImpl::getImpl(pDb)->m_pAppInfo = pInfo;
}

void kadbSetAppInfoHistory(KaDbDatabase* pDb, const KaSharedPtr<KaDbAppInfoHistoryDataStructure>& pHistory)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  KaDbDatabaseImpl::getImpl(pDb)->m_pAppInfoHistory = pHistory;
}
