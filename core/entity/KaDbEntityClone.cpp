// What an entity adds to copying, cloning, identity exchange and explode.
#include "KaDbHostAppServices.h"
#include "KaDbEntity.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntitiesModule.h"
#include "KaDbEntityImpl.h"
#include "KaDbIdMapping.h"
#include "KaDbObjectImpl.h"
#include "KaObjectContainer.h"
#include "KaResBuf.h"

namespace
{
// Reaches the list through the implementation object's entContainer(). An object with no
// container, or one of another kind, gives null, and callers take null to mean that it owns no
// entity list.
KaObjectContainer* containerOf(const KaDbObject* pObject)
{
  return dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pObject)->entContainer());
}

// The module that explodes what the core cannot; null when it is not there.
KaDbEntitiesModule* entitiesModule()
{
  // A failed load becomes null, which explodeGeometry turns into eNotImplementedYet. BreakToBlock
  // loads the module itself and lets the error through.
  try
  {
    return KaDbEntitiesModule::load();
  }
  catch (const KaError&)
  {
    return nullptr;
  }
}

// A content walk of an entity list of the linked form finishes before the list changes hands.
void finishContent(KaDbObject* pObject)
{
  if (KaObjectContainer* pList = pObject ? containerOf(pObject) : nullptr)
    pList->verifyContent(nullptr);
}

// Pieces of an exploded annotative entity are not annotative.
void clearAnnotativeFlag(KaDbEntity* pPiece)
{
  KaResBufPtr pChain = pPiece->xData(L"AcadAnnotative");
  if (pChain.isNull())
    return;
  KaResBufPtr pItem = pChain;
  // Counting the chain's head as item 0, the loop stops on item 3. That item must be a 1070
  // integer followed by another 1070, and the follower, item 4, is the one set to 0. A shorter
  // chain, or one with other types there, stays as it is.
  for (int i = 1; i < 4 && !pItem.isNull(); ++i)
    pItem = pItem->next();
  if (pItem.isNull() || pItem->restype() != 1070 || pItem->next().isNull() || pItem->next()->restype() != 1070)
    return;
  pItem->next()->setInt16(0);
  pPiece->setXData(pChain.get());
}

// The common end of both explode-to-block calls. Ids are appended to pIds in the order of the
// pieces, after whatever it already holds. The array is emptied at the end, since the block has
// the pieces by then.
KaResult appendPieces(KaDbBlockTableRecord* pBlock, KaDbEntityPtrArray& pieces, const KaResBuf* pXData,
                      KaDbObjectIdArray* pIds)
{
  if (!pBlock)
    throw KaError(eNullObjectPointer);
  for (unsigned i = 0; i < pieces.length(); ++i)
  {
    KaDbEntity* pPiece = pieces[i].get();
    if (pXData)
    {
      // The source's data goes on first, because it is what brings the annotative flag that the
      // next call clears.
      pPiece->setXData(pXData);
      clearAnnotativeFlag(pPiece);
    }
    if (KaDbBlockReference* pReference = KaDbBlockReference::cast(pPiece))
      KaDbBlockReferenceImpl::applyNestedXDictAfterExplode(pReference, true);
    const KaDbObjectId id = pBlock->appendKaDbEntity(pPiece);
    if (pIds)
      pIds->append(id);
  }
  pieces.setLogicalLength(0);
  return eOk;
}
} // namespace

// A failed explode is returned before the block is touched. The pieces receive this entity's
// extended data, which explodeGeometryToBlock does not pass on.
KaResult KaDbEntity::explodeToBlock(KaDbBlockTableRecord* pBlock, KaDbObjectIdArray* pIds)
{
  KaDbEntityPtrArray pieces;
  const KaResult result = explode(pieces);
  if (result != eOk)
    return result;
  KaResBufPtr pXData = xData(nullptr);
  return appendPieces(pBlock, pieces, pXData.get(), pIds);
}

KaResult KaDbEntity::explodeGeometry(KaDbEntityPtrArray& pieces) const
{
  assertReadEnabled();
  KaDbEntitiesModule* pModule = entitiesModule();
  return pModule ? pModule->explodeGeometry(this, pieces) : eNotImplementedYet;
}

// Same path as explodeToBlock, but through the module's geometry explode, and with null extended
// data, so neither copying nor flag clearing takes place.
KaResult KaDbEntity::explodeGeometryToBlock(KaDbBlockTableRecord* pBlock, KaDbObjectIdArray* pIds)
{
  KaDbEntityPtrArray pieces;
  const KaResult result = explodeGeometry(pieces);
  if (result != eOk)
    return result;
  return appendPieces(pBlock, pieces, nullptr, pIds);
}

