// Explode of block references: into an array through the entity module, into a block by cloning.
#include "KaDbBlockReferenceExplode.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbClone.h"
#include "KaDbDeepCloneEvent.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntitiesModule.h"
#include "KaDbIdMapping.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbMInsertBlock.h"
#include "KaDbSequenceEnd.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbXlateFilerImpl.h"
#include "KaDbObjectNames.h"
#include "KaStaticRxObject.h"
#include "KaRxObjectImpl.h"

#include <cmath>
#include <map>

namespace
{
// Breaks a block reference into entities of a target block. explodeToBlock clones the source
// block's entities inside a transaction, translates their IDs and then places them, either by
// plain appending under an identity matrix or through kadbTransformThenAppendEntities. That
// function tries to move each clone, then to move its exploded pieces, and last gathers what
// resists in an anonymous "*E" block shown by a nested insert. The insert copies its placement
// from t_pExploding, so this thread-local must be set while clones are placed. The last two
// functions carry extension dictionary entries to a new reference in two stages, first noting IDs
// and later cloning.
constexpr KaResult eCannotExplodeEntity = static_cast<KaResult>(153);

// The object coordinate system of a normal (arbitrary-axis rule) as columns.
KaGeMatrix3d planeOf(const KaGeVector3d& normal)
{
  // A zero normal counts as world Z, so the axes below have a direction to start from.
  const KaGeVector3d z = normal.isZeroLength() ? KaGeVector3d(0.0, 0.0, 1.0) : normal.normal();
  const double limit = 1.0 / 64.0;
  // Near world Z the cross product with Z would almost vanish, so world Y is used there. Normal
  // (0,0,1) gives X (1,0,0) and Y (0,1,0); normal (0,0,-1) gives X (-1,0,0) and Y (0,1,0), a half
  // turn about Y.
  const KaGeVector3d x = (std::fabs(z.x) < limit && std::fabs(z.y) < limit ? KaGeVector3d(0.0, 1.0, 0.0).crossProduct(z)
                                                                           : KaGeVector3d(0.0, 0.0, 1.0).crossProduct(z))
                             .normal();
  const KaGeVector3d y = z.crossProduct(x).normal();
  KaGeMatrix3d m;
  for (int r = 0; r < 3; ++r)
  {
    m.entry[r][0] = x[r];
    m.entry[r][1] = y[r];
    m.entry[r][2] = z[r];
  }
  return m;
}

// Uniform scale and right angles within the global tolerance.
bool keepsShapes(const KaGeMatrix3d& m)
{
  // The columns of the matrix are the images of the unit axes, so their lengths are the scales and
  // their dot products show the angles. The sign of the determinant is not looked at: a mirror
  // passes, and the caller must test det() itself.
  KaGeVector3d axes[3];
  for (int c = 0; c < 3; ++c)
    axes[c] = KaGeVector3d(m.entry[0][c], m.entry[1][c], m.entry[2][c]);
  const double scale = axes[0].length();
  // The tolerance grows with scales above 1, and dot products get it times the scale because they
  // grow with its square. At scale 1000 lengths may differ by 1e-7 and dot products may reach
  // 1e-4.
  const double tol = 1e-10 * (scale > 1.0 ? scale : 1.0);
  return scale > 0.0 && std::fabs(axes[1].length() - scale) <= tol && std::fabs(axes[2].length() - scale) <= tol &&
         std::fabs(axes[0].dotProduct(axes[1])) <= tol * scale && std::fabs(axes[0].dotProduct(axes[2])) <= tol * scale &&
         std::fabs(axes[1].dotProduct(axes[2])) <= tol * scale;
}

bool isPlainInsert(const KaDbEntity* pEntity)
{
  // The class is compared exactly, so an insert of a class derived from these two does not count.
  return pEntity->isA() == KaDbBlockReference::desc() || pEntity->isA() == KaDbMInsertBlock::desc();
}

KaDbObjectId recordNamed(const KaDbObjectId& tableId, const KaString& name)
{
  // A null ID stands for an unopened table or an empty name; the caller then falls back to its
  // default.
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
  return pTable.isNull() || name.isEmpty() ? KaDbObjectId() : pTable->getAt(name);
}

// An insert placing the "*E" block with the matrix: the "*E" block keeps the source block's origin, so
// the outer reference's placement is the matrix.
KaDbBlockReferencePtr newNestedReference(const KaDbBlockReference* pSource, KaDbBlockTableRecord* pTarget)
{
  KaDbBlockReferencePtr pNested = KaDbBlockReference::createObject();
  KaDbDatabase* pDest = pTarget ? pTarget->database() : nullptr;
  if (!pDest || pDest == pSource->database())
    pNested->setPropertiesFrom(pSource, false);
  else
  {
    // Another drawing: its records of the same names, else its defaults; the values as they are.
    pNested->setDatabaseDefaults(pDest);
    // The layer is looked up by name because an ID belongs to one drawing. A name the target lacks
    // ends on layer zero, while a missing linetype leaves the database default in place.
    const KaDbObjectId layer = recordNamed(pDest->getLayerTableId(), pSource->layer());
    pNested->setLayer(layer.isNull() ? pDest->getLayerZeroId() : layer, false);
    if (const KaDbObjectId linetype = recordNamed(pDest->getLinetypeTableId(), pSource->linetype()); !linetype.isNull())
      pNested->setLinetype(linetype, false);
    pNested->setColor(pSource->color(), false);
    pNested->setLinetypeScale(pSource->linetypeScale(), false);
    pNested->setLineWeight(pSource->lineWeight(), false);
    pNested->setTransparency(pSource->transparency(), false);
    pNested->setVisibility(pSource->visibility(), false);
  }
  // The normal first: a new normal keeps the point in its plane, the world position comes after.
  pNested->setNormal(pSource->normal());
  pNested->setPosition(pSource->position());
  pNested->setScaleFactors(pSource->scaleFactors());
  pNested->setRotation(pSource->rotation());
  return pNested;
}

// The reference whose explode runs, for the "*E" block's placement; set by explodeToBlock.
thread_local const KaDbBlockReference* t_pExploding = nullptr;

// Restores the earlier reference rather than null, so an explode started within another one on the
// same thread hands the outer one its reference back.
struct ExplodingGuard
{
  explicit ExplodingGuard(const KaDbBlockReference* pReference) : m_previous(t_pExploding) { t_pExploding = pReference; }
  ~ExplodingGuard() { t_pExploding = m_previous; }
  const KaDbBlockReference* m_previous;
};
} // namespace

