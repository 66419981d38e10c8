/*
 * Recomputes the stored drawing extents of model space and paper space from the geometry in their
 * block records. One helper measures each space; when it returns true, the minimum and maximum go
 * to that space's header variables, and an error other than missing extents is thrown to the
 * caller.
 */
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaError.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

namespace
{
// The space's extents, or false when it has none (no entities with extents: the variables stay).
bool spaceExtents(const KaDbObjectId& id, bool bestFit, KaGeExtents3d& extents)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"updateExt: a space that is no block table record"));
  const KaResult result =
      bestFit ? pBlock->geomExtentsBestFit(extents, KaGeMatrix3d::kIdentity) : pBlock->getGeomExtents(extents);
  if (result == eInvalidExtents)
    return false;
  if (result != eOk)
    throw KaError(result);
  return true;
}
} // namespace

void KaDbDatabase::updateExt(bool bestFit)
{
  KaGeExtents3d extents;
  if (spaceExtents(getModelSpaceId(), bestFit, extents))
  {
    setEXTMIN(extents.minPoint());
    setEXTMAX(extents.maxPoint());
  }
  // If this call throws, the model-space pair above is already written.
  if (spaceExtents(getPaperSpaceId(), bestFit, extents))
  {
    setPEXTMIN(extents.minPoint());
    setPEXTMAX(extents.maxPoint());
  }
}
