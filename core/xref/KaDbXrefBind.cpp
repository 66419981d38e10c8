#include "KaDbXrefBind.h"
#include "KaDbLongTransactionForDatabase.h"

#include "KaDbBlockTableRecordImpl.h"
#include "KaDbCarryDrawOrder.h"
#include "KaDbClone.h"
#include "KaDbDatabase.h"
#include "KaDbDeepCloneEvent.h"
#include "KaDbEventAnnouncer.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDbSortentsTable.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbXlateFilerImpl.h"
#include "KaDbStub.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbXrefLayerStates.h"
#include "KaDbXrefSymbols.h"
#include "KaDbXrefWarnings.h"
#include "KaError_DuplicateRecordName.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "KaXRefLayerPropertyOverride.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <new>
#include <set>

namespace
{
using Impl = KaDbBlockTableRecordImpl;
using RecordImpl = KaDbSymbolTableRecordImpl;
using A = KaDbEventAnnouncer;
using TableOf = KaDbObjectId (KaDbDatabase::*)() const;

constexpr KaResult kNotAnXref = static_cast<KaResult>(105);
constexpr KaResult kInvalidXrefObjectId = static_cast<KaResult>(406);

// The tables whose host records may stand for a reference's symbols.
constexpr TableOf kSymbolTables[] = {&KaDbDatabase::getLayerTableId, &KaDbDatabase::getLinetypeTableId,
                                     &KaDbDatabase::getTextStyleTableId, &KaDbDatabase::getDimStyleTableId};

KaString counterText(int counter)
{
  wchar_t text[32];
  std::swprintf(text, 32, L"$%d$", counter);
  return KaString(text);
}

// "X|WALLS" stands for "WALLS" of the drawing of X.
KaString plainName(const KaString& name)
{
  const int bar = name.getLength() > 1 ? name.find(L'|', 1) : -1;
  return bar > 0 ? name.mid(bar + 1) : name;
}

KaSmartPtr<KaDbIdMappingImpl> newMapping(KaDbDatabase* pFrom, KaDbDatabase* pTo, KaDb::DeepCloneType context,
                                         KaDb::DuplicateRecordCloning drc)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pFrom);
  pMapping->setDestDb(pTo);
  pMapping->setDeepCloneContext(context);
  pMapping->setDuplicateRecordCloning(drc);
  return pMapping;
}

bool isMapped(const KaDbIdMapping& mapping, const KaDbObjectId& key)
{
  KaDbIdPair pair(key, KaDbObjectId(), false);
  return mapping.compute(pair) && !pair.value().isNull();
}

// The record leaves its table for the rename mapping's pair onto the host record of its name.
void mergeInto(KaDbSymbolTableRecord* pRecord, const KaDbObjectId& existing, KaDbIdMapping& renames)
{
  renames.assign(KaDbIdPair(pRecord->objectId(), existing, false, true, true));
  if (KaSmartPtr<KaDbSymbolTable> pTable = RecordImpl::getImpl(pRecord)->ownerTable(KaDb::kForWrite); !pTable.isNull())
    KaDbSymbolTableImpl::removeRecord(pTable.get(), pRecord->objectId());
  pRecord->setOwnerId(pRecord->database()->objectId());
}

// A dependent record with nothing of that name left in the referenced drawing is renamed by the same rule.
void bindLooseRecord(KaDbSymbolTableRecord* pRecord, const KaString& plain, const KaString& xrefName, bool insertBind,
                     KaDbIdMapping& renames)
{
  if (!insertBind && (plain.isEmpty() || plain[0] != L'*'))
  {
    for (int n = 0;; ++n)
      try
      {
        pRecord->setName(xrefName + counterText(n) + plain);
        break;
      }
      catch (const KaError_DuplicateRecordName&)
      {
      }
  }
  else
    try
    {
      pRecord->setName(plain);
    }
    catch (const KaError_DuplicateRecordName& error)
    {
      mergeInto(pRecord, error.existingRecordId(), renames);
      return;
    }
  renames.assign(KaDbIdPair(pRecord->objectId(), pRecord->objectId(), true, true, true));
}

