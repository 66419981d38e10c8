/*
 * Takes a reference drawing's symbols out of its host, puts them back, and writes and replays the
 * undo records of those steps. The writers pass their payload to writeRecord, which installs
 * replayUndo; that function picks a reader by opcode, and the reader must take the fields in
 * exactly the order they were written. Before changing state, a reader writes the counter-record
 * of what stands now, so undo and redo can alternate. Mapping state lives in two places, the
 * mapping reached through KaDbXrefIdMapping and the forwarding flag on the stubs of its keys, and
 * both have to change together.
 */
#include "KaDbXrefSymbols.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbClone.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbUndoFiler.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbXrefMapping.h"
#include "KaRxObjectImpl.h"

#include <vector>

namespace
{
using RecordImpl = KaDbSymbolTableRecordImpl;
using TableOf = KaDbObjectId (KaDbDatabase::*)() const;

// Separate bits of the one integer saved with each pair, so they combine freely: a cloned pair
// whose key forwards is saved as 0x8000100.
constexpr KaInt32 kPairCloned = 0x8000000;
constexpr KaInt32 kPairOwnerXlated = 0x4000000;
constexpr KaInt32 kPairForwarded = 0x100;

// Declared ahead because writeRecord installs it, while its own definition calls readers that
// write counter-records through writeRecord.
void replayUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode);

// Puts the class and opcode in front of the payload. The body runs only when the database has an
// undo filer, so it must do nothing but write: any other effect placed in it would be lost when
// undo is off.
template <class Body>
void writeRecord(KaDbDatabase* pDb, KaInt16 opcode, const Body& body)
{
  KaDbXrefIdMapping::setUndoReplay(&replayUndo);
  pDb->assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = pDb->undoFiler())
  {
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(opcode);
    body(pFiler);
  }
}

// Off clears only the flag and leaves the stored target in place. On with a null value keeps
// whatever target the stub already has.
void setForwarding(const KaDbObjectId& key, const KaDbObjectId& value, bool on)
{
  KaDbStub* pStub = static_cast<KaDbStub*>(key);
  if (!pStub)
    return;
  if (on && !value.isNull())
    pStub->setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(value)));
  // The flag never goes on without a target: with on true, a null value and no stored data, the
  // stub ends up not redirected.
  pStub->setFlags(kStubRedirected, on && pStub->hasData(kStubAuxRedirection));
}

// Clears the flag on the mapping's keys but not their targets. The mapping itself is unchanged, so
// callers that also want it gone must drop it separately.
void stopForwarding(const KaDbIdMapping& mapping)
{
  for (KaDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    if (it->getMap(pair))
      if (KaDbStub* pStub = static_cast<KaDbStub*>(pair.key()))
        pStub->setFlags(kStubRedirected, false);
  }
}

// Needed after names or owners change behind a table's back, since its sorted order was built from
// the old names. Null tables and ones that do not open are passed over.
void resort(KaDbDatabase* pDb, std::initializer_list<TableOf> tables)
{
  for (TableOf table : tables)
    if (KaDbSymbolTablePtr pTable =
            (pDb->*table)().isNull() ? KaDbSymbolTablePtr()
                                     : KaDbSymbolTable::cast((pDb->*table)().openObject(KaDb::kForRead).get());
        !pTable.isNull())
      KaDbSymbolTableImpl::needSorting(pTable.get());
}

