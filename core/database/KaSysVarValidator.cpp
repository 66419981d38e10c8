#include "KaSysVarValidator.h"
#include "KaDbDatabase.h"

bool kaDbIsRecordOf(KaDbDatabase* pDb, KaSysVarTable table, const KaDbObjectId& id)
{
  const KaDbObjectId tableId = table == kKaSysVarBlockTable       ? pDb->getBlockTableId()
                               : table == kKaSysVarTextStyleTable ? pDb->getTextStyleTableId()
                                                                  : pDb->getLinetypeTableId();
  KaDbObjectPtr pTable = tableId.safeOpenObject(KaDb::kForRead);
  if (id.database() != pDb)
    return false;
  KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead);
  return !pRecord.isNull() && pRecord->ownerId() == tableId;
}

bool kaDbIsValidLineWeight(int weight)
{
  return KaDbDatabase::isValidLineWeight(weight);
}
