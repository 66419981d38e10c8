#include "KaDbBlockTable.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableIterator.h"
#include "KaDbBlockTableIteratorImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaRxObjectImpl.h"
#include "KaViVezaClassTable.h"

#include <cwchar>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbBlockTable, KaDbSymbolTable, 48);

namespace
{
using Impl = KaDbBlockTableImpl;

bool sameNoCase(const KaString& a, const KaString& b)
{
  return std::wcscmp(a.c_str(), b.c_str()) == 0 || ::wcscasecmp(a.c_str(), b.c_str()) == 0;
}

KaRxClass* blockRecordClass()
{
  return KaViVezaClassTable::desc(L"KaDbBlockTableRecord");
}

bool isBlockRecord(const KaDbObject* pObject)
{
  KaRxClass* pClass = blockRecordClass();
  return pObject && pClass && pObject->isKindOf(pClass);
}

// What waits for the block records themselves.
[[noreturn]] void waitsForBlockRecords(const wchar_t* what)
{
  throw KaError(eNotImplementedYet, KaString(what) + L" waits for KaDbBlockTableRecord");
}

KaDbHostAppServices* hostOf(const KaDbDatabase* pDb)
{
  return pDb ? pDb->appServices() : nullptr;
}

// ---- What the database and the loaders below ask of the table ----

const KaDbBlockTable* blockTableOf(const KaDbObject* pTable)
{
  const KaDbBlockTable* pBlocks = KaDbBlockTable::desc() && pTable && pTable->isKindOf(KaDbBlockTable::desc())
                                      ? static_cast<const KaDbBlockTable*>(pTable)
                                      : nullptr;
  // A table the file module carries, or something else in its place: what is asked waits for the class.
  if (!pBlocks)
    throw KaError(eNotImplementedYet, L"the drawing's block table is no KaDbBlockTable (" +
                                          (pTable ? kaDbGetObjectName(pTable) : KaString(L"none")) +
                                          L"): its blocks wait for the table's class");
  return pBlocks;
}

} // namespace

KaDbObjectId KaDbBlockTableImpl::modelSpaceOf(const KaDbObject* pTable)
{
  return blockTableOf(pTable)->getModelSpaceId();
}

KaDbObjectId KaDbBlockTableImpl::paperSpaceOf(const KaDbObject* pTable)
{
  return blockTableOf(pTable)->getPaperSpaceId();
}

void KaDbBlockTableImpl::endOfLoad(KaDbObject* pTable, bool update, bool eraseUnreferenced)
{
  const KaDbBlockTable* pBlocks = blockTableOf(pTable);
  Impl* pImpl = Impl::getImpl(pBlocks);
  // Dynamic block names, deferred block-begin names and entity-list checks are the block records' own.
  for (const KaDbObjectId& id : pImpl->items())
    if (!id.isNull() && isBlockRecord(id.openObject(KaDb::kForRead, true).get()))
      waitsForBlockRecords(L"the end of a load with blocks");
  if (update)
    pImpl->updateAnonymousBlocks(eraseUnreferenced);
}

// ---- Implementation ----

KaDbBlockTableImpl* KaDbBlockTableImpl::getImpl(const KaDbBlockTable* pTable)
{
  return static_cast<KaDbBlockTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbBlockTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  KaRxClass* pBlockRecord = blockRecordClass();
  return pClass && pBlockRecord && pClass->isDerivedFrom(pBlockRecord);
}

KaString KaDbBlockTableImpl::recordName(const KaDbObject* pObject)
{
  KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(pObject);
  return pRecord.isNull() ? KaString() : KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->getName();
}

bool KaDbBlockTableImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (saveType != KaDb::kDwg && version <= KaDb::kDHL_R12)
  {
    // Renaming the two blocks is the block records' own business; records a module carries are
    // written in R12's form by that module.
    for (const KaDbObjectId& id : {KaDbObjectId(m_modelSpaceId), KaDbObjectId(m_paperSpaceId)})
      if (isBlockRecord(id.safeOpenObject(KaDb::kForRead).get()))
        waitsForBlockRecords(L"naming the model-space and paper-space blocks for R12 DXF");
  }
  return KaDbSymbolTableImpl::decomposeObject(pObject, saveType, version);
}

void KaDbBlockTableImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableImpl::audit(pAudit);
  if (!pAudit)
    return;
  KaDbDatabase* pDb = m_pDatabase;
  KaDbHostAppServices* pHost = hostOf(pDb);
  auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  const bool fix = pAudit->fixErrors();
  KaDbObjectPtr pTable = m_id.openObject(KaDb::kForRead, true);
  int count = 0;
  auto report = [&](const KaString& value, unsigned fixText) {
    ++count;
    pAudit->printError(pTable.get(), value, text(563), text(fixText));
  };

  // Entries of another class are the common audit's; the two slots' records must not be entries too.
  for (const KaDbObjectId& id : items())
  {
    if (id.isNull() || id.isErased() || (id != m_modelSpaceId && id != m_paperSpaceId))
      continue;
    report(text(683, id == m_modelSpaceId ? L"*Model_Space" : L"*Paper_Space"), 582);
    if (fix)
    {
      KaSmartPtr<KaDbBlockTable> pWritable = KaDbBlockTable::cast(pTable.get());
      if (!pWritable.isNull())
        KaDbSymbolTableImpl::removeRecord(pWritable.get(), id);
    }
  }
  for (const KaDbObjectId& id : items())
    if (fix && !id.isNull() && !id.isErased() && isBlockRecord(id.openObject(KaDb::kForRead).get()))
      waitsForBlockRecords(L"the audit of a block's indexed name and inserts");

  for (int slot = 0; slot < 2; ++slot)
  {
    const KaDbObjectId id = slot == 0 ? KaDbObjectId(m_modelSpaceId) : KaDbObjectId(m_paperSpaceId);
    const KaString name = slot == 0 ? KaDbSymUtil::blockModelSpaceName() : KaDbSymUtil::blockPaperSpaceName();
    KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead);
    if (pRecord.isNull())
    {
      // Making the missing block is refused before it is counted: no repair is reported unmade.
      if (fix)
        waitsForBlockRecords(L"creating a missing model-space or paper-space block");
      report(text(770, name.c_str()), 581);
      continue;
    }
    // The name check and the emptied list of inserts are the block record's.
    if (isBlockRecord(pRecord.get()))
      waitsForBlockRecords(L"the audit of the model-space and paper-space blocks");
  }
  if (count == 0)
    return;
  pAudit->errorsFound(count);
  if (fix)
    pAudit->errorsFixed(count);
}

void KaDbBlockTableImpl::updateAnonymousBlocks(bool eraseUnreferenced)
{
  std::vector<KaDbObjectId> kept;
  kept.reserve(itemCount());
  for (const KaDbObjectId& id : items())
  {
    if (id.isNull() || id.isErased())
      continue;
    // A block's indexed name follows its position, and anonymous blocks nothing referenced may go:
    // refused before the table changes.
    if (isBlockRecord(id.openObject(KaDb::kForRead, true).get()))
      waitsForBlockRecords(eraseUnreferenced ? L"the erasure of unreferenced anonymous blocks"
                                             : L"the indexed names of blocks");
    kept.push_back(id);
  }
  clear();
  reserve(kept.size());
  for (const KaDbObjectId& id : kept)
    pushBack(id);
  needSorting();
  sort();
}

void KaDbBlockTableImpl::swapPaperSpaceId(KaDbBlockTable* pTable, const KaDbObjectId& newId)
{
  pTable->assertReadEnabled();
  Impl* pImpl = getImpl(pTable);
  bool found = false;
  for (const KaDbObjectId& id : pImpl->items())
    found = found || id == newId;
  if (!found)
    throw KaError(eInvalidDrawing, KaString(L"the new paper-space block is not in the block table"));
  KaDbObjectPtr pOld = KaDbObjectId(pImpl->m_paperSpaceId).safeOpenObject(KaDb::kForWrite, true);
  KaDbObjectPtr pNew = newId.safeOpenObject(KaDb::kForWrite, true);
  waitsForBlockRecords(L"switching the paper-space block");
}

