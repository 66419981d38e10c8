/*
 * Shows and moves the grips of an entity nested inside a block reference. resolveInsertPath
 * follows the path's ids from the reference down to that entity and gathers the placement on the
 * way. Showing carries the entity's own grips out to the world; moving carries the offset back
 * into the block and lets the entity move itself. A move therefore edits the block's content,
 * which other references to the same block show too. attach does nothing while KaDbGripPointsPE
 * has no class description, so that class must be registered first.
 */
#include "KaDbBlockReferencePartGripsPE.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbFullSubentPath.h"
#include "KaGeMatrix3d.h"
#include "KaStaticRxObject.h"

namespace
{
KaStaticRxObject<KaDbBlockReferencePartGripsPE> g_insertPartGrips;

// Where a path leads through a reference: the nested entity's id, the world placement of its block,
// and whether that block belongs to an external reference.
struct InsertPath
{
  KaDbObjectId leaf;
  KaGeMatrix3d toWorld;
  // The inverse of toWorld, filled only once the path has reached its leaf.
  KaGeMatrix3d toBlock;
  bool external = false;
};

// An id that opens to no block counts as not external.
bool isExternalBlock(const KaDbObjectId& blockId)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  return !pBlock.isNull() && pBlock->isFromExternalReference();
}

// The first id must be the reference itself, each later one an entity owned by the block reached
// so far, and the last one no reference. For the ids A, B, line, toWorld is A's transform times
// B's.
KaResult resolveInsertPath(const KaDbBlockReference* pRef, const KaDbFullSubentPath& path, InsertPath& nested)
{
  const KaDbObjectIdArray& ids = path.objectIds();
  if (ids.isEmpty() || ids.first() != pRef->objectId() || pRef->objectId().isNull())
    return eInvalidInput;
  // A path that ends at a nested reference gets the same result, which sets both apart from a
  // broken path.
  if (ids.length() == 1)
    return KaResult(189);
  nested.toWorld = pRef->blockTransform();
  KaDbObjectId block = pRef->blockTableRecord();
  nested.external = isExternalBlock(block);
  for (unsigned i = 1; i < ids.length(); ++i)
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(ids[i].openObject(KaDb::kForRead).get());
    // An entity of another block would not fit the transform gathered so far.
    if (pEntity.isNull() || pEntity->ownerId() != block)
      return eInvalidInput;
    const KaDbBlockReference* pInner = dynamic_cast<const KaDbBlockReference*>(pEntity.get());
    if (i + 1 == ids.length())
    {
      if (pInner)
        return KaResult(189);
      nested.leaf = ids[i];
      // A reference scaled to nothing shows no part that a grip could take.
      return nested.toWorld.inverse(nested.toBlock, 1e-12) ? eOk : eInvalidInput;
    }
    if (!pInner)
      return eInvalidInput;
    // The inner transform stands on the right because a point is placed by the inner reference
    // first, then by the outer ones.
    nested.toWorld = nested.toWorld * pInner->blockTransform();
    block = pInner->blockTableRecord();
    // One external block on the way marks the whole path.
    nested.external = nested.external || isExternalBlock(block);
  }
  return eInvalidInput;
}

// The leaf is asked as if it stood alone, by its own id and the same subentity.
KaDbFullSubentPath insertLeafPath(const InsertPath& nested, const KaDbFullSubentPath& path)
{
  KaDbObjectIdArray ids;
  ids.append(nested.leaf);
  return KaDbFullSubentPath(ids, path.subentId());
}
} // namespace