// The host records standing for the block's symbols become the records its content maps onto.
void bindDependentRecords(KaDbBlockTableRecord* pBlock, KaDbDatabase* pXref, KaDbIdMappingImpl& mapping,
                          bool insertBind, const std::map<KaDbObjectId, KaDbObjectId>& loaded)
{
  KaDbDatabase* pHost = pBlock->database();
  const KaDbObjectId blockId = pBlock->objectId();
  const KaString xrefName = pBlock->getName();
  KaSmartPtr<KaDbIdMappingImpl> pRenames = newMapping(pHost, pHost, KaDb::kDcSymTableMerge, KaDb::kDrcIgnore);
  for (TableOf table : kSymbolTables)
  {
    KaDbSymbolTablePtr pSource = KaDbSymbolTable::cast((pXref->*table)().openObject(KaDb::kForRead).get());
    for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords((pHost->*table)()))
    {
      KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForWrite).get());
      if (pRecord.isNull() || RecordImpl::xRefBlockId(pRecord.get()) != blockId)
        continue;
      const KaString plain = plainName(pRecord->getName());
      // The load's mapping knows what the record stands for; a record made otherwise goes by its name.
      const auto known = loaded.find(id);
      const KaDbObjectId counterpart = known != loaded.end() ? known->second
                                       : pSource.isNull()    ? KaDbObjectId()
                                                             : pSource->getAt(plain);
      RecordImpl::setXrefBlockIdOf(pRecord.get(), KaDbObjectId());
      RecordImpl::setXrefResolved(pRecord.get(), false);
      if (counterpart.isNull() || isMapped(mapping, counterpart))
      {
        bindLooseRecord(pRecord.get(), plain, xrefName, insertBind, *pRenames);
        continue;
      }
      KaDbIdPair pair(counterpart, id, true, true, true);
      mapping.assign(pair);
      RecordImpl::getImpl(pRecord.get())->bindXrefRecord(pRecord.get(), pair, mapping, *pRenames);
    }
  }
  KaStaticRxObject<KaDbXlateFilerImpl> translator(pRenames.get());
  translator.setTranslateOnlyInFluxObjects(false);
  for (KaDbIdMappingIterPtr it = pRenames->newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    it->getMap(pair);
    if (pair.isCloned())
    {
      if (KaDbObjectPtr pValue = pair.value().openObject(KaDb::kForWrite); !pValue.isNull())
        translator.translateObjectIds(pValue.get());
    }
    else if (KaDbObjectPtr pKey = pair.key().openObject(KaDb::kForWrite); !pKey.isNull())
      pKey->erase(true);
  }
}

void cloneUnder(const KaDbObjectId& id, const KaDbObjectId& owner, KaDbIdMapping& mapping)
{
  if (KaDbObjectPtr pObject = id.openObject(KaDb::kForRead); !pObject.isNull())
    KaDbClone::wblockCloneObject(pObject.get(), mapping, owner, nullptr, true);
}

// The copies of references the drawing itself had loaded share those drawings and stay nested.
void linkNestedCopies(KaDbIdMapping& mapping, KaDbDatabase* pXref, std::vector<KaDbObjectId>& nested)
{
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pXref->getBlockTableId()))
  {
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (!mapping.compute(pair) || !pair.isCloned() || pair.value().isNull())
      continue;
    KaDbBlockTableRecordPtr pSource = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pSource.isNull() || !Impl::getImpl(pSource.get())->isXrefBlock())
      continue;
    KaDbBlockTableRecordPtr pCopy = KaDbBlockTableRecord::cast(pair.value().openObject(KaDb::kForWrite).get());
    if (pCopy.isNull())
      continue;
    if (KaDbDatabase* pDrawing = pSource->xrefDatabase())
      Impl::setXRefDatabase(pCopy.get(), pDrawing);
    nested.push_back(pair.value());
  }
}

// The model space into the block, and every block copied along into its copy: those its inserts reach,
// then those copied though nothing inserts them.
void carryDrawOrders(KaDbIdMapping& mapping, KaDbDatabase* pXref, const KaDbObjectId& blockId)
{
  kadbCarryDrawOrder(mapping, pXref->getModelSpaceId(), blockId);
  KaDbClone::bindSortentsTable(mapping);
  std::set<KaDbObjectId> reached;
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pXref->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
    if (!pModel.isNull())
      KaDbClone::recursiveCollectReferencedTableRecords(pModel.get(), reached);
  }
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pXref->getBlockTableId()))
  {
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (id != pXref->getModelSpaceId() && !reached.count(id) && mapping.compute(pair) && pair.isCloned() &&
        !pair.value().isNull() && pair.value().database() == mapping.destDb())
      kadbCarryDrawOrder(mapping, id, pair.value());
  }
}