// The product works from right to left: base point to zero, scale, rotation about Z, position,
// then the plane of the normal. With origin (1,0,0), scale 2, rotation 90 degrees, position
// (10,0,0) and normal Z, point (3,0,0) goes to (2,0,0), (4,0,0), (0,4,0) and (10,4,0). Without a
// readable block the origin stays at its default.
KaGeMatrix3d kadbExplodeTransform(const KaDbBlockReference* pReference)
{
  const KaDbBlockReferenceImpl* p = KaDbBlockReferenceImpl::getImpl(pReference);
  KaGePoint3d origin;
  if (!p->m_blockId.isNull())
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(p->m_blockId.openObject(KaDb::kForRead, true).get());
    if (!pBlock.isNull())
      origin = pBlock->origin();
  }
  KaGeMatrix3d scale;
  scale.entry[0][0] = p->scale().sx;
  scale.entry[1][1] = p->scale().sy;
  scale.entry[2][2] = p->scale().sz;
  // The position is kept in the plane of the normal, as files give it.
  return planeOf(p->planeNormal()) * KaGeMatrix3d::translation(p->m_position.asVector()) *
         KaGeMatrix3d::rotation(p->m_rotation, KaGeVector3d(0.0, 0.0, 1.0)) * scale *
         KaGeMatrix3d::translation(-origin.asVector());
}

