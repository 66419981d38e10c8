// The members of KaDbClone that bind an external reference: they work on symbol tables, blocks, draw
// orders and layer states, which lie above the clone folder.
#include "KaDbClone.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbCarryDrawOrder.h"
#include "KaDbIdMapping.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbIdPair.h"
#include "KaDbObjectIterator.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbXrefLayerStates.h"
#include "KaDbXrefSymbols.h"
#include "KaError.h"

#include <vector>

namespace
{
using RecordImpl = KaDbSymbolTableRecordImpl;
using TableOf = KaDbObjectId (KaDbDatabase::*)() const;

// A record of the table's drawing that a host lists: for blockId when given, else for any block of
// another drawing. The block is compared as a stub: it may be going away with its host.
KaSmartPtr<KaDbSymbolTableRecord> listedRecord(const KaDbObjectId& id, const KaDbObjectId& tableId,
                                               const KaDbObjectId& blockId)
{
  // An id from a drawing other than the table's is turned away before it is opened, so callers get
  // null and leave that record alone.
  if (id.originalDatabase() != tableId.originalDatabase())
    return {};
  KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
  if (pRecord.isNull())
    return {};
  // The xref block id is only compared or asked for its database here; the block itself is never
  // opened. In the any-host case the null test has to come first, because the stub is dereferenced
  // right after it. With a blockId given, a record whose xref block is null does not match.
  const KaDbObjectId xrefBlock = RecordImpl::xRefBlockId(pRecord.get());
  const bool listed = blockId.isNull()
                          ? !xrefBlock.isNull() && static_cast<KaDbStub*>(xrefBlock)->database() != tableId.originalDatabase()
                          : static_cast<KaDbStub*>(xrefBlock) == static_cast<KaDbStub*>(blockId);
  return listed ? pRecord : KaSmartPtr<KaDbSymbolTableRecord>();
}

// A key that is found but has a null value counts as unmapped, so wblockRecords still copies that
// record.
bool isMapped(const KaDbIdMapping& mapping, const KaDbObjectId& key)
{
  KaDbIdPair pair(key, KaDbObjectId(), false);
  return mapping.compute(pair) && !pair.value().isNull();
}

// Ids that do not open are passed over without an error. Each source stays open only while its own
// clone is made.
void cloneEachUnder(KaDbIdMapping& mapping, const KaDbObjectIdArray& ids, const KaDbObjectId& owner)
{
  for (const KaDbObjectId& id : ids)
    if (KaDbObjectPtr pObject = id.openObject(KaDb::kForRead); !pObject.isNull())
      KaDbClone::wblockCloneObject(pObject.get(), mapping, owner, nullptr, true);
}

// Depth-first walk in which the set is both the result and the visited mark. Only a newly inserted
// id is descended into, so shared blocks are walked once and circular inserts come to an end. If
// the start block inserts B twice and B inserts C, found holds B once, and the recursion then adds
// C. The start block is added only if some insert refers to it.
void collectReferenced(const KaDbBlockTableRecord* pBlock, std::set<KaDbObjectId>& blocks)
{
  std::vector<KaDbObjectId> found;
  for (KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock); !it->done(); it->step())
  {
    KaSmartPtr<KaDbBlockReference> pInsert = KaDbBlockReference::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (pInsert.isNull())
      continue;
    const KaDbObjectId id = pInsert->blockTableRecord();
    if (!id.isNull() && blocks.insert(id).second)
      found.push_back(id);
  }
  // Recursion waits until the entity loop is over, so the iterator and the inserts it opened are
  // released before nested blocks are opened.
  for (const KaDbObjectId& id : found)
  {
    KaDbBlockTableRecordPtr pNested = KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
    if (!pNested.isNull())
      collectReferenced(pNested.get(), blocks);
  }
}
} // namespace

