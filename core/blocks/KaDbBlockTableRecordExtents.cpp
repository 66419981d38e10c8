// What a block answers about its entities as a whole: extents, annotative and dynamic state, external
// reference state.

#include "KaDbEntitiesModule.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBTROptLayersCheck.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbObjectContextPE.h"
#include "KaDbStub.h"
#include "KaDbSymbolTableIterator.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

namespace
{
using Impl = KaDbBlockTableRecordImpl;

// Sets a block flag for the length of a computation; whoever finds it set is re-entering.
class BlockOperationStatus
{
public:
  // Test entered() right after construction. When it is false the caller has to stop, because an
  // outer computation on the same block is still running.
  BlockOperationStatus(Impl* pImpl, KaUInt16 flag) : m_pImpl(pImpl), m_flag(flag)
  {
    m_entered = pImpl->getFlags(flag) == 0;
    if (m_entered)
      pImpl->setFlags(flag, flag);
  }
  ~BlockOperationStatus()
  {
    // Only the guard that set the flag clears it. If an inner one did so, the outer computation
    // would lose its protection halfway.
    if (m_entered)
      m_pImpl->setFlags(m_flag, 0);
  }
  bool entered() const { return m_entered; }

private:
  Impl* m_pImpl;
  KaUInt16 m_flag;
  bool m_entered;
};

// Makes the box relative to the block's base point. With origin (10, 5, 0), a box from (10, 5, 0)
// to (14, 8, 0) becomes (0, 0, 0) to (4, 3, 0). Call it only with a valid box.
void moveBy(KaGeExtents3d& extents, const KaGePoint3d& origin)
{
  if (origin == KaGePoint3d::kOrigin)
    return;
  const KaGeVector3d back(-origin.x, -origin.y, -origin.z);
  extents = KaGeExtents3d(extents.minPoint() + back, extents.maxPoint() + back);
}

// A loaded external reference's block measures the model space of its drawing, as its iterator walks it.
KaDbObjectIteratorPtr extentsWalk(const KaDbBlockTableRecord* pRecord)
{
  return pRecord->newIterator(true, true, false);
}

// The handle item that ends a representation's "AcDbBlockRepBTag" data, or null.
KaResBufPtr repTag(const KaDbObject* pObject)
{
  // The chain is read by position: application name, one item that is skipped, then the handle. A
  // shorter chain or a third item with a code other than 1005 counts as no tag.
  KaResBufPtr pData = pObject->xData(L"AcDbBlockRepBTag");
  KaResBufPtr pItem = pData.isNull() ? pData : pData->next();
  if (!pItem.isNull())
    pItem = pItem->next();
  return !pItem.isNull() && pItem->restype() == 1005 ? pItem : KaResBufPtr();
}
} // namespace

KaResult KaDbBlockTableRecordImpl::getGeomExtents(const KaDbBlockTableRecord* pRecord, KaGeExtents3d& extents,
                                                  unsigned options)
{
  Impl* pImpl = getImpl(pRecord);
  // If the extents of an entity lead back to this block, the inner call ends here with
  // eInvalidExtents. The outer loop then skips that entity instead of recursing without end.
  BlockOperationStatus guard(pImpl, kExtentsReentered);
  if (!guard.entered())
    return eInvalidExtents;
  extents = KaGeExtents3d();
  KaDbBTROptLayersCheck layers(options);
  bool any = false;
  for (KaDbObjectIteratorPtr it = extentsWalk(pRecord); !it->done(); it->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (pEntity.isNull() || !layers.check(pEntity.get()))
      continue;
    KaGeExtents3d one;
    // An entity without extents is passed over and does not fail the block. Only when no entity
    // gives a valid box is the result eInvalidExtents, which is also the answer for an empty
    // block.
    if (pEntity->getGeomExtents(one) == eOk && one.isValid())
    {
      extents.addExt(one);
      any = true;
    }
  }
  if (!any)
    return eInvalidExtents;
  moveBy(extents, pImpl->m_origin);
  return eOk;
}

KaResult KaDbBlockTableRecordImpl::geomExtentsBestFit(const KaDbBlockTableRecord* pRecord, KaGeExtents3d& extents,
                                                      unsigned options, const KaGeMatrix3d& xform)
{
  const KaResult res = walkBestFit(pRecord, extents, options, xform);
  if (res == eOk)
    moveBy(extents, getImpl(pRecord)->m_origin);
  return res;
}