// On success pOut is either pEntity itself, moved in place, or a separate transformed copy, and
// callers compare the pointers to tell which. If the transform in place fails, pOut stays null.
KaResult kadbTransformViaCopy(KaDbEntity* pEntity, const KaGeMatrix3d& xform, KaDbEntityPtr& pOut)
{
  pOut.release();
  // Nothing to move: classes without a transform of their own stay whole.
  if (xform.isEqualTo(KaGeMatrix3d::kIdentity, KaGeTol(0.0, 0.0)))
  {
    pOut = pEntity;
    return eOk;
  }
  // In-place transforming is kept for matrices that preserve shape. A mirror is let through for
  // plain inserts alone; other entities go to getTransformedCopy, as they do for uneven scales.
  if (keepsShapes(xform) && (xform.det() > 0.0 || isPlainInsert(pEntity)))
  {
    // An entity in a database may be open for reading only, and transformBy changes it.
    if (!pEntity->isWriteEnabled() && !pEntity->objectId().isNull())
      pEntity->upgradeOpen();
    const KaResult result = pEntity->transformBy(xform);
    if (result == eOk)
      pOut = pEntity;
    return result;
  }
  return pEntity->getTransformedCopy(xform, pOut);
}

// All or nothing: pieces holds every piece moved, or is empty when the explode or a single move
// fails. The entity itself is left unmoved, so it can still go whole into a block.
bool kadbTransformViaExplode(const KaDbEntity* pEntity, const KaGeMatrix3d& xform, KaDbEntityPtrArray& pieces)
{
  pieces.setLogicalLength(0);
  if (pEntity->explode(pieces) != eOk || pieces.isEmpty())
  {
    pieces.setLogicalLength(0);
    return false;
  }
  for (unsigned i = 0; i < pieces.length(); ++i)
  {
    KaDbEntityPtr pMoved;
    if (kadbTransformViaCopy(pieces[i].get(), xform, pMoved) != eOk || pMoved.isNull())
    {
      pieces.setLogicalLength(0);
      return false;
    }
    pieces[i] = pMoved;
  }
  return true;
}