// The drawing's records the host's tables list again (their own undo put them back) wear the dependent
// name, owner and block once more: an operation between took them back into the drawing without undo.
void relistInHost(KaDbDatabase* pHost, KaDbDatabase* pXref, KaDbBlockTableRecord* pBlock)
{
  // Read once up front, since this name becomes the reference's part of the mangled names below.
  const KaString blockName = pBlock->getName();
  for (TableOf table : {&KaDbDatabase::getTextStyleTableId, &KaDbDatabase::getBlockTableId,
                        &KaDbDatabase::getDimStyleTableId, &KaDbDatabase::getLinetypeTableId})
  {
    const KaDbObjectId hostTable = (pHost->*table)();
    bool renamed = false;
    for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(hostTable))
    {
      if (id.originalDatabase() != pXref)
        continue;
      KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForWrite).get());
      // A record already owned by the host table has its dependent name; going on would mangle
      // that name a second time.
      if (pRecord.isNull() || pRecord->ownerId() == hostTable)
        continue;
      RecordImpl::setXrefBlockIdOf(pRecord.get(), pBlock->objectId());
      RecordImpl::getImpl(pRecord.get())
          ->mangleName(KaDb::kDcSymTableMerge, KaDb::kDrcXrefMangleName, pRecord->getName(), 0, blockName);
      pRecord->setOwnerId(hostTable);
      renamed = true;
    }
    // Both sides are sorted again, because the renamed record is reachable from the host's table
    // and from the drawing's own.
    if (renamed)
    {
      resort(pHost, {table});
      resort(pXref, {table});
    }
  }
}

// The drawing's mapping as the record has it: what forwards now stops, the saved forwarding is put back.
void replayLoadUnload(KaDbDatabase* pHost, KaDbDwgFiler* pFiler)
{
  using BlockImpl = KaDbBlockTableRecordImpl;
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pFiler->rdSoftPointerId().safeOpenObject(KaDb::kForWrite, true).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the block of an external reference's undo record"));
  // The counter-record has to be written before the first assignment below, while the block still
  // shows the state that a later replay must bring back.
  KaDbXrefSymbols::writeXrefLoadUnloadUndo(pBlock.get());
  BlockImpl* pImpl = BlockImpl::getImpl(pBlock.get());
  pImpl->m_flags = pFiler->rdUInt8();
  pImpl->setFlags(0xFFFF, static_cast<KaUInt16>(pFiler->rdInt16()));
  auto* pXref = static_cast<KaDbDatabase*>(pFiler->rdAddress());
  pImpl->m_pXrefDatabase = pXref;
  pImpl->m_xrefHold = pXref;
  // For a block without a drawing the writer stops after the address, so there is nothing further
  // to read.
  if (!pXref)
    return;
  KaDbXrefIdMapping::setXrefBlockId(pXref, pFiler->rdSoftPointerId());
  // The present mapping may hold keys that the saved one lacks. Those would go on forwarding if
  // only the saved pairs were applied, so all its keys are stopped first.
  if (KaDbIdMappingPtr pNow(KaDbXrefIdMapping::of(pXref)); !pNow.isNull())
    stopForwarding(*pNow);
  KaDbIdMappingPtr pMapping;
  if (pFiler->rdBool())
    pMapping = KaDbXrefSymbols::restoreIdMap(pFiler, pHost, pXref);
  // The block id just restored is remembered and set again after the mapping is installed, so the
  // recorded id stands whatever installing a mapping does to it.
  const KaDbObjectId blockId = pXref->xrefBlockId();
  KaDbXrefIdMapping::set(pXref, pMapping.get());
  KaDbXrefIdMapping::setXrefBlockId(pXref, blockId);
  // Only a restored mapping makes the drawing's records dependent again; without one they keep
  // their own names and tables.
  if (!pMapping.isNull())
    relistInHost(pHost, pXref, pBlock.get());
}

// The symbol id is read first because the counter-record needs it. Target and marks follow, and
// are read even for a null symbol, so the filer ends up past the whole record.
void replayXbindSymbol(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, bool undo)
{
  const KaDbObjectId symbolId = pFiler->rdSoftPointerId();
  KaDbStub* pStub = static_cast<KaDbStub*>(symbolId);
  // An undo leaves a redo record behind and a redo leaves an undo record, each with the stub's
  // state before the lines below change it.
  if (undo)
    KaDbXrefSymbols::writeXbindSymbolRedo(pDb, symbolId);
  else
    KaDbXrefSymbols::writeXbindSymbolUndo(pDb, symbolId);
  const KaDbObjectId target = pFiler->rdSoftPointerId();
  const auto marks = static_cast<KaUInt32>(pFiler->rdInt32());
  if (!pStub)
    return;
  // Both marks are cleared before the saved ones are set, so the result equals the record: a stub
  // wearing both, replayed with only kStubRedirected saved, keeps only that one.
  pStub->setFlags(kStubRedirected | kStubXrefForwarded, false);
  pStub->setFlags(marks & (kStubRedirected | kStubXrefForwarded), true);
  if (target.isNull())
    pStub->getData(kStubAuxRedirection, true);
  else
    pStub->setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(target)));
}