// Makes a host-listed record an ordinary record of its own table again. Once its xref block id is
// null, listedRecord no longer matches it, so a later pass leaves it as it is.
void KaDbClone::restoreOriginalSymbol(KaDbSymbolTableRecord* pRecord, const KaDbObjectId& tableId)
{
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  // The restore passes hand over records opened for read, and the changes below need write access.
  if (!pRecord->isWriteEnabled())
    pRecord->upgradeOpen();
  pRecord->setOwnerId(tableId);
  RecordImpl::setXrefBlockIdOf(pRecord, KaDbObjectId());
  RecordImpl::getImpl(pRecord)->mangleName(KaDb::kDcSymTableMerge, KaDb::kDrcUnmangleName, KaString(), 0, KaString());
}

void KaDbClone::restoreOriginalXrefBlocks(const KaDbObjectId& blockTableId, const KaDbObjectId& blockId)
{
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(blockTableId))
  {
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = listedRecord(id, blockTableId, blockId);
    KaDbBlockTableRecord* pBlock = KaDbBlockTableRecord::cast(pRecord.get());
    // Blocks that are themselves external references keep their state, and layouts are left alone
    // too. pRecord must outlive pBlock, which is a raw pointer into the same open object.
    if (pBlock && !KaDbBlockTableRecordImpl::getImpl(pBlock)->isXrefBlock() && !pBlock->isLayout())
      restoreOriginalSymbol(pBlock, blockTableId);
  }
}

void KaDbClone::restoreOriginalXrefStyles(const KaDbObjectId& tableId, const KaDbObjectId& blockId)
{
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(tableId))
    if (KaSmartPtr<KaDbSymbolTableRecord> pRecord = listedRecord(id, tableId, blockId); !pRecord.isNull())
      restoreOriginalSymbol(pRecord.get(), tableId);
}

// The table is walked to the end before the first clone is made. The scratch array is shared
// between calls, so it is emptied on entry and nothing from the previous table is cloned again.
void KaDbClone::wblockBlocks(KaDbIdMapping& mapping, const KaDbObjectId& fromTable, const KaDbObjectId& toTable,
                             KaDbObjectIdArray& scratch)
{
  scratch.setLogicalLength(0);
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(fromTable))
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
    // An attached reference goes along with the ordinary blocks; an overlay does not.
    if (pBlock.isNull() || pBlock->isLayout() || (pBlock->isFromExternalReference() && pBlock->isFromOverlayReference()))
      continue;
    scratch.append(id);
  }
  cloneEachUnder(mapping, scratch, toTable);
}

void KaDbClone::wblockRecords(KaDbIdMapping& mapping, const KaDbObjectId& fromTable, const KaDbObjectId& toTable,
                              KaDbObjectIdArray& scratch)
{
  scratch.setLogicalLength(0);
  // A record the mapping gives a counterpart (the host's record standing for it, a standard record) is
  // not copied again.
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(fromTable))
  {
    if (isMapped(mapping, id))
      continue;
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    // Dependent records are left out, as they belong to a reference nested in the source drawing.
    if (!pRecord.isNull() && !pRecord->isDependent())
      scratch.append(id);
  }
  cloneEachUnder(mapping, scratch, toTable);
}

