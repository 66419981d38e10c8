/*
 * Draws a dimension by sending the entities of one block to the world-draw geometry, and
 * translates between graphics markers and subentity paths. Drawing first settles which block to
 * show, the dimension's own or the one kept for the current scale, and only then walks it. The
 * marker queries work out nothing themselves: one passes its arguments to a shared template, the
 * other to the entity that ends the path.
 */
#include "KaDbDimension.h"
#include "KaDbDimensionImpl.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbDimensionObjectContextData.h"
#include "KaDbEntityImpl.h"
#include "KaDbObjectIterator.h"
#include "KaDbPickedSubentPaths.h"
#include "KaGiWorldDraw.h"

bool KaDbDimension::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // The block holds the dimension's picture in world coordinates, as explode hands it out; an annotative
  // dimension shows the block of the scale that applies now, as an annotative insert is placed by it.
  KaDbObjectId blockId = KaDbDimensionImpl::getImpl(this)->resolveBlock();
  const KaDbEntityImpl* pEntity = KaDbEntityImpl::getImpl(this);
  // The block resolved above stays in use unless all these tests pass and the scale's own block is
  // neither null nor erased. Regen type 6 still takes the scale's block, 7 does not.
  if (pWd->regenType() <= 6 && pEntity->contextDataManager() && pEntity->isAnnotativeForRendering())
  {
    const KaDbDimensionObjectContextDataPtr pData =
        KaDbDimensionObjectContextData::cast(pEntity->getCurrentContextData(this).get());
    if (!pData.isNull() && !pData->blockId().isNull() && !pData->blockId().isErased())
      blockId = pData->blockId();
  }
  if (blockId.isNull() || blockId.isErased())
    return true;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return true;
  KaGiGeometry& geometry = pWd->geometry();
  // The abort flag is tested before each entity, so a stopped regen leaves the rest of the block
  // undrawn.
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done() && !pWd->regenAbort(); it->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (!pEntity.isNull())
      geometry.draw(pEntity.get());
  }
  return true;
}

KaResult KaDbDimension::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                                    const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                                    const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  return kadbPickedSubentPaths<KaDbDimension>(type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbDimension::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  const KaDbObjectIdArray& ids = path.objectIds();
  // A path holding just the dimension has length 1 and names nothing inside the block.
  if (ids.length() < 2 || ids.last().isNull())
    return eInvalidInput;
  KaDbEntityPtr pEntity = KaDbEntity::cast(ids.last().openObject(KaDb::kForRead).get());
  if (pEntity.isNull() || !KaDbDimension::cast(pEntity.get()).isNull())
    return eInvalidInput;
  return pEntity->getGsMarkersAtSubentPath(path, markers);
}