KaResult KaDbBlockReferencePartGripsPE::getGripPointsAtSubentPath(const KaDbEntity* pEntity,
                                                                  const KaDbFullSubentPath& path,
                                                                  KaDbGripDataPtrArray& grips, double curViewUnitSize,
                                                                  int gripSize, const KaGeVector3d& curViewDir,
                                                                  int bitFlags)
{
  const KaDbBlockReference* pRef = dynamic_cast<const KaDbBlockReference*>(pEntity);
  if (!pRef)
    return eNotApplicable;
  pRef->assertReadEnabled();
  InsertPath nested;
  KaResult res = resolveInsertPath(pRef, path, nested);
  if (res != eOk)
    return res;
  KaDbEntityPtr pLeaf = KaDbEntity::cast(nested.leaf.openObject(KaDb::kForRead).get());
  if (pLeaf.isNull())
    return eInvalidInput;
  // The leaf works in its block's coordinates, so the view direction is taken there too.
  const KaGeVector3d localDir = nested.toBlock * curViewDir;
  // Collected apart, so that the caller's array gains nothing when the leaf fails.
  KaDbGripDataPtrArray local;
  res = pLeaf->getGripPointsAtSubentPath(insertLeafPath(nested, path), local, curViewUnitSize, gripSize, localDir,
                                         bitFlags);
  if (res != eOk)
    return res;
  for (const KaDbGripDataPtr& pGrip : local)
  {
    // With the block simply shifted by (10, 0, 0), a grip at (1, 2, 0) is shown at (11, 2, 0).
    pGrip->setGripPoint(nested.toWorld * pGrip->gripPoint());
    grips.append(pGrip);
  }
  return eOk;
}

KaResult KaDbBlockReferencePartGripsPE::moveGripPointsAtSubentPaths(KaDbEntity* pEntity,
                                                                    const KaArray<KaDbFullSubentPath>& paths,
                                                                    const KaDbVoidPtrArray& appData,
                                                                    const KaGeVector3d& offset, int bitFlags)
{
  KaDbBlockReference* pRef = dynamic_cast<KaDbBlockReference*>(pEntity);
  if (!pRef)
    return eNotApplicable;
  // Read access is enough: the reference stays as it is and only the leaf is opened for writing.
  pRef->assertReadEnabled();
  if (paths.isEmpty())
    return eInvalidInput;
  InsertPath nested;
  KaArray<KaDbFullSubentPath> leafPaths;
  for (const KaDbFullSubentPath& path : paths)
  {
    InsertPath each;
    const KaResult res = resolveInsertPath(pRef, path, each);
    if (res != eOk)
      return res;
    // One entity at a time: the paths must go the same way.
    if (!leafPaths.isEmpty() && path.objectIds() != paths.first().objectIds())
      return eInvalidInput;
    nested = each;
    leafPaths.append(insertLeafPath(nested, path));
  }
  // Parts of an external reference show their grips but are not moved; the test comes before the
  // leaf is opened for writing.
  if (nested.external)
    return eNotApplicable;
  KaDbEntityPtr pLeaf = KaDbEntity::cast(nested.leaf.openObject(KaDb::kForWrite).get());
  if (pLeaf.isNull())
    return eInvalidInput;
  // Under a reference scaled by 2, a world offset of (4, 0, 0) reaches the leaf as (2, 0, 0).
  return pLeaf->moveGripPointsAtSubentPaths(leafPaths, appData, nested.toBlock * offset, bitFlags);
}

// Which grip was taken makes no difference: the whole entity moves by the offset.
KaResult KaDbBlockReferencePartGripsPE::moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices,
                                                         const KaGeVector3d& offset)
{
  if (!pEntity || indices.isEmpty())
    return eInvalidInput;
  return pEntity->transformBy(KaGeMatrix3d::translation(offset));
}

void KaDbBlockReferencePartGripsPE::attach()
{
  if (KaDbGripPointsPE::desc())
    KaDbBlockReference::desc()->addX(KaDbGripPointsPE::desc(), &g_insertPartGrips);
}

void KaDbBlockReferencePartGripsPE::detach()
{
  if (KaDbGripPointsPE::desc())
    KaDbBlockReference::desc()->delX(KaDbGripPointsPE::desc());
}