KaResult bindInTransaction(KaDbBlockTableRecord* pBlock, bool insertBind, std::vector<KaDbObjectId>& nested)
{
  KaDbDatabase* pHost = pBlock->database();
  const KaDbObjectId blockId = pBlock->objectId();
  // The block lets its drawing go before the copies are made from it.
  KaSmartPtr<KaDbDatabase> pXref(pBlock->xrefDatabase());
  Impl* pImpl = Impl::getImpl(pBlock);
  // The host records the load made, by the drawing's symbol each stands for.
  std::map<KaDbObjectId, KaDbObjectId> loaded;
  if (KaDbIdMapping* pLoad = KaDbXrefIdMapping::of(pXref.get()))
    for (KaDbIdMappingIterPtr it = pLoad->newIterator(); !it->done(); it->next())
    {
      KaDbIdPair pair;
      if (it->getMap(pair) && !pair.value().isNull() && pair.value().originalDatabase() == pHost &&
          pair.key().originalDatabase() == pXref.get())
        loaded.emplace(pair.value(), pair.key());
    }
  // The copies are made from the drawing's own symbols, which the host no longer lists; its layer states
  // come in under their own names.
  if (!pBlock->isWriteEnabled())
    pBlock->upgradeOpen();
  KaDbXrefSymbols::writeXrefLoadUnloadUndo(pBlock);
  // The names the drawing's records wear in the host, for the undo to give them back.
  KaDbXrefSymbols::writeXrefDependentRecordsNamesUndo(pHost, pXref.get());
  KaDbXrefLayerStates::clean(pHost, pXref.get(), pBlock->getName());
  KaDbXrefSymbols::restoreOriginalXrefSymbols(pXref.get());
  KaXRefLayerPropertyOverride::removeXRefLayerOverrides(pXref.get());
  if (!pBlock->isWriteEnabled())
    pBlock->upgradeOpen();
  Impl::writeXrefBindUndo(pBlock);
  // The whole record as it is now goes to undo before its flags change under it.
  pBlock->assertWriteEnabled();
  KaDbXrefSymbols::clearReferencesToUnloadedBase(pHost, pXref.get());
  Impl::setXRefDatabase(pBlock, nullptr);
  pImpl->setFlag(Impl::kXref, false);
  pImpl->setFlag(Impl::kOverlaid, false);
  pImpl->setFlags(Impl::kXrefUnloaded | Impl::kXrefUnresolved | Impl::kXrefFileNotFound, 0);
  pBlock->setPathName(KaString());
  pImpl->m_nestedXrefs.clear();
  std::vector<KaDbObjectId> entities;
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pXref->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
    for (KaDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
      entities.push_back(it->objectId());
  }

  KaSmartPtr<KaDbIdMappingImpl> pMapping =
      newMapping(pXref.get(), pHost, insertBind ? KaDb::kDcXrefInsert : KaDb::kDcXrefBind,
                 insertBind ? KaDb::kDrcIgnore : KaDb::kDrcXrefMangleName);
  pMapping->setInsertingXrefBlockId(blockId);
  KaDbIdMapping& mapping = *pMapping;
  A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(pHost, mapping); });
  try
  {
    A::announce([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(2, blockId); });
    bindDependentRecords(pBlock, pXref.get(), *pMapping, insertBind, loaded);
    KaDbClone::wblockCloneTables(mapping);
    // The drawing's model space becomes the block itself.
    mapping.assign(KaDbIdPair(pXref->getModelSpaceId(), blockId, true, false, true));
    KaDbClone::mergeTables(mapping);
    for (const KaDbObjectId& id : entities)
      cloneUnder(id, blockId, mapping);
    KaDbClone::wblockCloneDictionaryItems(mapping, &KaDbDatabase::getGroupDictionaryId);
    A::announce([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(3, blockId); });
    A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepCloneXlation(mapping); });
    KaDbObjectIdArray erased;
    KaDbClone::xlateObjects(mapping, &erased);
    KaDbClone::wblockLayerStates(&mapping);
    carryDrawOrders(mapping, pXref.get(), blockId);
    linkNestedCopies(mapping, pXref.get(), nested);
    for (TableOf table : kSymbolTables)
      if (KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast((pHost->*table)().openObject(KaDb::kForRead).get());
          !pTable.isNull())
        KaDbSymbolTableImpl::needSorting(pTable.get());
    A::announce([&](KaRxEventImpl* p) { p->fire_endDeepClone(mapping); });
    pHost->endTransaction();
    KaDbClone::eraseForGood(erased, pHost);
  }
  catch (...)
  {
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortDeepClone(mapping); });
    throw;
  }
  return eOk;
}