// Returns whether at least one entity or piece went into pTarget directly; the nested insert alone
// does not count. While a reference explodes, false means the "*E" block took everything and no
// insert of it was appended. The listed objects are used up: they are moved, erased, replaced by
// pieces or rehoused.
bool kadbTransformThenAppendEntities(const KaDbObjectIdArray& ids, KaDbBlockTableRecord* pTarget,
                                     const KaGeMatrix3d& xform, KaDbObjectIdArray* pOutIds, KaDbIdMapping* pMapping,
                                     const KaGeVector3d* pNormal)
{
  if (!pTarget)
    throw KaError(eNullObjectPointer);
  KaDbDatabase* pDb = pTarget->database();
  if (!pDb)
    throw KaError(eNoDatabase);
  // Both are made on first need and shared by the entities that cannot be moved. The "*E" block
  // holds them unmoved, and the nested insert supplies the matrix.
  KaDbBlockTableRecordPtr pEBlock;
  KaDbBlockReferencePtr pNested;
  bool appended = false;
  // Maps an erased clone to the transformed copy that replaced it, for mending the ID mapping at
  // the end.
  std::map<KaDbObjectId, KaDbObjectId> moved;
  auto appendNested = [&]() {
    // Called from several places, yet there is one nested insert for the whole run.
    if (!pNested.isNull())
      return;
    if (t_pExploding)
      pNested = newNestedReference(t_pExploding, pTarget);
    else
    {
      // No reference explodes (an insert): the "*E" block, at the origin, is placed by the matrix itself.
      pNested = KaDbBlockReference::createObject();
      pNested->setDatabaseDefaults(pDb);
      if (const KaResult result = pNested->setBlockTransform(xform); result != eOk)
        throw KaError(result);
    }
    const KaDbObjectId id = pTarget->appendKaDbEntity(pNested.get());
    if (pOutIds)
      pOutIds->append(id);
  };
  auto appendOne = [&](KaDbEntity* pEntity) {
    const KaDbObjectId id = pTarget->appendKaDbEntity(pEntity);
    if (pOutIds)
      pOutIds->append(id);
    return id;
  };
  for (unsigned i = 0; i < ids.length(); ++i)
  {
    KaDbObjectPtr pObject = ids[i].safeOpenObject(KaDb::kForWrite);
    KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
    // Another class may still join a block by its own rules (an entity kept as its file's data): it
    // cannot be moved, so it goes whole to the "*E" block.
    const bool whole = pEntity.isNull() && pMapping;
    if (pEntity.isNull() && !whole)
      throw KaError(eNotThatKindOfClass, kaDbGetObjectName(pObject.get()));
    // The object is detached from its present owner before it joins pTarget or the "*E" block.
    pObject->setOwnerId(KaDbObjectId());
    KaDbEntityPtr pCopy;
    if (!whole)
      kadbTransformViaCopy(pEntity.get(), xform, pCopy);
    if (!pCopy.isNull())
    {
      if (!appended)
      {
        // An "*E" block made earlier had its insert held back until something could be moved. If
        // the first entity needs the block and the second moves, the insert is appended here, just
        // ahead of the second.
        appended = true;
        if (!pEBlock.isNull())
          appendNested();
      }
      const KaDbObjectId copyId = appendOne(pCopy.get());
      if (pCopy.get() != pEntity.get())
      {
        // The clone gave way to its transformed copy: it leaves no orphan behind.
        if (pMapping)
          moved[ids[i]] = copyId;
        pEntity->erase(true);
      }
      continue;
    }
    KaDbEntityPtrArray pieces;
    // An object that is no entity skips both the move and the explode and goes straight to the
    // block.
    bool needsBlock = whole;
    KaDbBlockReference* pReference = whole ? nullptr : KaDbBlockReference::cast(pEntity.get());
    // A nested insert tilted against pNormal is not even exploded. With pNormal (0,0,1), a normal
    // of (1,0,0) gives a cross product of length 1 and goes to the block, while (0,0,-1) gives 0
    // and is exploded.
    if (!whole && (!pMapping || pMapping->deepCloneContext() == KaDb::kDcExplode) && pReference)
      needsBlock = (pNormal && pNormal->crossProduct(pReference->normal()).length() > KaGeContext::gTol.equalVector()) ||
                   !kadbTransformViaExplode(pEntity.get(), xform, pieces);
    else if (!whole)
      needsBlock = !kadbTransformViaExplode(pEntity.get(), xform, pieces);
    if (needsBlock)
    {
      if (pEBlock.isNull())
      {
        pEBlock = KaDbBlockTableRecord::createObject();
        pEBlock->setName(L"*E");
        // The contents stay in the source block's coordinates, so the base point must match too,
        // or the copied placement would shift them. Without an exploding reference the default
        // origin goes with setBlockTransform.
        if (t_pExploding)
          pEBlock->setOrigin(KaDbBlockReferenceImpl::getImpl(t_pExploding)->m_blockId.isNull()
                                 ? KaGePoint3d()
                                 : KaDbBlockTableRecord::cast(KaDbBlockReferenceImpl::getImpl(t_pExploding)
                                                                  ->m_blockId.openObject(KaDb::kForRead)
                                                                  .get())
                                       ->origin());
        KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
        pTable->add(pEBlock.get());
        // With a reference exploding, the insert waits for a first direct append. Otherwise a
        // reference whose contents all resist would merely be swapped for another reference.
        if (appended || !t_pExploding)
          appendNested();
      }
      if (!whole)
      {
        pEBlock->appendKaDbEntity(pEntity.get());
        continue;
      }
      try
      {
        KaDbIdPair pair(KaDbObjectId(), ids[i], true);
        // The object chooses its own way of joining, so the owner is checked afterwards: one that
        // did not end in the "*E" block stops the whole run.
        pObject->appendToOwner(pair, pEBlock.get(), *pMapping);
      }
      catch (const KaError&)
      {
        throw KaError(eNotThatKindOfClass, kaDbGetObjectName(pObject.get()));
      }
      if (pObject->ownerId() != pEBlock->objectId())
        throw KaError(eNotThatKindOfClass, kaDbGetObjectName(pObject.get()));
      continue;
    }
    if (!appended)
    {
      appended = true;
      if (!pEBlock.isNull())
        appendNested();
    }
    KaResBufPtr pXData = pEntity->xData(nullptr);
    // Starts at 1 because the first piece takes over from the entity through handOverTo below; the
    // others are given the extended data here.
    for (unsigned k = 1; k < pieces.length(); ++k)
      if (!pXData.isNull())
        pieces[k]->setXData(pXData.get());
    pEntity->handOverTo(pieces[0].get(), true, true);
    for (unsigned k = 0; k < pieces.length(); ++k)
      appendOne(pieces[k].get());
  }
  // The insert may be appended before or after entities reach the block, and it is tied to the
  // block once, when the loop is done.
  if ((appended || !t_pExploding) && !pEBlock.isNull() && !pNested.isNull())
    pNested->setBlockTableRecord(pEBlock->objectId());
  // Pairs that still lead to an erased clone are pointed at its transformed copy, so the mapping
  // names live entities. Clones moved in place keep their pairs.
  if (pMapping && !moved.empty())
  {
    for (auto it = pMapping->newIterator(); !it->done(); it->next())
    {
      KaDbIdPair pair;
      it->getMap(pair);
      auto found = moved.find(pair.value());
      if (found == moved.end())
        continue;
      pair.setValue(found->second);
      pMapping->assign(pair);
    }
  }
  return appended;
}

