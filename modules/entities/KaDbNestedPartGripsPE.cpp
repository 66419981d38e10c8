/*
 * Lets the parts of entities nested in block references and dimensions show and move grips through
 * the outer entity. A path of ids is followed from the outer entity inwards, multiplying the
 * placements on the way, until it reaches the nested entity. That entity then answers for itself
 * in the coordinates of its block: grip points are mapped out to the world, view direction and
 * offset into the block. attach must run before these calls can arrive through the two classes,
 * and detach undoes it.
 */
#include "KaDbNestedPartGripsPE.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDimension.h"
#include "KaDbFullSubentPath.h"
#include "KaGeMatrix3d.h"
#include "KaStaticRxObject.h"

namespace
{
// One object serves both classes. attach hands out its address, so detach has to run before it is
// destroyed.
KaStaticRxObject<KaDbNestedPartGripsPE> g_nestedPartGrips;

// Where a path leads through a reference or dimension: the nested entity's id, the world placement of its
// block, and whether that block belongs to an external reference.
struct InsertPath
{
  KaDbObjectId leaf;
  KaGeMatrix3d toWorld;
  KaGeMatrix3d toBlock;
  bool external = false;
};

// A block that can't be opened counts as not external.
bool isExternalBlock(const KaDbObjectId& blockId)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  return !pBlock.isNull() && pBlock->isFromExternalReference();
}

// The block an entity shows and where; false for an entity that shows none.
bool shownBlock(const KaDbEntity* pEntity, KaDbObjectId& block, KaGeMatrix3d& toWorld)
{
  if (const auto* pRef = dynamic_cast<const KaDbBlockReference*>(pEntity))
  {
    block = pRef->blockTableRecord();
    toWorld = pRef->blockTransform();
    return true;
  }
  if (const auto* pDim = dynamic_cast<const KaDbDimension*>(pEntity))
  {
    block = pDim->dimBlockId();
    // The identity, as a dimension's block is taken to be drawn in world coordinates already.
    toWorld = KaGeMatrix3d();
    return true;
  }
  return false;
}

// Walks the path and fills nested. The first id must be the outer entity, each further one must
// lie in the block reached so far, and those between first and last must be block references. A
// path that names only the outer entity or ends at a reference gives result 189. For {outer,
// inner, line} the leaf is the line and toWorld is outer times inner.
KaResult resolveInsertPath(const KaDbEntity* pOuter, const KaDbFullSubentPath& path, InsertPath& nested)
{
  const KaDbObjectIdArray& ids = path.objectIds();
  if (ids.isEmpty() || ids.first() != pOuter->objectId() || pOuter->objectId().isNull())
    return eInvalidInput;
  if (ids.length() == 1)
    return KaResult(189);
  KaDbObjectId block;
  // The result isn't looked at: callers have made sure beforehand that the entity shows a block.
  shownBlock(pOuter, block, nested.toWorld);
  nested.external = isExternalBlock(block);
  for (unsigned i = 1; i < ids.length(); ++i)
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(ids[i].openObject(KaDb::kForRead).get());
    // The owner check ties each id to the block before it; without it a path could name an entity
    // elsewhere in the drawing and get a placement that isn't its own.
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
    // The inner placement stands on the right and so applies first, taking a point from the inner
    // block to the outer one and from there to the world.
    nested.toWorld = nested.toWorld * pInner->blockTransform();
    block = pInner->blockTableRecord();
    // Once set it stays set: a block nested in an external reference counts as external even if
    // its own record does not say so.
    nested.external = nested.external || isExternalBlock(block);
  }
  return eInvalidInput;
}

// Whether the entity shows a block; an entity that does is checked open for reading.
bool readShowingBlock(const KaDbEntity* pEntity)
{
  KaDbObjectId block;
  KaGeMatrix3d toWorld;
  if (!pEntity || !shownBlock(pEntity, block, toWorld))
    return false;
  pEntity->assertReadEnabled();
  return true;
}

// Shortens the path to the leaf alone, keeping the subentity, since the leaf expects a path that
// begins with its own id.
KaDbFullSubentPath insertLeafPath(const InsertPath& nested, const KaDbFullSubentPath& path)
{
  KaDbObjectIdArray ids;
  ids.append(nested.leaf);
  return KaDbFullSubentPath(ids, path.subentId());
}
} // namespace