// The error's way out of a bind: the host as it was before, announced and warned of.
KaResult failBind(KaDbBlockTableRecord* pBlock, const KaDbObjectId& blockId, KaResult code)
{
  KaDbDatabase* pHost = blockId.database();
  A::announceQuietly([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(5, blockId); });
  if (pHost && pHost->numActiveTransactions() > 0)
    pHost->abortTransaction();
  KaDbXrefWarnings::outXrefBindWarning(code, pBlock);
  A::announceQuietly([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(6, blockId); });
  return code;
}
// The reference stays loaded as it was: its drawing linked and mapped again.
void relinkAfterFailure(KaDbBlockTableRecord* pBlock, KaDbDatabase* pXref)
{
  try
  {
    if (!pBlock->xrefDatabase())
    {
      if (!pBlock->isWriteEnabled())
        pBlock->upgradeOpen();
      Impl::setXRefDatabase(pBlock, pXref);
    }
    KaDbXrefSymbols::restoreForwardingXrefSymbols(pXref);
  }
  catch (const KaError&)
  {
    // The bind's own error is the one reported; the reference shows with its drawing's own symbols.
  }
}
} // namespace

KaResult KaDbXrefBind::bindBlock(KaDbBlockTableRecord* pBlock, bool insertBind, std::vector<KaDbObjectId>& nested)
{
  const Impl* pImpl = Impl::getImpl(pBlock);
  if (!pImpl->isXrefBlock())
  {
    KaDbXrefWarnings::outXrefBindWarning(kNotAnXref, pBlock);
    return kNotAnXref;
  }
  if (!pImpl->isFlagSet(KaDbSymbolTableRecordImpl::kResolved) || !pBlock->xrefDatabase() || !pBlock->database())
  {
    KaDbXrefWarnings::outXrefBindWarning(eFileNotFound, pBlock);
    return eFileNotFound;
  }
  // A block edited in place must not change under the edit.
  if (!kadbLongTransactionForDatabase(pBlock->database()).isNull())
    return static_cast<KaResult>(193);
  for (const KaDbObjectId& id : pImpl->m_nestedXrefs)
    nested.push_back(id);
  const KaDbObjectId blockId = pBlock->objectId();
  KaSmartPtr<KaDbDatabase> pXref(pBlock->xrefDatabase());
  KaResult result = eOk;
  pBlock->database()->startTransaction();
  try
  {
    return bindInTransaction(pBlock, insertBind, nested);
  }
  catch (const KaError& error)
  {
    result = failBind(pBlock, blockId, error.code());
  }
  catch (const std::bad_alloc&)
  {
    result = failBind(pBlock, blockId, eOutOfMemory);
  }
  relinkAfterFailure(pBlock, pXref.get());
  return result;
}

namespace
{
// '|' gives way to the first free "$n$"; a layer's dependent linetype goes along.
void bindHostRecord(const KaDbObjectId& id)
{
  KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
  if (!pRecord->isDependent() || (!pRecord->getName().isEmpty() && pRecord->getName()[0] == L'*'))
    return;
  RecordImpl::setXrefBlockIdOf(pRecord.get(), KaDbObjectId());
  RecordImpl::setXrefResolved(pRecord.get(), false);
  if (KaSmartPtr<KaDbSymbolTable> pTable = RecordImpl::getImpl(pRecord.get())->ownerTable(KaDb::kForRead);
      !pTable.isNull())
  {
    const KaDbObjectId tableId = pTable->objectId();
    pTable.release();
    // The name changes through the table, so that it is found under the new one.
    KaString name = pRecord->getName();
    RecordImpl::getImpl(pRecord.get())->mangleNameBar(tableId);
    const KaString mangled = pRecord->getName();
    RecordImpl::getImpl(pRecord.get())->setKeyName(name);
    pRecord->setName(mangled);
  }
  if (KaDbLayerTableRecord* pLayer = KaDbLayerTableRecord::cast(pRecord.get()))
    if (const KaDbObjectId linetype = pLayer->linetypeObjectId(); !linetype.isNull() && linetype.database() == pLayer->database())
    {
      KaDbSymbolTableRecordPtr pLinetype = KaDbSymbolTableRecord::cast(linetype.openObject(KaDb::kForRead).get());
      if (!pLinetype.isNull() && pLinetype->isDependent())
      {
        pLinetype.release();
        bindHostRecord(linetype);
      }
    }
}
} // namespace

