#include "KaXRefLayerPropertyOverride.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbXrefSymbols.h"
#include "KaError.h"

bool KaXRefLayerPropertyOverride::hasXRefLayerOverride(const KaDbBlockReference* pReference)
{
  if (!pReference)
    throw KaError(eNullObjectPointer);
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pReference->blockTableRecord().openObject(KaDb::kForRead).get());
  KaDbDatabase* pXref = pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
  if (!pXref)
    return false;
  for (KaDbObjectId id : KaDbXrefSymbols::liveRecords(pXref->getLayerTableId()))
  {
    // The host's record the drawing's layer forwards to; one that does not forward has no override.
    id.convertToRedirectedId();
    if (hasAnyXRefLayerOverrides(id))
      return true;
  }
  return false;
}