// The tables of record 15, in its order.
constexpr TableOf kNamedTables[] = {&KaDbDatabase::getBlockTableId, &KaDbDatabase::getDimStyleTableId,
                                    &KaDbDatabase::getLinetypeTableId, &KaDbDatabase::getTextStyleTableId};

// The drawing's own record, also while its id forwards to a host record: record 15 walks the same records
// whether the drawing is mapped or not. Null for one that does not open.
KaSmartPtr<KaDbSymbolTableRecord> openOwnRecord(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  KaDbStub* pStub = id;
  const bool forwarded = pStub && pStub->isSet(kStubRedirected);
  // While the flag is set, opening the id would lead to the host's record. It is lifted just for
  // the open and put back straight after, so the mapping stays as it was.
  if (forwarded)
    pStub->setFlags(kStubRedirected, false);
  KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(id.openObject(mode).get());
  if (forwarded)
    pStub->setFlags(kStubRedirected, true);
  return pRecord;
}

// The records of record 15 in one of the drawing's tables: live ones that open, layout blocks left out.
std::vector<KaSmartPtr<KaDbSymbolTableRecord>> namedRecords(const KaDbObjectId& tableId, KaDb::OpenMode mode)
{
  std::vector<KaSmartPtr<KaDbSymbolTableRecord>> records;
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(tableId))
  {
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = openOwnRecord(id, mode);
    if (pRecord.isNull())
      continue;
    // The cast gives null for styles and linetypes, which therefore pass; only blocks are tested
    // for being layouts.
    if (const KaDbBlockTableRecord* pBlock = KaDbBlockTableRecord::cast(pRecord.get()); pBlock && pBlock->isLayout())
      continue;
    records.push_back(pRecord);
  }
  return records;
}

// The record holds no ids: entries match records purely by position. With blocks A and B and one
// dimension style, the first pair goes to A, the second to B and the third to the style, so a
// record added or lost in between would shift the names after it.
void replayDependentNames(KaDbDatabase* pHost, KaDbDwgFiler* pFiler)
{
  auto* pXref = static_cast<KaDbDatabase*>(pFiler->rdAddress());
  if (!pXref)
    throw KaError(eNoDatabase);
  // Collects the present names for the counter-record before any of them is overwritten below.
  KaDbXrefSymbols::writeXrefDependentRecordsNamesUndo(pHost, pXref);
  const KaDbObjectId blockId = pXref->xrefBlockId();
  for (TableOf table : kNamedTables)
  {
    const KaDbObjectId ownTable = (pXref->*table)();
    const KaDbObjectId hostTable = (pHost->*table)();
    for (KaSmartPtr<KaDbSymbolTableRecord>& pRecord : namedRecords(ownTable, KaDb::kForWrite))
    {
      const bool dependent = pFiler->rdBool();
      const KaString name = pFiler->rdString();
      // The record carries no block of its own: a dependent one stands for the drawing's block. One not
      // dependent goes back to its own table, where the drawing finds it when it is mapped again.
      RecordImpl::setXrefBlockIdOf(pRecord.get(), dependent ? blockId : KaDbObjectId());
      // Where the host has no such table, even a dependent record stays with its own table rather
      // than getting a null owner.
      pRecord->setOwnerId(dependent && !hostTable.isNull() ? hostTable : ownTable);
      // The name it wore, as an undo puts it back: the tables are sorted again below.
      RecordImpl::getImpl(pRecord.get())->setKeyName(name);
    }
    resort(pHost, {table});
    resort(pXref, {table});
  }
}