KaResult KaDbNestedPartGripsPE::getGripPointsAtSubentPath(const KaDbEntity* pEntity,
                                                                  const KaDbFullSubentPath& path,
                                                                  KaDbGripDataPtrArray& grips, double curViewUnitSize,
                                                                  int gripSize, const KaGeVector3d& curViewDir,
                                                                  int bitFlags)
{
  if (!readShowingBlock(pEntity))
    return eNotApplicable;
  InsertPath nested;
  KaResult res = resolveInsertPath(pEntity, path, nested);
  if (res != eOk)
    return res;
  KaDbEntityPtr pLeaf = KaDbEntity::cast(nested.leaf.openObject(KaDb::kForRead).get());
  if (pLeaf.isNull())
    return eInvalidInput;
  const KaGeVector3d localDir = nested.toBlock * curViewDir;
  // Collected apart, so that the caller's array stays as it was when the leaf fails, and only the
  // new grips are mapped to the world.
  KaDbGripDataPtrArray local;
  res = pLeaf->getGripPointsAtSubentPath(insertLeafPath(nested, path), local, curViewUnitSize, gripSize, localDir,
                                         bitFlags);
  if (res != eOk)
    return res;
  for (const KaDbGripDataPtr& pGrip : local)
  {
    pGrip->setGripPoint(nested.toWorld * pGrip->gripPoint());
    grips.append(pGrip);
  }
  return eOk;
}

// All paths are resolved and compared before the leaf is opened for writing, so a bad path changes
// nothing. The leaf belongs to the block definition, and a move therefore shows in every reference
// to that block.
KaResult KaDbNestedPartGripsPE::moveGripPointsAtSubentPaths(KaDbEntity* pEntity,
                                                                    const KaArray<KaDbFullSubentPath>& paths,
                                                                    const KaDbVoidPtrArray& appData,
                                                                    const KaGeVector3d& offset, int bitFlags)
{
  if (!readShowingBlock(pEntity))
    return eNotApplicable;
  const KaDbEntity* pRef = pEntity;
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
    // The paths share their ids, so each resolves to the same leaf and placement, and keeping the
    // last one is enough.
    nested = each;
    leafPaths.append(insertLeafPath(nested, path));
  }
  // Grips in external references and dimensions can be shown but not moved: the path resolves, yet
  // the leaf is never opened for writing.
  if (nested.external || dynamic_cast<const KaDbDimension*>(pRef))
    return eNotApplicable;
  KaDbEntityPtr pLeaf = KaDbEntity::cast(nested.leaf.openObject(KaDb::kForWrite).get());
  if (pLeaf.isNull())
    return eInvalidInput;
  // The offset is taken into the block's coordinates. Under a reference scaled by 2 without
  // rotation, a move of (10, 0, 0) in the world becomes (5, 0, 0) in the block.
  return pLeaf->moveGripPointsAtSubentPaths(leafPaths, appData, nested.toBlock * offset, bitFlags);
}

// Accepts external references too, as it only reads. On failure entity is untouched, but toWorld
// may already hold the placement of the outer entity, so it counts only with eOk.
KaResult KaDbNestedPartGripsPE::nestedEntityOf(const KaDbEntity* pOuter, const KaDbFullSubentPath& path,
                                               KaDbObjectId& entity, KaGeMatrix3d& toWorld)
{
  KaDbObjectId block;
  if (!pOuter || !shownBlock(pOuter, block, toWorld))
    return eNotApplicable;
  InsertPath nested;
  const KaResult res = resolveInsertPath(pOuter, path, nested);
  if (res != eOk)
    return res;
  entity = nested.leaf;
  toWorld = nested.toWorld;
  return eOk;
}

// Which indices are given makes no difference: one or several of them move the whole entity once
// by the offset.
KaResult KaDbNestedPartGripsPE::moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices,
                                                         const KaGeVector3d& offset)
{
  if (!pEntity || indices.isEmpty())
    return eInvalidInput;
  return pEntity->transformBy(KaGeMatrix3d::translation(offset));
}

// Does nothing while KaDbGripPointsPE has no class descriptor, as there is then no key to register
// under; detach makes the same test.
void KaDbNestedPartGripsPE::attach()
{
  if (!KaDbGripPointsPE::desc())
    return;
  KaDbBlockReference::desc()->addX(KaDbGripPointsPE::desc(), &g_nestedPartGrips);
  KaDbDimension::desc()->addX(KaDbGripPointsPE::desc(), &g_nestedPartGrips);
}

void KaDbNestedPartGripsPE::detach()
{
  if (!KaDbGripPointsPE::desc())
    return;
  KaDbDimension::desc()->delX(KaDbGripPointsPE::desc());
  KaDbBlockReference::desc()->delX(KaDbGripPointsPE::desc());
}
