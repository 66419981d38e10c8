#ifndef KA_DB_STYLE_NAMES_H
#define KA_DB_STYLE_NAMES_H

// Dimension styles named by the entities of this module (TOLERANCE, LEADER): the record of a name
// while the drawing models its dimension styles, else the name as filed.

#include "KaDbDatabase.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"

inline KaDbObjectId kaEntityDimStyleId(KaDbDatabase* pDb, const KaString& name)
{
  if (!pDb || name.isEmpty())
    return KaDbObjectId();
  try
  {
    KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(pDb->getDimStyleTableId().openObject(KaDb::kForRead).get());
    return pTable.isNull() ? KaDbObjectId() : pTable->getAt(name);
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
}

// The record to file by id: the one held, else the one the filed name names (a DXF read may come before
// the record does).
inline KaDbObjectId kaEntityDimStyleToFile(const KaDbObjectId& id, KaDbDatabase* pDb, const KaString& name)
{
  return id.isNull() ? kaEntityDimStyleId(pDb, name) : id;
}

inline KaString kaEntityDimStyleName(const KaDbObjectId& id, const KaString& filed)
{
  if (!id.isNull() && !id.isErased())
  {
    KaDbObjectPtr p = id.openObject(KaDb::kForRead);
    if (KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(p.get()); !pRecord.isNull())
      return pRecord->getName();
  }
  return filed.isEmpty() ? KaString(L"STANDARD") : filed;
}

#endif