// The blocks only lead to the drawings here; each drawing's changes are reversed by its own undo
// or redo, not by this record.
void replayXbind(KaDbDatabase* pHost, KaDbDwgFiler* pFiler, bool undo)
{
  const KaInt32 count = pFiler->rdInt32();
  std::vector<KaDbObjectId> ids;
  for (KaInt32 i = 0; i < count; ++i)
    ids.push_back(pFiler->rdSoftPointerId());
  // The third argument asks for a redo record, so undo passes straight through: an undo writes the
  // redo record and a redo writes the undo record.
  KaDbXrefSymbols::writeXbindUndo(pHost, ids, undo);
  for (const KaDbObjectId& id : ids)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
    // A block that does not open or no longer links a drawing is skipped, and the others still
    // take their step.
    KaDbDatabase* pXref = pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
    if (!pXref)
      continue;
    if (undo)
      pXref->undo();
    else
      pXref->redo();
  }
}

// pDb is the database whose undo holds the record: the host for load, names and bind of blocks,
// the reference drawing for taking its mapping down or putting it up. An opcode matched by none of
// the tests is handled as the put-up record, whose replay takes the mapping down.
void replayUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode)
{
  if (opcode == KaDbXrefIdMapping::kDependentNamesOpcode)
  {
    replayDependentNames(pDb, pFiler);
    return;
  }
  if (opcode == KaDbXrefIdMapping::kXbindUndoOpcode || opcode == KaDbXrefIdMapping::kXbindRedoOpcode)
  {
    replayXbind(pDb, pFiler, opcode == KaDbXrefIdMapping::kXbindUndoOpcode);
    return;
  }
  if (opcode == KaDbXrefIdMapping::kXbindSymbolUndoOpcode || opcode == KaDbXrefIdMapping::kXbindSymbolRedoOpcode)
  {
    replayXbindSymbol(pDb, pFiler, opcode == KaDbXrefIdMapping::kXbindSymbolUndoOpcode);
    return;
  }
  if (opcode == KaDbXrefIdMapping::kLoadUnloadOpcode)
  {
    replayLoadUnload(pDb, pFiler);
    return;
  }
  if (opcode == KaDbXrefIdMapping::kRestoreOriginalOpcode)
  {
    // The host is not stored in the record. It is found as the database of the drawing's reference
    // block, so the drawing must still know that block here.
    KaDbXrefSymbols::writeRestoreForwardingXrefSymbols(pDb);
    KaDbIdMappingPtr pMapping = KaDbXrefSymbols::restoreIdMap(pFiler, pDb->xrefBlockId().database(), pDb);
    KaDbXrefIdMapping::set(pDb, pMapping.get());
    return;
  }
  KaDbIdMappingPtr pMapping(KaDbXrefIdMapping::of(pDb));
  if (!pMapping.isNull())
  {
    // Saved before the forwarding stops, because saveIdMap reads each key's forwarding from its
    // stub; the other way round, every pair would be saved as not forwarding.
    KaDbXrefSymbols::writeRestoreOriginalXrefSymbolsUndo(pMapping.get());
    stopForwarding(*pMapping);
  }
  KaDbXrefIdMapping::set(pDb, nullptr);
}
} // namespace