namespace
{
// The drawing a host record was copied from keeps the id the copy stands for: marked bound, that id
// maps onto the bound record at the next load instead of being copied again.
void markBoundInDrawing(const KaDbObjectId& hostRecord, const KaDbObjectId& xrefBlockId)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(xrefBlockId.openObject(KaDb::kForRead).get());
  KaDbDatabase* pXref = pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
  KaDbIdMapping* pMapping = pXref ? KaDbXrefIdMapping::of(pXref) : nullptr;
  if (!pMapping)
    return;
  for (KaDbIdMappingIterPtr it = pMapping->newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    if (it->getMap(pair) && pair.value() == hostRecord && pair.key().originalDatabase() == pXref)
    {
      KaDbXrefSymbols::writeXbindSymbolUndo(hostRecord.database(), pair.key());
      static_cast<KaDbStub*>(pair.key())->setFlags(kStubXrefForwarded, true);
    }
  }
}

// The reference drawing a record listed in the host belongs to; null for a record of no reference
// block of this host.
KaDbDatabase* listingDrawing(const KaDbSymbolTableRecord* pRecord, KaDbDatabase* pHost)
{
  const KaDbObjectId blockId = RecordImpl::xRefBlockId(pRecord);
  if (blockId.database() != pHost)
    return nullptr;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  KaDbDatabase* pXref = pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
  return pXref == pRecord->database() ? pXref : nullptr;
}

KaDbObjectId hostTableOf(const KaDbSymbolTableRecord* pRecord, KaDbDatabase* pHost)
{
  const KaRxClass* pClass = pRecord->isA();
  if (KaDbBlockTableRecord::cast(pRecord))
    return pHost->getBlockTableId();
  for (TableOf table : kSymbolTables)
    if (KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast((pRecord->database()->*table)().openObject(KaDb::kForRead).get());
        !pTable.isNull() && pTable->has(pRecord->objectId()))
      return (pHost->*table)();
  throw KaError(eNotThatKindOfClass, pClass ? pClass->name() : KaString());
}

// Records of one reference drawing copied into the host as ordinary records ("block$n$name"); the
// drawing's ids forward to the copies from now on, also after the next load.
void bindDrawingRecords(KaDbDatabase* pXref, const std::vector<KaDbObjectId>& ids, KaDbDatabase* pHost)
{
  const KaDbObjectId blockId = pXref->xrefBlockId();
  KaDbXrefSymbols::restoreOriginalXrefSymbols(pXref);
  KaSmartPtr<KaDbIdMappingImpl> pMapping = newMapping(pXref, pHost, KaDb::kDcXrefBind, KaDb::kDrcXrefMangleName);
  pMapping->setInsertingXrefBlockId(blockId);
  KaDbIdMapping& mapping = *pMapping;
  KaDbDeepCloneEvent cloning(pHost, pMapping.get());
  KaDbClone::wblockCloneTables(mapping);
  A::announce([&](KaRxEventImpl* p) { p->fire_beginWblockObjects(pXref, mapping); });
  for (const KaDbObjectId& id : ids)
  {
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
    const int code = KaDbBlockTableRecord::cast(pRecord.get()).isNull() ? 8 : 7;
    A::announce([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(code, id); });
    KaDbClone::wblockCloneObject(pRecord.get(), mapping, hostTableOf(pRecord.get(), pHost), nullptr, true);
    A::announce([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(3, id); });
  }
  std::vector<KaDbObjectId> boundAlong;
  for (KaDbIdMappingIterPtr it = pMapping->newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    if (!it->getMap(pair) || !pair.isCloned() || pair.value().isNull() || pair.key().originalDatabase() != pXref)
      continue;
    KaDbSymbolTableRecordPtr pClone = KaDbSymbolTableRecord::cast(pair.value().openObject(KaDb::kForWrite).get());
    if (pClone.isNull() || pClone->isA() == nullptr || pClone->isA()->name() == KaString(L"AcDbRegAppTableRecord"))
      continue;
    KaDbStub* pKey = static_cast<KaDbStub*>(pair.key());
    KaDbXrefSymbols::writeXbindSymbolUndo(pHost, pair.key());
    // A symbol the host already has a record of (a layer it copied at the load) is bound as that record.
    const KaDbObjectId forwarded(pKey->redirectionTarget());
    if (!forwarded.isNull() && forwarded != pair.value() && forwarded.originalDatabase() == pHost && !forwarded.isErased())
    {
      if (KaSmartPtr<KaDbSymbolTable> pTable = RecordImpl::getImpl(pClone.get())->ownerTable(KaDb::kForWrite);
          !pTable.isNull())
        KaDbSymbolTableImpl::removeRecord(pTable.get(), pClone->objectId());
      pClone->erase(true);
      pair.setValue(forwarded);
      pair.setIsCloned(false);
      mapping.assign(pair);
      boundAlong.push_back(forwarded);
    }
    else
    {
      RecordImpl::setXrefBlockIdOf(pClone.get(), KaDbObjectId());
      RecordImpl::setXrefResolved(pClone.get(), false);
      pKey->setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(pair.value())));
    }
    pKey->setFlags(kStubXrefForwarded, true);
  }
  for (const KaDbObjectId& id : boundAlong)
    bindHostRecord(id);
  KaDbObjectIdArray erased;
  cloning.beginXlation();
  KaDbClone::xlateObjects(mapping, &erased);
  KaDbClone::eraseForGood(erased, pHost);
  KaDbXrefSymbols::restoreForwardingXrefSymbols(pXref);
  cloning.finalize();
}
} // namespace