void KaDbClone::mergeTables(KaDbIdMapping& mapping)
{
  KaDbDatabase* pFrom = mapping.origDb();
  KaDbDatabase* pTo = mapping.destDb();
  if (!pFrom || !pTo)
    throw KaError(eNoDatabase);
  // Restoring comes before any cloning, because the passes below read these same tables and must
  // meet the records with their own owner and name.
  restoreOriginalXrefStyles(pFrom->getTextStyleTableId());
  restoreOriginalXrefBlocks(pFrom->getBlockTableId());
  restoreOriginalXrefStyles(pFrom->getDimStyleTableId());
  restoreOriginalXrefStyles(pFrom->getLinetypeTableId());
  KaDbObjectIdArray scratch;
  // Registered applications keep their names: extended data is found by them.
  {
    KaDbIdMappingImpl& impl = implOf(mapping);
    const KaDbObjectId xrefBlock = mapping.insertingXrefBlockId();
    const KaDb::DuplicateRecordCloning drc = mapping.duplicateRecordCloning();
    // These two settings hold for this one table only. The old values are put back on the normal
    // path and on a throw, so the caller's mapping never keeps the temporary ones.
    impl.setInsertingXrefBlockId(KaDbObjectId());
    impl.setDuplicateRecordCloning(KaDb::kDrcIgnore);
    try
    {
      wblockCloneTableRecords(pFrom->getRegAppTableId(), pTo->getRegAppTableId(), mapping);
    }
    catch (...)
    {
      impl.setInsertingXrefBlockId(xrefBlock);
      impl.setDuplicateRecordCloning(drc);
      throw;
    }
    impl.setInsertingXrefBlockId(xrefBlock);
    impl.setDuplicateRecordCloning(drc);
  }
  // Blocks go before the other records: whatever gains a counterpart in the mapping during this
  // pass is then skipped by the isMapped test in wblockRecords.
  wblockBlocks(mapping, pFrom->getBlockTableId(), pTo->getBlockTableId(), scratch);
  // One getter is applied to both drawings, which keeps source and destination tables paired.
  for (TableOf table : {&KaDbDatabase::getLayerTableId, &KaDbDatabase::getLinetypeTableId,
                        &KaDbDatabase::getTextStyleTableId, &KaDbDatabase::getDimStyleTableId})
    wblockRecords(mapping, (pFrom->*table)(), (pTo->*table)(), scratch);
  wblockCloneDictionaryItems(mapping, &KaDbDatabase::getMLStyleDictionaryId);
  wblockCloneDictionaryItems(mapping, &KaDbDatabase::getTableStyleDictionaryId);
}

void KaDbClone::wblockLayerStates(KaDbIdMapping* pMapping)
{
  if (!pMapping)
    throw KaError(eNullObjectPointer);
  KaString blockName;
  // If the inserting block does not open as a block table record, the name stays empty and the
  // layer states are still bound.
  if (KaDbBlockTableRecordPtr pBlock =
          KaDbBlockTableRecord::cast(pMapping->insertingXrefBlockId().openObject(KaDb::kForRead).get());
      !pBlock.isNull())
    blockName = pBlock->getName();
  // The last argument is true for an insert-style bind and false for every other clone context.
  KaDbXrefLayerStates::bindLayerStates(*pMapping, blockName, pMapping->deepCloneContext() == KaDb::kDcXrefInsert);
}

// Results are added to the caller's set, which is not cleared; blocks already in it are not
// descended into.
void KaDbClone::recursiveCollectReferencedTableRecords(const KaDbBlockTableRecord* pBlock, std::set<KaDbObjectId>& blocks)
{
  if (!pBlock)
    throw KaError(eNullObjectPointer);
  collectReferenced(pBlock, blocks);
}

// Run this after the blocks are cloned, since it relies on the pairs the mapping holds by then.
// Only blocks reachable through inserts from the source's model space are considered.
void KaDbClone::bindSortentsTable(KaDbIdMapping& mapping)
{
  KaDbDatabase* pFrom = mapping.origDb();
  if (!pFrom)
    throw KaError(eNoDatabase);
  std::set<KaDbObjectId> blocks;
  {
    // The inner scope closes model space before any draw order is carried over.
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pFrom->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
    if (pModel.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"model space"));
    recursiveCollectReferencedTableRecords(pModel.get(), blocks);
  }
  for (const KaDbObjectId& id : blocks)
  {
    KaDbIdPair pair(id, KaDbObjectId(), false);
    // Being mapped is not enough: a block paired with an existing record, not a clone, keeps that
    // record's draw order. Model space can enter the set through an insert that refers to it,
    // hence the explicit test.
    if (id != pFrom->getModelSpaceId() && mapping.compute(pair) && pair.isCloned() && !pair.value().isNull() &&
        pair.value().database() == mapping.destDb())
      kadbCarryDrawOrder(mapping, id, pair.value());
  }
}