// A missing block throws, while a block marked as not explodable or a module that fails to load
// comes back as a result code. The splitting itself is done by the module.
KaResult KaDbBlockReference::subExplode(KaDbEntityPtrArray& pieces) const
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockTableRecord().safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the block of ") + warningName());
  if (!pBlock->explodable())
    return eCannotExplodeEntity;
  KaDbEntitiesModule* pModule = nullptr;
  try
  {
    pModule = KaDbEntitiesModule::load();
  }
  catch (const KaError&)
  {
    return eNotImplementedYet;
  }
  return pModule->explodeBlockReference(this, pieces);
}

// Takes a reference that is in a database and has equal scales, sign included: (2,2,2) passes,
// (1,1,-1) differs by 2 and gives eNotApplicable. The reference itself is not erased here.
KaResult KaDbBlockReference::explodeToOwnerSpace()
{
  assertReadEnabled();
  if (objectId().isNull())
    return eNotInDatabase;
  const KaGeScale3d scale = scaleFactors();
  const double tol = KaGeContext::gTol.equalPoint();
  if (std::fabs(scale.sx - scale.sy) > tol || std::fabs(scale.sx - scale.sz) > tol)
    return eNotApplicable;
  KaDbBlockTableRecordPtr pOwner = KaDbBlockTableRecord::cast(ownerId().openObject(KaDb::kForWrite).get());
  if (pOwner.isNull())
    return eInvalidOwnerObject;
  return explodeToBlock(pOwner.get(), nullptr);
}