KaResult KaDbXrefBind::bindRecords(const KaDbObjectIdArray& recordIds, KaDbDatabase* pHost)
{
  if (!pHost)
    return eNoDatabase;
  if (!kadbLongTransactionForDatabase(pHost).isNull())
    return static_cast<KaResult>(193);
  std::vector<KaDbObjectId> hostRecords;
  std::vector<std::pair<KaDbDatabase*, std::vector<KaDbObjectId>>> drawings;
  for (const KaDbObjectId& id : recordIds)
  {
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pRecord.isNull())
      return eInvalidInput;
    if (!pRecord->isDependent())
      return kInvalidXrefObjectId;
    if (id.database() == pHost)
    {
      hostRecords.push_back(id);
      continue;
    }
    KaDbDatabase* pXref = listingDrawing(pRecord.get(), pHost);
    if (!pXref)
      return eWrongDatabase;
    // Blocks first: what a bound block brings along is bound with it.
    auto group = std::find_if(drawings.begin(), drawings.end(), [&](const auto& g) { return g.first == pXref; });
    if (group == drawings.end())
      group = drawings.insert(drawings.end(), {pXref, {}});
    if (KaDbBlockTableRecord::cast(pRecord.get()))
      group->second.insert(group->second.begin(), id);
    else
      group->second.push_back(id);
  }
  // The records being bound when a failure ends the bind are named by their first.
  KaDbObjectId groupFirst;
  pHost->startTransaction();
  try
  {
    // Each drawing that records undo takes what the bind does to it as one step of its own, which the
    // host's undo of the bind takes back.
    std::vector<KaDbObjectId> stepped;
    for (const auto& group : drawings)
    {
      group.first->startUndoRecord();
      if (group.first->hasUndo())
        stepped.push_back(group.first->xrefBlockId());
    }
    if (!stepped.empty())
      KaDbXrefSymbols::writeXbindUndo(pHost, stepped, false);
    for (const KaDbObjectId& id : hostRecords)
    {
      groupFirst = id;
      KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
      const KaDbObjectId blockId = RecordImpl::xRefBlockId(pRecord.get());
      pRecord.release();
      markBoundInDrawing(id, blockId);
      bindHostRecord(id);
    }
    for (const auto& [pXref, ids] : drawings)
    {
      // The reference's mapping as it is goes to undo before the bind takes it down and puts it up.
      if (KaDbBlockTableRecordPtr pBlock =
              KaDbBlockTableRecord::cast(pXref->xrefBlockId().openObject(KaDb::kForWrite).get());
          !pBlock.isNull())
        KaDbXrefSymbols::writeXrefLoadUnloadUndo(pBlock.get());
      groupFirst = ids.empty() ? KaDbObjectId() : ids.front();
      bindDrawingRecords(pXref, ids, pHost);
    }
    pHost->endTransaction();
  }
  catch (const KaError& error)
  {
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(5, groupFirst); });
    pHost->abortTransaction();
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_xrefSubcommandBindItem(6, groupFirst); });
    for (const auto& group : drawings)
      try
      {
        if (!KaDbXrefIdMapping::of(group.first))
          KaDbXrefSymbols::restoreForwardingXrefSymbols(group.first);
      }
      catch (const KaError&)
      {
        // The bind's own error is the one reported.
      }
    return error.code();
  }
  return eOk;
}
