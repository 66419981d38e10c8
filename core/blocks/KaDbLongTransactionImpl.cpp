/*
 * Carries out what an in-place edit does to the drawing around it: it hides and restores the
 * edited reference and the source objects, erases leftover clones, and makes check-in and
 * check-out undoable. The methods share the work set's flags, which select the objects to touch,
 * and the active id map, which leads from a source to its clone. An edit of a referenced drawing
 * changes two drawings with separate undo histories, so a record names the other drawing and
 * replaying it steps that drawing's undo or redo too. Each replay also writes the opposite record,
 * which lets undo and redo alternate.
 */
#include "KaDbLongTransactionImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLongTransaction.h"
#include "KaDbSortentsTable.h"
#include "KaDbUndoFiler.h"
#include "KaDbUndoRecording.h"

#include <algorithm>

namespace
{
// The values must stay contiguous, because replayUndo accepts a range. Replaying 0 writes a record
// 1 and replaying 1 writes a 0; 2 and 3 pair up in the same way.
enum LongTransactionUndoOpcode : KaInt16
{
  kUndoCheckIn = 0,
  kRedoCheckIn = 1,
  kUndoCheckOut = 2,
  kRedoCheckOut = 3
};

// Separate bits, so one integer holds both answers for a pair: cloned with a translated owner is
// 0xC000000.
constexpr KaInt32 kPairCloned = 0x8000000;
constexpr KaInt32 kPairOwnerXlated = 0x4000000;

// The id map as undo keeps it: context, duplicate-record rule, inserting block's name, then handle pairs
// with their flags up to a null handle.
void saveIdMap(const KaDbIdMapping* pMap, KaDbDwgFiler* pFiler)
{
  // restoreIdMap reads these values back in the same order; a change here needs the same change
  // there.
  pFiler->wrInt32(static_cast<KaInt32>(pMap->deepCloneContext()));
  pFiler->wrInt32(static_cast<KaInt32>(pMap->duplicateRecordCloning()));
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pMap->insertingXrefBlockId().openObject().get());
  pFiler->wrString(pBlock.isNull() ? KaString() : pBlock->getName());
  for (KaDbIdMappingIterPtr pIter = pMap->newIterator(); !pIter->done(); pIter->next())
  {
    KaDbIdPair pair;
    pIter->getMap(pair);
    // Handles are written instead of ids and are resolved again on reading, keys in the origin
    // drawing and values in the destination.
    pFiler->wrDbHandle(pair.key().isNull() ? KaDbHandle() : pair.key().getNonForwardedHandle());
    pFiler->wrDbHandle(pair.value().isNull() ? KaDbHandle() : pair.value().getNonForwardedHandle());
    pFiler->wrInt32((pair.isCloned() ? kPairCloned : 0) | (pair.isOwnerXlated() ? kPairOwnerXlated : 0));
  }
  pFiler->wrDbHandle(KaDbHandle());
}

KaDbIdMappingPtr restoreIdMap(KaDbDwgFiler* pFiler, KaDbDatabase* pDest, KaDbDatabase* pOrig)
{
  // Without a referenced drawing the origin block lies in the destination's own drawing, so keys
  // and values are both looked up there.
  if (!pOrig)
    pOrig = pDest;
  KaSmartPtr<KaDbIdMappingImpl> pMap = KaDbIdMappingImpl::cast(KaDbIdMapping::createObject().get());
  pMap->setDestDb(pDest);
  pMap->setDeepCloneContext(static_cast<KaDb::DeepCloneType>(pFiler->rdInt32()));
  pMap->setDuplicateRecordCloning(static_cast<KaDb::DuplicateRecordCloning>(pFiler->rdInt32()));
  pMap->setOrigDb(pOrig);
  const KaString blockName = pFiler->rdString();
  // An empty name means that no inserting block opened when the map was saved; the id is then left
  // unset.
  if (!blockName.isEmpty())
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDest->getBlockTableId().safeOpenObject().get());
    pMap->setInsertingXrefBlockId(pTable->getAt(blockName));
  }
  for (KaDbHandle key = pFiler->rdDbHandle(); !key.isNull(); key = pFiler->rdDbHandle())
  {
    const KaDbHandle value = pFiler->rdDbHandle();
    const KaInt32 flags = pFiler->rdInt32();
    // Only two flags are recorded, so the one between them is passed as false. A null value handle
    // stands for a source that had no clone.
    pMap->assign(KaDbIdPair(pOrig->getKaDbObjectId(key, false), value.isNull() ? KaDbObjectId() : pDest->getKaDbObjectId(value, false),
                            (flags & kPairCloned) != 0, false, (flags & kPairOwnerXlated) != 0));
  }
  return KaDbIdMappingPtr(pMap.get());
}

