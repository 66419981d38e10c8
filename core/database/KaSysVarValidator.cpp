#include "KaSysVarValidator.h"
#include "KaDbDatabase.h"

bool kaDbIsRecordOf(KaDbDatabase* pDb, KaSysVarTable table, const KaDbObjectId& id)
{
  KaDbObjectId tableId;
  switch (table)
  {
  case kKaSysVarBlockTable:
    tableId = pDb->getBlockTableId();
    break;
  case kKaSysVarTextStyleTable:
    tableId = pDb->getTextStyleTableId();
    break;
  case kKaSysVarLinetypeTable:
    tableId = pDb->getLinetypeTableId();
    break;
  case kKaSysVarLayerTable:
    tableId = pDb->getLayerTableId();
    break;
  case kKaSysVarDimStyleTable:
    tableId = pDb->getDimStyleTableId();
    break;
  case kKaSysVarUcsTable:
    tableId = pDb->getUCSTableId();
    break;
  }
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

