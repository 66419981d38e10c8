#ifndef KA_DB_APP_INFO_FILING_H
#define KA_DB_APP_INFO_FILING_H

#include "KaDb.h"
#include "KaSharedPtr.h"

class KaDbAppInfoDataStructure;
class KaDbAppInfoHistoryDataStructure;
class KaDbDatabase;

// The file module hands the database the application-information blocks a file gave (null: none);
// KaDbDatabase::getAppInfo and getAppInfoHistory read them.
KA_EXPORT void kadbSetAppInfo(KaDbDatabase* pDb, const KaSharedPtr<KaDbAppInfoDataStructure>& pInfo);
KA_EXPORT void kadbSetAppInfoHistory(KaDbDatabase* pDb, const KaSharedPtr<KaDbAppInfoHistoryDataStructure>& pHistory);

#endif