KaString xrefName(KaDbLongTransaction* pTransaction)
{
  // The record keeps a name, not a pointer; it is empty when origin and transaction share a
  // drawing, and replay then finds no second drawing to step.
  const KaDbObjectId origin = KaDbLongTransactionImpl::getImpl(pTransaction)->m_originBlock;
  return kadbGetXrefDatabaseName(pTransaction->database(), origin.database());
}

KaDbUndoFiler* beginRecord(KaDbLongTransaction* pTransaction, bool force)
{
  if (force)
    KaDbUndoRecording(pTransaction->database()).forceOutput(true);
  // The first argument turns off the automatic undo of the whole object, since the caller writes a
  // partial record of its own. The filer may be null, so callers test it before writing.
  pTransaction->assertWriteEnabled(false, true);
  return static_cast<KaDbUndoFiler*>(pTransaction->undoFiler());
}

void writeHead(KaDbUndoFiler* pFiler, KaInt16 opcode, const KaString& name)
{
  // The class has to come first: undo hands it to applyPartialUndo, which uses it to choose who
  // reads the rest.
  pFiler->wrClass(KaDbLongTransaction::desc());
  pFiler->wrInt16(opcode);
  pFiler->wrString(name);
}

void undoOnce(KaDbDatabase* pDb)
{
  if (pDb && pDb->hasUndo())
    pDb->undo();
}

// The ids whose work-set entry has the bits of mask equal to bits.
bool entryHas(const KaDbLongTransactionImpl::WorkSet& workSet, const KaDbObjectId& id, KaUInt8 mask, KaUInt8 bits)
{
  // With mask 0x21 and bits 0x01 an entry 0x09 passes and 0x21 does not. An id without an entry
  // gives false.
  auto it = workSet.find(id);
  return it != workSet.end() && (it->second & mask) == bits;
}
} // namespace

KaString kadbGetXrefDatabaseName(KaDbDatabase* pHost, KaDbDatabase* pOther)
{
  if (pHost == pOther || !pOther)
    return KaString();
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pOther->xrefBlockId().openObject().get());
  return pBlock.isNull() ? KaString() : pBlock->getName();
}

KaDbDatabase* kadbGetXrefDatabase(KaDbDatabase* pHost, const KaString& name)
{
  if (name.isEmpty() || !pHost)
    return nullptr;
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().openObject().get());
  if (pTable.isNull())
    return nullptr;
  const KaDbObjectId id = pTable->getAt(name);
  if (!id.isValid())
    return nullptr;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject().get());
  return pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
}

void KaDbLongTransactionImpl::writeCheckoutUndo(KaDbLongTransaction* pTransaction)
{
  // No id map goes into this record: undoing a check-out drops the map, and replayUndo saves it at
  // that moment in the redo record.
  if (KaDbUndoFiler* pFiler = beginRecord(pTransaction, true))
    writeHead(pFiler, kUndoCheckOut, xrefName(pTransaction));
}

void KaDbLongTransactionImpl::writeCheckInUndo(KaDbLongTransaction* pTransaction)
{
  // The map has to be in this record because undoing the check-in reopens the edit, which needs
  // its map again.
  if (KaDbUndoFiler* pFiler = beginRecord(pTransaction, true))
  {
    writeHead(pFiler, kUndoCheckIn, xrefName(pTransaction));
    const KaDbIdMappingPtr& pMap = getImpl(pTransaction)->m_pActiveIdMap;
    if (pMap.isNull())
    {
      // No map held: an empty one keeps the record readable.
      KaDbIdMappingPtr pEmpty = KaDbIdMapping::createObject();
      saveIdMap(pEmpty.get(), pFiler);
    }
    else
      saveIdMap(pMap.get(), pFiler);
  }
}