KaResult KaDbBlockTableRecordImpl::walkBestFit(const KaDbBlockTableRecord* pRecord, KaGeExtents3d& extents,
                                               unsigned options, const KaGeMatrix3d& xform)
{
  extents = KaGeExtents3d();
  const bool identity = xform.isIdentity();
  KaDbBTROptLayersCheck layers(options);
  bool any = false;
  for (KaDbObjectIteratorPtr it = extentsWalk(pRecord); !it->done(); it->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (pEntity.isNull() || !layers.check(pEntity.get()))
      continue;
    KaGeExtents3d one;
    KaResult res = eInvalidExtents;
    // A nested reference gets the transform itself and can fit its own content under it, which is
    // tighter than transforming its finished box.
    if (KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(pEntity.get()); !pReference.isNull())
      res = pReference->geomExtentsBestFit(one, xform);
    else
    {
      res = pEntity->getGeomExtents(one);
      // Without a transformed copy of every class, the box of the entity is carried over.
      if (res == eOk && !identity)
        one.transformBy(xform);
    }
    if (res == eOk && one.isValid())
    {
      extents.addExt(one);
      any = true;
    }
  }
  if (!any)
    return eInvalidExtents;
  return eOk;
}

KaResult KaDbBlockTableRecord::getGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  return Impl::getGeomExtents(this, extents, 0);
}

KaResult KaDbBlockTableRecord::geomExtentsBestFit(KaGeExtents3d& extents, const KaGeMatrix3d& xform) const
{
  assertReadEnabled();
  return Impl::geomExtentsBestFit(this, extents, 0, xform);
}

// An anonymous block may be a representation of a named one, and then the definition its tag
// points to gives the answer. Without a tag, or when the handle finds no other block, the block's
// own extended data decides.
bool KaDbBlockTableRecordImpl::isAnnotative() const
{
  KaDbObjectPtr pSelf = m_id.isNull() ? KaDbObjectPtr() : KaDbObjectId(m_id).openObject(KaDb::kForRead, true);
  if (isFlagSet(kAnonymous) && database() && !pSelf.isNull())
  {
    KaResBufPtr pTag = repTag(pSelf.get());
    if (!pTag.isNull())
    {
      const KaDbObjectId id = database()->getKaDbObjectId(pTag->getHandle());
      // A tag that names the block itself is ignored, as following it would call this method on
      // the same block again.
      KaDbBlockTableRecordPtr pDefinition =
          id.isNull() || id == KaDbObjectId(m_id) ? KaDbBlockTableRecordPtr()
                                                 : KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
      if (!pDefinition.isNull())
        return getImpl(pDefinition.get())->isAnnotative();
    }
  }
  return isAnnotativeByXdata();
}

KaDbDatabase* KaDbBlockTableRecord::xrefDatabase(bool) const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_pXrefDatabase;
}

KaDbBlockTableRecord::XrefStatus KaDbBlockTableRecord::xrefStatus() const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  // The order of the tests decides when several flags are set: an unloaded reference reports
  // kXrfUnloaded even if it is also marked resolved, and a resolved one is not reported as missing
  // its file.
  if (!pImpl->isFlagSet(Impl::kXref) && !pImpl->isFlagSet(Impl::kOverlaid))
    return kXrfNotAnXref;
  if (pImpl->getFlags(Impl::kXrefUnloaded))
    return kXrfUnloaded;
  if (pImpl->isFlagSet(Impl::kResolved))
    return kXrfResolved;
  if (pImpl->getFlags(Impl::kXrefFileNotFound))
    return kXrfFileNotFound;
  // Without the kReferenced flag the inserts are looked up. None found means unreferenced; one or
  // more means the reference is in use but not resolved.
  if (!pImpl->isFlagSet(Impl::kReferenced))
  {
    KaDbObjectIdArray ids;
    getBlockReferenceIds(ids);
    return ids.isEmpty() ? kXrfUnreferenced : kXrfUnresolved;
  }
  return kXrfUnresolved;
}

bool KaDbBlockTableRecordImpl::hasBlockReferenceIds(const KaDbBlockTableRecord* pRecord)
{
  KaDbObjectIdArray ids;
  pRecord->getBlockReferenceIds(ids);
  return !ids.isEmpty();
}

bool kadbIsBlockDynamic(const KaDbObject* pObject)
{
  if (!pObject)
    return false;
  const KaDbObjectId xdict = pObject->extensionDictionary();
  KaDbDictionaryPtr pDictionary =
      xdict.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(xdict.openObject(KaDb::kForRead).get());
  // Both marks are needed, the dictionary entry and a true name under one of two application
  // names. anonymizeDynamicBlock looks for the same keys, so they must change together.
  if (pDictionary.isNull() || !pDictionary->has(KaString(L"ACAD_ENHANCEDBLOCK")))
    return false;
  return !pObject->xData(L"AcDbDynamicBlockTrueName").isNull() || !pObject->xData(L"AcDbDynamicBlockTrueName2").isNull();
}