void KaDbEntity::copyFrom(const KaRxObject* pSource)
{
  KaDbObject::copyFrom(pSource);
  // The source's extension dictionary stays the source's: one owner for each object.
  if (const KaDbEntity* pEntity = KaDbEntity::cast(pSource); pEntity && pEntity != this)
  {
    KaDbObjectImpl* pMine = KaDbObjectImpl::getImpl(this);
    // Cleared only when the base copy left both entities on the same dictionary stub; a dictionary
    // of this entity's own is kept.
    if (pMine->xDictionaryStub() && pMine->xDictionaryStub() == KaDbObjectImpl::getImpl(pEntity)->xDictionaryStub())
      pMine->setXDictionaryStub(nullptr);
  }
  KaObjectContainer* pList = containerOf(this);
  if (!pList)
    return;
  // The object copy brought the source's subentity ids: this copy gets subentities of its own.
  const KaDbEntity* pEntity = KaDbEntity::cast(pSource);
  KaObjectContainer* pSourceList = pEntity ? containerOf(pEntity) : nullptr;
  if (pSourceList)
    pList->copyContentFrom(*pSourceList);
}

// The base makes the clone. The modified-graphics flag is then set or cleared to match this
// entity, and a result that is not an entity is returned as it came.
KaSmartPtr<KaDbObject> KaDbEntity::subDeepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  KaDbObjectPtr pClone = KaDbObject::subDeepClone(mapping, pOwner, isPrimary);
  if (KaDbEntity* pEntity = KaDbEntity::cast(pClone.get()))
    KaDbObjectImpl::getImpl(pEntity)->setFlag(kObjModifiedGraphics, isModifiedGraphics());
  return pClone;
}

KaSmartPtr<KaDbObject> KaDbEntity::subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const
{
  KaDbObjectPtr pClone = KaDbObject::subWblockClone(mapping, pOwner, isPrimary);
  if (KaDbEntity* pEntity = KaDbEntity::cast(pClone.get()))
    KaDbObjectImpl::getImpl(pEntity)->setFlag(kObjModifiedGraphics, isModifiedGraphics());
  return pClone;
}

// Three routes: an owner without an entity list goes to the base with the pair and mapping, a
// block record takes the entity through its own append, and any other owner through its list. The
// last two do not use the pair or the mapping.
void KaDbEntity::appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping)
{
  KaObjectContainer* pList = pOwner ? containerOf(pOwner) : nullptr;
  if (!pList)
  {
    KaDbObject::appendToOwner(pair, pOwner, mapping);
    return;
  }
  pOwner->assertWriteEnabled(true, true);
  if (KaDbBlockTableRecord* pBlock = KaDbBlockTableRecord::cast(pOwner))
    pBlock->appendKaDbEntity(this);
  else
    pList->append(this);
}

void KaDbEntity::subHandOverTo(KaDbObject* pNewObject)
{
  KaDbEntity* pNew = KaDbEntity::cast(pNewObject);
  if (!pNew)
    throw KaError(eNotThatKindOfClass);
  // The type check above comes first, so a wrong target throws while this entity still has its
  // stub. From here the stub, with its links, belongs to the new entity.
  KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(this);
  KaDbEntityImpl::getImpl(pNew)->attachEntityStub(pImpl->detachEntityStub());
  finishContent(this);
  // A replaced entity is highlighted no longer: its graphics node moves on with the id.
  if (gsNode())
    highlight(false);
}

void KaDbEntity::subSwapIdWith(const KaDbObjectId& otherId, bool, bool)
{
  assertWriteEnabled(true, true);
  KaDbObjectPtr pOtherObject = otherId.safeOpenObject(KaDb::kForWrite, true);
  KaDbEntity* pOther = KaDbEntity::cast(pOtherObject.get());
  if (!pOther)
    throw KaError(eNotThatKindOfClass);
  KaDbEntityImpl* pMine = KaDbEntityImpl::getImpl(this);
  KaDbEntityImpl* pTheirs = KaDbEntityImpl::getImpl(pOther);
  // The links follow the ids (marked adjacent ones too: they are taken from the id's handle).
  KaEntityStub::Owner pMyStub = pMine->detachEntityStub();
  // Both stubs are held before either is attached, so neither entity is given a stub while it
  // still has its own.
  KaEntityStub::Owner pTheirStub = pTheirs->detachEntityStub();
  pMine->attachEntityStub(std::move(pTheirStub));
  pTheirs->attachEntityStub(std::move(pMyStub));
  finishContent(this);
  finishContent(pOther);
}