void KaDbLongTransactionImpl::replayUndo(KaDbLongTransaction* pTransaction, KaDbDwgFiler* pFiler)
{
  KaDbLongTransactionImpl* pImpl = getImpl(pTransaction);
  const KaInt16 opcode = pFiler->rdInt16();
  // An unknown opcode leaves before anything else is read or changed, since the layout of the rest
  // depends on it.
  if (opcode < kUndoCheckIn || opcode > kRedoCheckOut)
    return;
  const KaString name = pFiler->rdString();
  KaDbDatabase* pDb = pTransaction->database();
  // Null for an edit within one drawing; the cases below then leave out the step in the second
  // drawing.
  KaDbDatabase* pXref = kadbGetXrefDatabase(pDb, name);
  switch (opcode)
  {
  case kUndoCheckIn:
    // The referenced drawing is stepped back first, so the map's handles are resolved against the
    // drawing as it is after the undo.
    undoOnce(pXref);
    pImpl->m_pActiveIdMap = restoreIdMap(pFiler, pDb, pXref);
    if (KaDbUndoFiler* pUndo = beginRecord(pTransaction, false))
      writeHead(pUndo, kRedoCheckIn, name);
    break;
  case kRedoCheckIn:
    // The record must be written before the release, while the map it saves is still held.
    writeCheckInUndo(pTransaction);
    pImpl->m_pActiveIdMap.release();
    if (pXref)
      pXref->redo();
    break;
  case kUndoCheckOut:
    // Saves the map before it is dropped below; kRedoCheckOut reads it back from this record.
    if (KaDbUndoFiler* pUndo = beginRecord(pTransaction, false))
    {
      writeHead(pUndo, kRedoCheckOut, name);
      KaDbIdMappingPtr pMap = pImpl->m_pActiveIdMap.isNull() ? KaDbIdMapping::createObject() : pImpl->m_pActiveIdMap;
      saveIdMap(pMap.get(), pUndo);
    }
    pImpl->m_pActiveIdMap.release();
    undoOnce(pXref);
    break;
  case kRedoCheckOut:
    // As in kUndoCheckIn, the other drawing moves first and the map is resolved afterwards.
    if (pXref)
      pXref->redo();
    pImpl->m_pActiveIdMap = restoreIdMap(pFiler, pDb, pXref);
    writeCheckoutUndo(pTransaction);
    break;
  default:
    break;
  }
}