// The reverse of the tag lookup in isAnnotative: it walks the whole block table and picks the
// anonymous blocks whose tag holds this block's handle. Matches are appended, so what the caller's
// array already holds stays.
void kadbGetAnonymousBlockIds(const KaDbObjectId& blockId, KaDbObjectIdArray& ids)
{
  KaDbDatabase* pDb = blockId.isNull() ? nullptr : blockId.database();
  if (!pDb || !blockId.isValid())
    return;
  const KaDbHandle handle = blockId.getHandle();
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
    if (pBlock.isNull() || !pBlock->isAnonymous())
      continue;
    KaResBufPtr pTag = repTag(pBlock.get());
    if (!pTag.isNull() && pTag->getHandle() == handle)
      ids.append(pBlock->objectId());
  }
}

KaResult KaDbBlockTableRecord::postProcessAnnotativeBTR(int& count, bool countOnly, bool)
{
  assertReadEnabled();
  count = 0;
  KaDbObjectIdArray ids;
  // The ids are gathered before anything changes, because exploding and erasing references alters
  // the entity list. Entities that an explode adds are therefore not visited in this call.
  for (KaDbObjectIteratorPtr it = Impl::newEntityListIterator(this); !it->done(); it->step())
    ids.append(it->objectId());
  // The first refusal is the answer; what refused stays as it was, so nothing is lost.
  KaResult result = eOk;
  for (unsigned i = 0; i < ids.length(); ++i)
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(ids[i].openObject(KaDb::kForRead).get());
    if (pEntity.isNull())
      continue;
    KaResult done = eOk;
    if (KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(pEntity.get()); !pReference.isNull())
    {
      KaDbBlockTableRecordPtr pBlock =
          KaDbBlockTableRecord::cast(pReference->blockTableRecord().openObject(KaDb::kForRead).get());
      if (pBlock.isNull() || !Impl::getImpl(pBlock.get())->isAnnotative())
        continue;
      // The count covers what was found, not what was converted. With three annotative entities of
      // which the second refuses, the count is 3, the other two are converted and the result is
      // the second one's error.
      ++count;
      if (countOnly)
        continue;
      // The definition is closed before the explode, so this function's own read access does not
      // stand in the way of work on that block.
      pBlock.release();
      done = pReference->explodeToOwnerSpace();
      // The reference is erased only after its parts are in the owner space. Erasing it after a
      // failed explode would lose its content.
      if (done == eOk)
      {
        pReference->upgradeOpen();
        pReference->erase(true);
      }
    }
    else if (KaDbObjectImpl::getImpl(pEntity.get())->isAnnotative())
    {
      ++count;
      if (countOnly)
        continue;
      KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pEntity.get());
      pEntity->upgradeOpen();
      done = pX ? pX->setAnnotative(pEntity.get(), false) : eNotApplicable;
    }
    if (done != eOk && result == eOk)
      result = done;
  }
  return result;
}

void KaDbBlockTableRecord::addAnnoScalestoBlkRefs(bool scale)
{
  assertReadEnabled();
  KaDbDatabase* pDb = database();
  if (!pDb)
    return;
  KaDbObjectIdArray ids;
  getBlockReferenceIds(ids);
  // This comes before the scale is looked up, so a block without references returns quietly even
  // in a drawing that has no current scale.
  if (ids.isEmpty())
    return;
  const KaDbObjectContextPtr pScale =
      kadbAnnotationScaleAccess() ? KaDbObjectContext::cast(kadbCannoscale(pDb).get()) : KaDbObjectContextPtr();
  if (pScale.isNull())
    throw KaError(eNotApplicable, KaString(L"the drawing has no current annotation scale"));
  double factor = 1.0;
  if (scale)
  {
    KaSmartPtr<KaDbAnnotationScale> pAnnotation = KaDbAnnotationScale::cast(pScale.get());
    // A scale without a usable ratio leaves the references at their size.
    if (pAnnotation.isNull() || pAnnotation->getScale(factor) != eOk || !(factor > 0.0))
      factor = 1.0;
  }
  for (unsigned i = 0; i < ids.length(); ++i)
  {
    KaDbObjectPtr pObject = ids[i].isNull() ? KaDbObjectPtr() : ids[i].openObject(KaDb::kForWrite);
    KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(pObject.get());
    if (pRef.isNull())
      continue;
    KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pRef.get());
    if (!pContexts)
    {
      // The entity module attaches the extension when it loads.
      try
      {
        // A failed load is not reported here. The second lookup decides, and its error names what
        // is lacking.
        KaDbEntitiesModule::load();
      }
      catch (const KaError&)
      {
      }
      pContexts = KaDbObjectContextPE::of(pRef.get());
    }
    if (!pContexts)
      throw KaError(eNotImplementedYet, KaString(L"the context extension of block references (entity module)"));
    // The reference needs its context data manager before a context can be added, so these two
    // calls must keep their order.
    KaDbEntityImpl::getImpl(pRef.get())->ensureContextDataManager(pRef.get());
    pContexts->addContext(pRef.get(), pScale.get());
    pRef->setScaleFactors(KaGeScale3d(factor, factor, factor));
  }
}