// Replaces an entity by what it breaks into. Several pieces go into a new block with a reference
// to it, a single piece stands for itself, and no pieces means the entity is erased if it is open
// for write. A returned object is a replacement the caller still has to place; null means nothing
// is left to place. With handOver the replacement takes over the entity's id here.
KaDbObjectPtr KaDbEntityImpl::BreakToBlock(KaDbEntity* pEntity, KaDb::DwgVersion version, bool handOver)
{
  if (!pEntity)
    throw KaError(eNullObjectPointer);
  KaDbDatabase* pDb = pEntity->database();
  KaDbEntitiesModule* pModule = KaDbEntitiesModule::load();
  KaDbEntityPtrArray pieces;
  if (version <= KaDb::kDHL_R12)
  {
    if (!pDb)
      throw KaError(eNoDatabase);
    KaDbHostAppServices* pHost = pDb->appServices();
    const double deviation = pHost ? pHost->getR12SaveDeviation() : 0.0;
    KaArray<double> deviations;
    // breakGeometry gets the same deviation five times: the host's R12 value, or 0.0 when the
    // drawing has no host.
    for (int i = 0; i < 5; ++i)
      deviations.append(deviation);
    if (const KaResult result = pModule->breakGeometry(pEntity, deviations, pieces); result != eOk)
      throw KaError(result, KaString(L"the entity cannot be broken into pieces"));
  }
  else if (const KaResult result = pModule->explodeGeometry(pEntity, pieces); result != eOk)
    throw KaError(result, KaString(L"the entity cannot be broken into pieces"));
  if (pieces.length() > 1)
  {
    if (!pDb)
      throw KaError(eNoDatabase);
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"*X"));
    // The record joins the table before it gets its pieces, so they are appended to a block that
    // already has an id.
    const KaDbObjectId blockId = pTable->add(pBlock.get());
    for (unsigned i = 0; i < pieces.length(); ++i)
      pBlock->appendKaDbEntity(pieces[i].get());
    // Let go before the reference is bound to the block, so this function no longer holds the
    // record open for write.
    pBlock.release();
    KaDbBlockReferencePtr pReference = KaDbBlockReference::createObject();
    pReference->setPropertiesFrom(pEntity, true);
    pReference->setBlockTableRecord(blockId);
    if (!handOver)
      return pReference;
    // Not read again: holding it keeps the owner open for write while the handover runs.
    KaDbObjectPtr pOwner = pEntity->ownerId().safeOpenObject(KaDb::kForWrite);
    pEntity->handOverTo(pReference.get(), false, false);
    return KaDbObjectPtr();
  }
  if (pieces.length() == 1)
  {
    KaDbEntityPtr pPiece = pieces[0];
    // A piece that already has an id cannot simply be given the entity's, so the two swap ids
    // below. This happens even when handOver is false, and null is returned.
    const bool pieceResident = !pPiece->objectId().isNull();
    if (!handOver && !pieceResident)
      return pPiece;
    if (!pDb)
      throw KaError(eNoDatabase);
    if (pieceResident)
    {
      pEntity->swapIdWith(pPiece->objectId(), false, false);
      return KaDbObjectPtr();
    }
    pEntity->handOverTo(pPiece.get(), true, true);
    // The piece now has the id: what it owns (a polyline's vertices) joins the drawing with it.
    if (KaObjectContainer* pList = containerOf(pPiece.get()); pList && !pList->isDBROContent() && pList->slotCount() != 0)
      pList->makeDBROList();
    const KaDbObjectId xdict = pPiece->extensionDictionary();
    if (!xdict.isNull() && xdict.isValid())
    {
      // The piece is a plain entity: the annotative state and its data stay behind.
      if (KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pPiece.get()))
        pX->setAnnotative(pPiece.get(), false);
      KaDbDictionaryPtr pDict = KaDbDictionary::cast(xdict.openObject(KaDb::kForWrite).get());
      if (!pDict.isNull() && pDict->has(KaString(L"AcDbContextDataManager")))
        pDict->remove(KaString(L"AcDbContextDataManager"));
    }
    return KaDbObjectPtr();
  }
  // Reached only with no pieces, whatever handOver says. An entity not open for write is left in
  // place.
  if (pEntity->isWriteEnabled())
    pEntity->erase(true);
  return KaDbObjectPtr();
}