// Failures are reported in two ways. A null target, a missing block or a missing database throws
// before the transaction starts; a KaError raised inside it is turned into a result code after the
// abort. The new IDs are added to pIds when it is given.
KaResult KaDbBlockReference::explodeToBlock(KaDbBlockTableRecord* pTarget, KaDbObjectIdArray* pIds)
{
  assertReadEnabled();
  if (!pTarget)
    throw KaError(eNullObjectPointer);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockTableRecord().safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the block of ") + warningName());
  if (!pBlock->explodable())
    return eCannotExplodeEntity;
  KaDbDatabase* pSourceDb = database();
  if (!pSourceDb)
    throw KaError(eNoDatabase);
  KaDbBlockTableRecordPtr pSourceBlock = pBlock;
  if (pBlock->isFromExternalReference())
  {
    // The entities of an external reference live in the model space of its drawing.
    KaDbBlockTableRecordImpl::verifyBlock(pBlock.get());
    // From here the source is the external drawing, so a target in the host drawing counts as
    // another drawing below.
    pSourceDb = pBlock->xrefDatabase();
    if (!pSourceDb)
      return eCannotExplodeEntity;
    pSourceBlock = KaDbBlockTableRecord::cast(pSourceDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
    if (pSourceBlock.isNull())
      return eCannotExplodeEntity;
  }
  KaDbDatabase* pDestDb = pTarget->database();
  if (!pDestDb)
    throw KaError(eInvalidInput, KaString(L"the target block is in no database"));
  const bool otherDrawing = pDestDb != pSourceDb;

  // The walk over the source block ends before the first clone is made. An empty block succeeds
  // without a transaction.
  KaDbObjectIdArray sources;
  for (KaDbObjectIteratorPtr pIter = pSourceBlock->newIterator(); !pIter->done(); pIter->step())
    sources.append(pIter->objectId());
  if (sources.isEmpty())
    return eOk;

  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pSourceDb);
  pMapping->setDestDb(pDestDb);
  pMapping->setDeepCloneContext(KaDb::kDcExplode);
  pMapping->setDuplicateRecordCloning(KaDb::kDrcIgnore);

  const KaGeMatrix3d xform = kadbExplodeTransform(this);
  // Zero tolerance: even a tiny offset takes the transforming path, so no displacement is dropped.
  const bool identity = xform.isEqualTo(KaGeMatrix3d::kIdentity, KaGeTol(0.0, 0.0));
  // Must outlive kadbTransformThenAppendEntities, which reads the reference for the placement and
  // base point of the "*E" block.
  const ExplodingGuard guard(this);
  pDestDb->startTransaction();
  try
  {
    KaDbDeepCloneEvent notices(pDestDb, pMapping.get());
    // Another drawing keeps its own tables: the clones name its layer "0", model space and so on, and
    // the records they need come along (a name it has already maps onto its record).
    if (otherDrawing)
      KaDbClone::wblockCloneTables(*pMapping);
    KaDbObjectIdArray clones;
    for (unsigned i = 0; i < sources.length(); ++i)
    {
      // Cloning comes first for all sources and translation after, so that references between the
      // entities find their clones. The order of the notices follows it: beginXlation after
      // cloning, finalize after the transaction ends.
      KaDbObjectPtr pSource = sources[i].safeOpenObject(KaDb::kForRead);
      KaDbObjectPtr pClone =
          otherDrawing ? pSource->wblockClone(*pMapping, pTarget, true) : pSource->deepClone(*pMapping, pTarget, true);
      KaDbIdPair pair(sources[i], KaDbObjectId(), false);
      // Sources that yield no clone, or whose pair is not marked as cloned, are passed over and
      // never placed.
      if (pClone.isNull() || !pMapping->compute(pair) || !pair.isCloned())
        continue;
      // The clones join the target below, not through their owner.
      pair.setIsOwnerXlated(otherDrawing || !identity);
      pMapping->assign(pair);
      clones.append(pair.value());
    }
    notices.beginXlation();
    KaArray<KaDbObjectPtr> refused;
    if (otherDrawing)
      KaDbClone::xlateOwners(*pMapping, &refused);
    // The block maps to the target, so references to the block's own entities follow the clones.
    KaDbIdPair blockPair(pSourceBlock->objectId(), pTarget->objectId(), true, true, true);
    if (identity)
      pMapping->assign(blockPair);
    KaStaticRxObject<KaDbXlateFilerImpl> translator(pMapping.get());
    translator.setTranslateOnlyInFluxObjects(true);
    translator.translateIds(pMapping.get());
    KaDbClone::removeRefused(refused, *pMapping);
    if (identity)
    {
      // The block's pair served the translation just done, so it leaves the mapping before the
      // clones are appended.
      pMapping->del(pSourceBlock->objectId());
      for (unsigned i = 0; i < clones.length(); ++i)
      {
        KaDbEntityPtr pClone = KaDbEntity::cast(clones[i].safeOpenObject(KaDb::kForWrite).get());
        pClone->setOwnerId(KaDbObjectId());
        const KaDbObjectId id = pTarget->appendKaDbEntity(pClone.get());
        if (pIds)
          pIds->append(id);
      }
    }
    else
    {
      const KaGeVector3d referenceNormal = normal();
      // False with clones present means that none could be moved or split, so the transaction is
      // undone and the target stays as it was. An empty list of clones is no failure and goes on
      // to eOk.
      if (!kadbTransformThenAppendEntities(clones, pTarget, xform, pIds, pMapping.get(), &referenceNormal) &&
          !clones.isEmpty())
      {
        pDestDb->abortTransaction();
        return eCannotExplodeEntity;
      }
      KaDbClone::setActionTransform(pDestDb, xform);
    }
    pDestDb->endTransaction();
    notices.finalize();
  }
  catch (const KaError& error)
  {
    pDestDb->abortTransaction();
    return error.code();
  }
  catch (...)
  {
    // Exceptions of other kinds also undo the changes, but travel on to the caller.
    pDestDb->abortTransaction();
    throw;
  }
  return eOk;
}