// ---- Table ----

KaDbBlockTable::KaDbBlockTable() : KaDbSymbolTable(new KaDbBlockTableImpl) {}

KaDbBlockTable::KaDbBlockTable(KaDbBlockTableImpl* pImpl) : KaDbSymbolTable(pImpl) {}

KaDbObjectId KaDbBlockTable::getModelSpaceId() const
{
  return Impl::getImpl(this)->m_modelSpaceId;
}

KaDbObjectId KaDbBlockTable::getPaperSpaceId() const
{
  return Impl::getImpl(this)->m_paperSpaceId;
}

KaSmartPtr<KaDbSymbolTableRecord> KaDbBlockTable::getAt(const wchar_t* name, KaDb::OpenMode mode,
                                                        bool openErasedRecord) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  const KaString key(name);
  KaDbObjectId id;
  if (KaDbSymUtil::isBlockModelSpaceName(key))
    id = pImpl->m_modelSpaceId;
  else if (KaDbSymUtil::isBlockPaperSpaceName(key))
    id = pImpl->m_paperSpaceId;
  else
    id = pImpl->getRecordAt(key, openErasedRecord);
  if (id.isNull())
    return KaSmartPtr<KaDbSymbolTableRecord>();
  return KaDbSymbolTableRecord::cast(id.openObject(mode, openErasedRecord).get());
}

KaDbObjectId KaDbBlockTable::getAt(const wchar_t* name, bool getErasedRecord) const
{
  const Impl* pImpl = Impl::getImpl(this);
  const KaString key(name);
  // The two slots by the names their records have now (an R12 save renames them).
  for (const KaDbObjectId& id : {KaDbObjectId(pImpl->m_modelSpaceId), KaDbObjectId(pImpl->m_paperSpaceId)})
  {
    if (id.isNull())
      continue;
    KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead, true);
    if (!pRecord.isNull() && sameNoCase(Impl::recordName(pRecord.get()), key))
      return id;
  }
  return pImpl->getRecordAt(key, getErasedRecord);
}

bool KaDbBlockTable::has(const wchar_t* name) const
{
  assertReadEnabled();
  const KaString key(name);
  if (KaDbSymUtil::isBlockModelSpaceName(key) || KaDbSymUtil::isBlockPaperSpaceName(key))
    return true;
  return KaDbSymbolTable::has(name);
}

bool KaDbBlockTable::has(const KaDbObjectId& id) const
{
  assertReadEnabled();
  if (id.isNull())
    return false;
  const Impl* pImpl = Impl::getImpl(this);
  if (id == pImpl->m_modelSpaceId || id == pImpl->m_paperSpaceId)
    return true;
  return KaDbSymbolTable::has(id);
}

KaSmartPtr<KaDbSymbolTableIterator> KaDbBlockTable::newIterator(bool atBeginning, bool skipDeleted) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  KaSmartPtr<KaDbSymbolTableIterator> pIterator = KaRxObjectImpl<KaDbBlockTableIterator>::createObject(
      new KaDbBlockTableIteratorImpl(pImpl->items(), pImpl->m_modelSpaceId, pImpl->m_paperSpaceId));
  pIterator->start(atBeginning, skipDeleted);
  return pIterator;
}

KaDbObjectId KaDbBlockTable::add(KaDbSymbolTableRecord* pRecord)
{
  assertWriteEnabled(false);
  if (!isBlockRecord(pRecord))
    throw KaError(eInvalidInput, KaString(L"only block table records go into the block table"));
  waitsForBlockRecords(L"adding a block");
}

KaResult KaDbBlockTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbSymbolTable::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_modelSpaceId = pFiler->rdHardOwnershipId();
  pImpl->m_paperSpaceId = pFiler->rdHardOwnershipId();
  return eOk;
}

void KaDbBlockTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTable::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrHardOwnershipId(pImpl->m_modelSpaceId);
  pFiler->wrHardOwnershipId(pImpl->m_paperSpaceId);
}