// Pairs are stored by handle and the block by name, so the saved form has no pointers in it. The
// list carries no count and ends at the first null key handle.
void KaDbXrefSymbols::saveIdMap(const KaDbIdMapping& mapping, KaDbDwgFiler* pFiler)
{
  pFiler->wrInt32(static_cast<KaInt32>(mapping.deepCloneContext()));
  pFiler->wrInt32(static_cast<KaInt32>(mapping.duplicateRecordCloning()));
  KaString blockName;
  if (KaDbBlockTableRecordPtr pBlock =
          KaDbBlockTableRecord::cast(mapping.insertingXrefBlockId().openObject(KaDb::kForRead, true).get());
      !pBlock.isNull())
    blockName = pBlock->getName();
  pFiler->wrString(blockName);
  for (KaDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    // A null key would write a null handle, which the reader takes for the end of the list, losing
    // all the pairs after it.
    if (!it->getMap(pair) || pair.key().isNull())
      continue;
    KaInt32 flags = 0;
    if (const KaDbStub* pStub = static_cast<KaDbStub*>(pair.key()); pStub->isSet(kStubRedirected))
      flags |= kPairForwarded;
    if (pair.isCloned())
      flags |= kPairCloned;
    if (pair.isOwnerXlated())
      flags |= kPairOwnerXlated;
    // The non-forwarded handle is the key's own. A forwarded one would name the host's record,
    // which could not be looked up in the drawing.
    pFiler->wrDbHandle(pair.key().getNonForwardedHandle());
    pFiler->wrDbHandle(pair.value().getNonForwardedHandle());
    pFiler->wrInt32(flags);
  }
  pFiler->wrDbHandle(KaDbHandle());
}

// Reads what saveIdMap wrote and also sets the forwarding on the stubs, so calling it changes the
// drawing as well as building the mapping. The caller still has to install the result.
KaDbIdMappingPtr KaDbXrefSymbols::restoreIdMap(KaDbDwgFiler* pFiler, KaDbDatabase* pDest, KaDbDatabase* pOrig)
{
  if (!pOrig)
    pOrig = pDest;
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setDestDb(pDest);
  pMapping->setDeepCloneContext(static_cast<KaDb::DeepCloneType>(pFiler->rdInt32()));
  pMapping->setDuplicateRecordCloning(static_cast<KaDb::DuplicateRecordCloning>(pFiler->rdInt32()));
  pMapping->setOrigDb(pOrig);
  const KaString blockName = pFiler->rdString();
  // The inserting block is looked up by the name it had when saved, so the host must list it under
  // that name by now.
  if (!blockName.isEmpty() && pDest)
    if (KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(pDest->getBlockTableId().openObject(KaDb::kForRead).get());
        !pBlocks.isNull())
      pMapping->setInsertingXrefBlockId(pBlocks->getAt(blockName));
  for (;;)
  {
    const KaDbHandle keyHandle = pFiler->rdDbHandle();
    if (keyHandle.isNull())
      break;
    const KaDbHandle valueHandle = pFiler->rdDbHandle();
    const KaInt32 flags = pFiler->rdInt32();
    // Handles mean something only within one database: keys are looked up in the origin, values in
    // the destination.
    const KaDbObjectId key = pOrig ? pOrig->getKaDbObjectId(keyHandle, false) : KaDbObjectId();
    const KaDbObjectId value = pDest && !valueHandle.isNull() ? pDest->getKaDbObjectId(valueHandle, false) : KaDbObjectId();
    pMapping->assign(KaDbIdPair(key, value, (flags & kPairCloned) != 0, false, (flags & kPairOwnerXlated) != 0));
    // Called for pairs that did not forward too, which switches them off. Saved flags of 0x8000100
    // give a cloned pair with a forwarding key and an owner that was not translated.
    setForwarding(key, value, (flags & kPairForwarded) != 0);
  }
  return KaDbIdMappingPtr(pMapping.get());
}

void KaDbXrefSymbols::writeXrefLoadUnloadUndo(KaDbBlockTableRecord* pBlock)
{
  using BlockImpl = KaDbBlockTableRecordImpl;
  KaDbDatabase* pHost = pBlock->database();
  if (!pHost)
    throw KaError(eNoDatabase);
  const BlockImpl* pImpl = BlockImpl::getImpl(pBlock);
  KaDbDatabase* pXref = pImpl->m_pXrefDatabase;
  writeRecord(pHost, KaDbXrefIdMapping::kLoadUnloadOpcode, [&](KaDbDwgFiler* pFiler) {
    pFiler->wrSoftPointerId(pBlock->objectId());
    pFiler->wrUInt8(pImpl->m_flags);
    // The reentered bit is left out of the saved state word, so a replay does not bring it back.
    pFiler->wrInt16(static_cast<KaInt16>(pImpl->getFlags(0xFFFF) & ~BlockImpl::kXrefReentered));
    // A raw address, which the replay casts back to a database: the drawing has to live as long as
    // the record can be replayed.
    pFiler->wrAddress(pXref);
    if (!pXref)
      return;
    pFiler->wrSoftPointerId(pXref->xrefBlockId());
    KaDbIdMapping* pMapping = KaDbXrefIdMapping::of(pXref);
    pFiler->wrBool(pMapping != nullptr);
    if (pMapping)
      saveIdMap(*pMapping, pFiler);
  });
}