void KaDbBlockReferenceImpl::makeDBROList()
{
  // Read before the base call, so the sequence end is added just when the content was not resident
  // beforehand.
  const bool wasResident = isDBROContent();
  KaObjectContainer::makeDBROList();
  if (!wasResident)
    addSeqEndIfNotPresent();
}

// Notes names and source IDs without cloning anything, so the source entries must still open when
// applyNestedXDictAfterExplode runs. A name already noted keeps its first ID.
void KaDbBlockReferenceImpl::putNestedXDictAfterExplode(KaDbBlockReference* pNew, const KaDbBlockReference* pSource)
{
  const KaDbObjectId xdict = pSource->extensionDictionary();
  if (xdict.isNull())
    return;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(xdict.openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return;
  std::map<KaString, KaDbObjectId>& entries = getImpl(pNew)->makeNestedXDict();
  for (KaDbDictionaryIteratorPtr pIter = pDict->newIterator(KaRx::kDictSorted); !pIter->done(); pIter->next())
    entries.emplace(pIter->name(), pIter->objectId());
}

// Does nothing unless the new reference knows its database but is not yet in it, and has noted
// entries. The notes are dropped once read, so a second call finds none. Without keepFields the
// "ACAD_FIELD" entry is left behind.
void KaDbBlockReferenceImpl::applyNestedXDictAfterExplode(KaDbBlockReference* pNew, bool keepFields)
{
  KaDbBlockReferenceImpl* p = getImpl(pNew);
  KaDbDatabase* pDb = pNew->database();
  if (!pDb || !pNew->objectId().isNull() || !p->nestedXDict() || p->nestedXDict()->empty())
    return;
  // The IDs are copied out first because dropNestedXDict discards the map they come from.
  std::vector<KaDbObjectId> ids;
  for (const auto& [name, id] : *p->nestedXDict())
    if (keepFields || name != KaString(L"ACAD_FIELD"))
      ids.push_back(id);
  p->dropNestedXDict();
  if (ids.empty())
    return;
  // The reference joins the database before its extension dictionary is created, since the
  // dictionary is then opened through its ID.
  pDb->addKaDbObject(pNew);
  pNew->createExtensionDictionary();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pNew->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pDb);
  pMapping->setDestDb(pDb);
  pMapping->setDeepCloneContext(KaDb::kDcObjects);
  for (const KaDbObjectId& id : ids)
  {
    KaDbObjectPtr pSource = id.openObject(KaDb::kForRead);
    // An entry that no longer opens is passed over and the others are still cloned.
    if (pSource.isNull())
      continue;
    KaDbObjectPtr pClone = pSource->deepClone(*pMapping, pXDict.get(), true);
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (pClone.isNull() || !pMapping->compute(pair))
      continue;
    pClone->appendToOwner(pair, pXDict.get(), *pMapping);
  }
  // Runs after the loop, when all the clones exist, so entries that refer to one another are led
  // to the new clones.
  KaStaticRxObject<KaDbXlateFilerImpl> translator(pMapping.get());
  translator.translateIds(pMapping.get());
}
