/*
 * Decides whether an id belongs to a given symbol table or dictionary. A table kind is first
 * turned into that table's id in the database, then both table checks meet in one ownership test.
 */
#include "KaSysVarValidator.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"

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
  return kaDbIsRecordOfTable(pDb, tableId, id);
}

bool kaDbIsRecordOfTable(KaDbDatabase* pDb, const KaDbObjectId& tableId, const KaDbObjectId& id)
{
  // The opened table is not used afterwards; opening it makes a bad table id throw before an id
  // from another database is answered with false.
  KaDbObjectPtr pTable = tableId.safeOpenObject(KaDb::kForRead);
  if (id.database() != pDb)
    return false;
  KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead);
  // An id that does not open gives false, not an error.
  return !pRecord.isNull() && pRecord->ownerId() == tableId;
}

bool kaDbIsValidLineWeight(int weight)
{
  return KaDbDatabase::isValidLineWeight(weight);
}


bool kaDbIsEntryOfDictionary(const KaDbObjectId& dictionaryId, const KaDbObjectId& id)
{
  KaSmartPtr<KaDbDictionary> pDictionary = KaDbDictionary::cast(dictionaryId.safeOpenObject(KaDb::kForRead).get());
  if (pDictionary.isNull())
    throw KaError(eNotThatKindOfClass);
  return pDictionary->has(id);
}