namespace
{
void writeXbindSymbol(KaDbDatabase* pDb, const KaDbObjectId& symbolId, KaInt16 opcode)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // A null symbol is still recorded, with a null target and no marks, so the layout of the record
  // is always the same.
  const KaDbStub* pStub = static_cast<KaDbStub*>(symbolId);
  const KaDbObjectId target(pStub ? pStub->redirectionTarget() : nullptr);
  // The marks as they are, so that a symbol that forwarded before the bind forwards again after its undo.
  writeRecord(pDb, opcode, [&](KaDbDwgFiler* pFiler) {
    pFiler->wrSoftPointerId(symbolId);
    pFiler->wrSoftPointerId(target);
    pFiler->wrInt32(static_cast<KaInt32>(pStub ? pStub->flags() & (kStubRedirected | kStubXrefForwarded) : 0));
  });
}
} // namespace

void KaDbXrefSymbols::writeXbindSymbolUndo(KaDbDatabase* pDb, const KaDbObjectId& symbolId)
{
  writeXbindSymbol(pDb, symbolId, KaDbXrefIdMapping::kXbindSymbolUndoOpcode);
}

void KaDbXrefSymbols::writeXbindSymbolRedo(KaDbDatabase* pDb, const KaDbObjectId& symbolId)
{
  writeXbindSymbol(pDb, symbolId, KaDbXrefIdMapping::kXbindSymbolRedoOpcode);
}

void KaDbXrefSymbols::writeXrefDependentRecordsNamesUndo(KaDbDatabase* pHost, KaDbDatabase* pXref)
{
  if (!pHost || !pXref)
    throw KaError(eNoDatabase);
  // Gathered first: a record is written whole or not at all.
  std::vector<std::pair<bool, KaString>> names;
  // Same tables, same order and same filter as replayDependentNames, which relies on that to match
  // names to records. Opening them here means a failure comes before the first byte is written.
  for (TableOf table : kNamedTables)
    for (const KaSmartPtr<KaDbSymbolTableRecord>& pRecord : namedRecords((pXref->*table)(), KaDb::kForRead))
      names.emplace_back(pRecord->isDependent(), pRecord->getName());
  writeRecord(pHost, KaDbXrefIdMapping::kDependentNamesOpcode, [&](KaDbDwgFiler* pFiler) {
    pFiler->wrAddress(pXref);
    for (const auto& [dependent, name] : names)
    {
      pFiler->wrBool(dependent);
      pFiler->wrString(name);
    }
  });
}

void KaDbXrefSymbols::writeXbindUndo(KaDbDatabase* pHost, std::vector<KaDbObjectId> blockIds, bool redo)
{
  if (!pHost)
    throw KaError(eNoDatabase);
  writeRecord(pHost, redo ? KaDbXrefIdMapping::kXbindRedoOpcode : KaDbXrefIdMapping::kXbindUndoOpcode,
              [&](KaDbDwgFiler* pFiler) {
                // The count goes first, as replayXbind needs it to know how many ids follow.
                pFiler->wrInt32(static_cast<KaInt32>(blockIds.size()));
                for (const KaDbObjectId& id : blockIds)
                  pFiler->wrSoftPointerId(id);
              });
}