void KaDbLongTransactionImpl::hideBlockReference(KaDbLongTransaction* pTransaction, const KaDbObjectId& blockReference)
{
  pTransaction->assertWriteEnabled();
  KaDbLongTransactionImpl* pImpl = getImpl(pTransaction);
  // Stored even when invalid: restoreBlockReference then sees that there is nothing to put back.
  pImpl->m_blockReference = blockReference;
  if (!blockReference.isValid())
  {
    pImpl->m_savedLayer = KaDbObjectId();
    return;
  }
  KaDbEntityPtr pRef = KaDbEntity::cast(blockReference.safeOpenObject(KaDb::kForWrite).get());
  if (pRef.isNull())
    throw KaError(eNotThatKindOfClass);
  // Must be read before setLayer below, as it is the only note of the layer to which
  // restoreBlockReference returns the reference.
  pImpl->m_savedLayer = pRef->layerId();
  KaDbLayerTablePtr pLayers =
      KaDbLayerTable::cast(pTransaction->database()->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  const KaString base = pRef->layer();
  KaString name;
  // Tries numbers until a name is free: a reference on layer Walls gets Walls-RefEdit0, or
  // Walls-RefEdit1 when the first is taken.
  for (int n = 0;; ++n)
  {
    name = KaString().format(L"%ls-RefEdit%d", base.c_str(), n);
    if (!pLayers->has(name))
      break;
  }
  pLayer->setName(name);
  pLayer->setIsLocked(true);
  const KaDbObjectId layerId = pLayers->add(pLayer.get());
  pRef->setLayer(layerId, true, false);
  if (pImpl->m_pActiveIdMap.isNull())
    return;
  for (KaDbIdMappingIterPtr pIter = pImpl->m_pActiveIdMap->newIterator(); !pIter->done(); pIter->next())
  {
    KaDbIdPair pair;
    pIter->getMap(pair);
    // The clone is the value of a pair and the source its key. The test is made on the clone's
    // entry, so sources of secondary entries stay visible.
    if (!entryHas(pImpl->m_workSet, pair.value(), kPrimary, kPrimary))
      continue;
    KaDbEntityPtr pSource = KaDbEntity::cast(pair.key().safeOpenObject(KaDb::kForWrite).get());
    if (!pSource.isNull())
      pSource->setVisibility(KaDb::kInvisible, true);
  }
}

void KaDbLongTransactionImpl::restoreBlockReference(KaDbLongTransaction* pTransaction)
{
  KaDbLongTransactionImpl* pImpl = getImpl(pTransaction);
  if (!pImpl->m_blockReference.isValid())
    return;
  KaDbEntityPtr pRef = KaDbEntity::cast(pImpl->m_blockReference.safeOpenObject(KaDb::kForWrite).get());
  if (pRef.isNull())
    return;
  // Back on its layer first: the layer check of the move reads the layer it leaves.
  const KaDbObjectId layer = pRef->layerId();
  pRef->setLayer(pImpl->m_savedLayer, true, false);
  // The temporary layer is erased only after the reference has left it, so the reference is not
  // left on an erased layer.
  if (!layer.isNull() && !layer.isErased())
    layer.safeOpenObject(KaDb::kForWrite)->erase();
}

void KaDbLongTransactionImpl::restoreClonedObjectsVisibility(KaDbLongTransaction* pTransaction)
{
  KaDbLongTransactionImpl* pImpl = getImpl(pTransaction);
  if (pImpl->m_pActiveIdMap.isNull())
    return;
  for (KaDbIdMappingIterPtr pIter = pImpl->m_pActiveIdMap->newIterator(); !pIter->done(); pIter->next())
  {
    KaDbIdPair pair;
    pIter->getMap(pair);
    // Sources that were invisible before the edit carry kWasInvisible and are passed over;
    // otherwise ending the edit would show objects that had been hidden.
    if (!entryHas(pImpl->m_workSet, pair.value(), kPrimary | kWasInvisible, kPrimary))
      continue;
    KaDbEntityPtr pSource = KaDbEntity::cast(pair.key().openObject(KaDb::kForWrite, true).get());
    if (!pSource.isNull())
      pSource->setVisibility(KaDb::kVisible, true);
  }
}

void KaDbLongTransactionImpl::updateCurrentLayer(KaDbLongTransaction* pTransaction)
{
  KaDbLongTransactionImpl* pImpl = getImpl(pTransaction);
  // Type 1 is an edit of a referenced drawing. Other types, a missing or erased saved layer, or no
  // map leave the current layer alone.
  if (pImpl->m_type != 1 || pImpl->m_savedCurrentLayer.isNull() || pImpl->m_savedCurrentLayer.isErased() ||
      pImpl->m_pActiveIdMap.isNull())
    return;
  KaDbDatabase* pDb = pImpl->m_destinationBlock.database();
  // The current layer is looked up as the key of a pair; the saved one is set only if the map
  // holds it as cloned.
  KaDbIdPair pair(pDb->getCLAYER(), KaDbObjectId(), false);
  if (pImpl->m_pActiveIdMap->compute(pair) && pair.isCloned())
    pDb->setCLAYER(pImpl->m_savedCurrentLayer);
}

void KaDbLongTransactionImpl::purgeClonedObjects(KaDbLongTransaction* pTransaction, bool aborting)
{
  KaDbLongTransactionImpl* pImpl = getImpl(pTransaction);
  for (const auto& [id, flags] : pImpl->m_workSet)
  {
    // Objects of the origin block itself stay: they were edited in place, not copied.
    if (id.isNull() || (flags & kInPlace))
      continue;
    // Aborting erases the clones made at check-out, removed or not, and of the added objects only
    // new ones still in the edit: 0x01, 0x03 and 0x49 go, 0x09 and 0x4B stay. Otherwise whatever
    // is not flagged removed goes, so 0x09 is erased and 0x03 stays.
    if (aborting)
    {
      if ((flags & kAdded) && ((flags & kRemoved) || !(flags & kWasNew)))
        continue;
    }
    else if (flags & kRemoved)
      continue;
    // Opens erased objects as well, because safeOpenObject would otherwise throw on one the user
    // had already deleted; the test below avoids erasing it twice.
    KaDbObjectPtr pObject = id.safeOpenObject(KaDb::kForWrite, true);
    if (!pObject->isErased())
      pObject->erase();
  }
}

std::vector<KaDbObjectId> KaDbLongTransactionImpl::getSortedClones(const KaDbLongTransaction* pTransaction)
{
  const KaDbLongTransactionImpl* pImpl = getImpl(pTransaction);
  std::vector<KaDbObjectId> ids;
  // Either bit is enough, so plain secondary entries are left out, and so are in-place objects,
  // which were not copied.
  for (const auto& [id, flags] : pImpl->m_workSet)
    if ((flags & (kPrimary | kAdded)) && !(flags & kInPlace))
      ids.push_back(id);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pImpl->m_destinationBlock.safeOpenObject().get());
  KaSmartPtr<KaDbSortentsTable> pSortents = pBlock->getSortentsTable(KaDb::kForRead, false);
  if (pSortents.isNull())
    return {};
  // Reorders ids in place, from the id order of the work set to draw order.
  pSortents->getRelativeDrawOrder(ids);
  std::vector<KaDbObjectId> sorted;
  for (const KaDbObjectId& id : ids)
  {
    // Swaps an object for its copy while keeping its place: draw order B, A with copies B2 and A2
    // gives B2, A2. An id the map does not know stands for itself, and erased results are dropped.
    KaDbObjectId copy = id;
    if (!pImpl->m_pActiveIdMap.isNull())
    {
      KaDbIdPair pair(id, KaDbObjectId(), false);
      if (pImpl->m_pActiveIdMap->compute(pair))
        copy = pair.value();
    }
    if (!copy.isErased())
      sorted.push_back(copy);
  }
  return sorted;
}