void KaDbXrefSymbols::unlistFromHost(KaDbDatabase* pHost, KaDbDatabase* pXref)
{
  for (TableOf table : {&KaDbDatabase::getTextStyleTableId, &KaDbDatabase::getBlockTableId,
                        &KaDbDatabase::getDimStyleTableId, &KaDbDatabase::getLinetypeTableId})
  {
    const KaDbObjectId tableId = (pHost->*table)();
    KaDbSymbolTablePtr pTable =
        tableId.isNull() ? KaDbSymbolTablePtr() : KaDbSymbolTable::cast(tableId.openObject(KaDb::kForWrite).get());
    if (pTable.isNull())
      continue;
    // Comes before the removal, while the table still lists the drawing's records.
    pTable->assertWriteEnabled();
    KaDbSymbolTableImpl::removeDependentRecords(tableId, pXref);
  }
}

void KaDbXrefSymbols::clearReferencesToUnloadedBase(KaDbDatabase* pHost, KaDbDatabase* pXref)
{
  // With host and drawing the same, every insert would count as foreign and the blocks would lose
  // their own references.
  if (!pHost || !pXref || pHost == pXref)
    return;
  for (const KaDbObjectId& blockId : liveRecords(pHost->getBlockTableId()))
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
    if (pBlock.isNull() || pBlock->isLayout())
      continue;
    // Collected first, since removing an id changes the list being walked.
    std::vector<KaDbObjectId> foreign;
    for (const KaDbObjectId& id : KaDbBlockTableRecordImpl::getImpl(pBlock.get())->m_references)
      if (!id.isNull() && id.originalDatabase() == pXref)
        foreign.push_back(id);
    // Blocks with nothing to drop are never upgraded to write.
    if (foreign.empty())
      continue;
    pBlock->upgradeOpen();
    for (const KaDbObjectId& id : foreign)
      KaDbBlockTableRecordImpl::getImpl(pBlock.get())->removeReferenceId(id);
  }
}

void KaDbXrefSymbols::writeRestoreOriginalXrefSymbolsUndo(KaDbIdMapping* pMapping)
{
  if (!pMapping || !pMapping->origDb())
    throw KaError(eNoDatabase);
  writeRecord(pMapping->origDb(), KaDbXrefIdMapping::kRestoreOriginalOpcode,
              [&](KaDbDwgFiler* pFiler) { saveIdMap(*pMapping, pFiler); });
}

void KaDbXrefSymbols::writeRestoreForwardingXrefSymbols(KaDbDatabase* pXref)
{
  if (!pXref)
    throw KaError(eNoDatabase);
  // The opcode alone is enough: the replay takes down whatever mapping the drawing has at that
  // moment, and saves it then.
  writeRecord(pXref, KaDbXrefIdMapping::kRestoreForwardingOpcode, [](KaDbDwgFiler*) {});
}

void KaDbXrefSymbols::restoreOriginalSymbol(KaDbSymbolTableRecord* pRecord, const KaDbObjectId& tableId)
{
  KaDbClone::restoreOriginalSymbol(pRecord, tableId);
}

void KaDbXrefSymbols::restoreOriginalXrefBlocks(const KaDbObjectId& blockTableId, const KaDbObjectId& blockId)
{
  // No block, nothing listed for it.
  if (!blockId.isNull())
    KaDbClone::restoreOriginalXrefBlocks(blockTableId, blockId);
}

void KaDbXrefSymbols::restoreOriginalXrefStyles(const KaDbObjectId& tableId, const KaDbObjectId& blockId)
{
  if (!blockId.isNull())
    KaDbClone::restoreOriginalXrefStyles(tableId, blockId);
}

namespace
{
// The drawing's own names and tables back, its ids forwarding nowhere.
void takeBackOwnSymbols(KaDbDatabase* pXref, const KaDbObjectId& blockId)
{
  KaDbXrefSymbols::restoreOriginalXrefStyles(pXref->getTextStyleTableId(), blockId);
  KaDbXrefSymbols::restoreOriginalXrefBlocks(pXref->getBlockTableId(), blockId);
  KaDbXrefSymbols::restoreOriginalXrefStyles(pXref->getDimStyleTableId(), blockId);
  KaDbXrefSymbols::restoreOriginalXrefStyles(pXref->getLinetypeTableId(), blockId);
  // The layer table is sorted as well, although none of the calls above was given it.
  resort(pXref, {&KaDbDatabase::getLayerTableId, &KaDbDatabase::getLinetypeTableId, &KaDbDatabase::getTextStyleTableId,
                 &KaDbDatabase::getBlockTableId, &KaDbDatabase::getDimStyleTableId});
}
} // namespace

// Writes no undo record and leaves the host's tables alone, unlike restoreOriginalXrefSymbols.
void KaDbXrefSymbols::releaseFromHost(KaDbDatabase* pXref)
{
  // This pointer keeps the mapping alive after the drawing lets go of it below.
  KaDbIdMappingPtr pMapping(KaDbXrefIdMapping::of(pXref));
  if (pMapping.isNull())
    return;
  stopForwarding(*pMapping);
  const KaDbObjectId blockId = pMapping->insertingXrefBlockId();
  // Mapping and block id go before the names are taken back, so if that step throws, the drawing
  // is already detached.
  KaDbXrefIdMapping::set(pXref, nullptr);
  KaDbXrefIdMapping::setXrefBlockId(pXref, KaDbObjectId());
  try
  {
    takeBackOwnSymbols(pXref, blockId);
  }
  catch (...)
  {
    // Run as the block goes: the forwarding is cut, which is what keeps the drawing usable.
  }
}

void KaDbXrefSymbols::restoreOriginalXrefSymbols(KaDbDatabase* pXref)
{
  if (!pXref)
    throw KaError(eNoDatabase);
  KaDbIdMappingPtr pMapping(KaDbXrefIdMapping::of(pXref));
  if (pMapping.isNull())
    return;
  // First of all, while the keys still forward and the mapping is complete; this is the state an
  // undo has to rebuild.
  writeRestoreOriginalXrefSymbolsUndo(pMapping.get());
  stopForwarding(*pMapping);
  if (KaDbDatabase* pHost = pMapping->destDb(); pHost && pHost != pXref)
    unlistFromHost(pHost, pXref);
  const KaDbObjectId blockId = pMapping->insertingXrefBlockId();
  // The drawing's block id is not cleared here, since restoreForwardingXrefSymbols opens the
  // reference block through it.
  KaDbXrefIdMapping::set(pXref, nullptr);
  takeBackOwnSymbols(pXref, blockId);
}

void KaDbXrefSymbols::restoreForwardingXrefSymbols(KaDbDatabase* pXref)
{
  if (!pXref)
    throw KaError(eNoDatabase);
  // Mapping over an existing mapping would leave the old one's keys and listings behind, so it is
  // taken down first, with an undo record of its own.
  if (KaDbXrefIdMapping::of(pXref))
    restoreOriginalXrefSymbols(pXref);
  writeRestoreForwardingXrefSymbols(pXref);
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pXref->xrefBlockId().openObject(KaDb::kForRead).get());
  // Only the drawing the block links: the host must not list records of a drawing it may outlive.
  if (pBlock.isNull() || !pBlock->database() || pBlock->database() == pXref ||
      KaDbBlockTableRecordImpl::getImpl(pBlock.get())->m_pXrefDatabase != pXref)
    throw KaError(eNoDatabase);
  KaDbXrefMapping::mapIntoHost(pBlock.get(), pXref);
}

// Returns a snapshot, so callers can rename, re-own or unlist the records while looping without
// disturbing a table iterator.
std::vector<KaDbObjectId> KaDbXrefSymbols::liveRecords(const KaDbObjectId& tableId)
{
  std::vector<KaDbObjectId> ids;
  KaDbSymbolTablePtr pTable =
      tableId.isNull() ? KaDbSymbolTablePtr() : KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return ids;
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
    ids.push_back(it->getRecordId());
  return ids;
}
