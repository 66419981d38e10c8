/*
 * Keeps block records in two places: the model space and the current paper space in slot ids, the
 * other blocks in the inherited name index. add() picks the place from the record's name, and
 * lookups try the slots before they fall back on the index. The index knows nothing of the slots,
 * so counting, DXF order, auditing and DWG filing treat them separately here. After a load
 * endOfLoad() can have the index compacted, completed with missing name indexes and sorted, and
 * swapPaperSpaceId() exchanges the current paper space with an indexed block.
 */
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
#include "KaError_DuplicateRecordName.h"

#include <algorithm>

#include <cwchar>
#include <cwctype>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbBlockTable, KaDbSymbolTable, 48);

namespace
{
using Impl = KaDbBlockTableImpl;

// Both strings must be non-null, since their first characters are read at once. "*U1" against
// "*Model_Space" passes that first test and is told apart by the full comparison.
bool sameNoCase(const wchar_t* a, const wchar_t* b)
{
  // Most names looked up differ from the space names at once (an insert's block against *Model_Space).
  if (*a != *b && std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
    return false;
  return std::wcscmp(a, b) == 0 || ::wcscasecmp(a, b) == 0;
}

// Looked up by name on each call; the result can be null, so callers test it before use.
KaRxClass* blockRecordClass()
{
  return KaViVezaClassTable::desc(L"KaDbBlockTableRecord");
}

bool isBlockRecord(const KaDbObject* pObject)
{
  KaRxClass* pClass = blockRecordClass();
  return pObject && pClass && pObject->isKindOf(pClass);
}

KaDbHostAppServices* hostOf(const KaDbDatabase* pDb)
{
  return pDb ? pDb->appServices() : nullptr;
}

// ---- What the database and the loaders below ask of the table ----

const KaDbBlockTable* blockTableOf(const KaDbObject* pTable)
{
  // Null when the class is not registered, when there is no table, or when the object is of
  // another class. The two throws below separate the first case from the others, so callers get a
  // usable pointer or an exception.
  const KaDbBlockTable* pBlocks = KaDbBlockTable::desc() && pTable && pTable->isKindOf(KaDbBlockTable::desc())
                                      ? static_cast<const KaDbBlockTable*>(pTable)
                                      : nullptr;
  // Before the core library registers the class nothing can be asked (3); an object of another class in the
  // table's place (a damaged file) is named.
  if (!KaDbBlockTable::desc())
    throw KaError(eNotImplementedYet,
                  KaString(L"the drawing's blocks need the class KaDbBlockTable, not registered (the core library is not started)"));
  if (!pBlocks)
    throw KaError(eNotThatKindOfClass, L"the drawing's block table is no KaDbBlockTable (" +
                                           (pTable ? kaDbGetObjectName(pTable) : KaString(L"none")) + L")");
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
  // The table is checked even when update is false, so a wrong object throws in either case.
  const KaDbBlockTable* pBlocks = blockTableOf(pTable);
  Impl* pImpl = Impl::getImpl(pBlocks);
  if (update)
    pImpl->updateAnonymousBlocks(eraseUnreferenced);
}

// ---- Implementation ----

KaDbBlockTableImpl* KaDbBlockTableImpl::getImpl(const KaDbBlockTable* pTable)
{
  return static_cast<KaDbBlockTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

// Until the block record class can be found, no class is accepted.
bool KaDbBlockTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  KaRxClass* pBlockRecord = blockRecordClass();
  return pClass && pBlockRecord && pClass->isDerivedFrom(pBlockRecord);
}

KaString KaDbBlockTableImpl::recordName(const KaDbObject* pObject)
{
  // getName() gives the name with its index, such as "*U5", where m_name may hold just the base
  // "*U". What is no symbol table record casts to null and gives an empty string.
  KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(pObject);
  return pRecord.isNull() ? KaString() : KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->getName();
}

bool KaDbBlockTableImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // R12 DXF keeps no block records: the blocks are written with their BLOCK markers, under the names the
  // file module gives the model and paper space there.
  return KaDbSymbolTableImpl::decomposeObject(pObject, saveType, version);
}

// Gives 0 to 2: an empty slot or an erased record does not count, so a live model space beside an
// empty paper slot gives 1.
int KaDbBlockTableImpl::slotRecordCount() const
{
  int n = 0;
  for (const KaDbObjectId& id : {KaDbObjectId(m_modelSpaceId), KaDbObjectId(m_paperSpaceId)})
    n += !id.isNull() && !id.isErased() ? 1 : 0;
  return n;
}

std::vector<KaDbObjectId> KaDbBlockTableImpl::dxfRecordIds(const KaDbFiler* pFiler, bool visRetain) const
{
  // The two slots' records first: they are no items of the index.
  std::vector<KaDbObjectId> ids;
  for (const KaDbObjectId& id : {KaDbObjectId(m_modelSpaceId), KaDbObjectId(m_paperSpaceId)})
    if (!id.isNull() && !id.isErased())
      ids.push_back(id);
  // A damaged index can list a slot's record as well (audit() looks for that), so the slot ids are
  // filtered out to keep them from appearing twice.
  for (const KaDbObjectId& id : KaDbSymbolTableImpl::dxfRecordIds(pFiler, visRetain))
    if (id != m_modelSpaceId && id != m_paperSpaceId)
      ids.push_back(id);
  return ids;
}

// The common audit runs first, even with no audit info. Two passes follow: the first looks for
// slot records that are also index entries, the second for slots whose record does not open. Each
// finding goes through report(), and the total is passed on once at the end.
void KaDbBlockTableImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableImpl::audit(pAudit);
  if (!pAudit)
    return;
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = hostOf(pDb);
  // Without a host the messages come out empty, but the errors are still counted and printed.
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

  for (int slot = 0; slot < 2; ++slot)
  {
    const KaDbObjectId id = slot == 0 ? KaDbObjectId(m_modelSpaceId) : KaDbObjectId(m_paperSpaceId);
    const KaString name = slot == 0 ? KaDbSymUtil::blockModelSpaceName() : KaDbSymUtil::blockPaperSpaceName();
    KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead);
    if (pRecord.isNull())
    {
      report(text(770, name.c_str()), 581);
      if (fix && blockRecordClass())
      {
        KaSmartPtr<KaDbBlockTable> pWritable = KaDbBlockTable::cast(pTable.get());
        KaSmartPtr<KaDbSymbolTableRecord> pNew = KaDbSymbolTableRecord::cast(blockRecordClass()->create().get());
        if (!pWritable.isNull() && !pNew.isNull())
        {
          // The table was opened for read above, and add() asserts that it is open for write.
          pWritable->upgradeOpen();
          // The name has to be set before add(), which refuses an empty one and uses the space
          // name to choose the slot.
          KaDbSymbolTableRecordImpl::getImpl(pNew.get())->setKeyName(name);
          const KaDbObjectId added = pWritable->add(pNew.get());
          if (pHost)
            pHost->warning(KaString(L"BLOCK_RECORD handle ") + added.getHandle().ascii() + L": added, the drawing had no " +
                           name + L" block");
        }
      }
      continue;
    }
  }
  if (count == 0)
    return;
  pAudit->errorsFound(count);
  if (fix)
    pAudit->errorsFixed(count);
}

// Rebuilds the index without null and erased ids, then completes the names. Items A, null, B
// become A, B, so B moves from position 2 to 1, and that new position is what an unindexed name
// receives.
void KaDbBlockTableImpl::updateAnonymousBlocks(bool eraseUnreferenced)
{
  // The surviving ids are collected first because clear() empties the list they come from.
  std::vector<KaDbObjectId> kept;
  kept.reserve(itemCount());
  for (const KaDbObjectId& id : items())
  {
    if (id.isNull() || id.isErased())
      continue;
    kept.push_back(id);
  }
  clear();
  reserve(kept.size());
  for (const KaDbObjectId& id : kept)
    pushBack(id);
  // Anonymous blocks that have no index yet take their position; names a file gave with their index
  // keep it, as what refers to them by name does.
  KaDbObjectPtr pTable = m_id.openObject(KaDb::kForRead, true);
  auto* pSymbols = KaDbSymbolTable::cast(pTable.get()).get();
  for (std::size_t i = 0; i < kept.size(); ++i)
  {
    KaDbObjectPtr pRecord = kept[i].openObject(KaDb::kForWrite, true);
    KaSmartPtr<KaDbSymbolTableRecord> pSym = KaDbSymbolTableRecord::cast(pRecord.get());
    if (pSym.isNull() || !isBlockRecord(pRecord.get()))
      continue;
    KaDbSymbolTableRecordImpl* pRecordImpl = KaDbSymbolTableRecordImpl::getImpl(pSym.get());
    // Equal names mean that no index has been given yet: a plain "*U" at position 3 takes index 3.
    // A block whose getName() already differs from m_name is left alone.
    if (pRecordImpl->getName() == pRecordImpl->m_name)
      pRecordImpl->adjustNameWithIndex(pSymbols, static_cast<int>(i));
  }
  (void)eraseUnreferenced; // unreferenced anonymous blocks of DWG files stay until the inserts know their blocks
  // The list was refilled and names may have changed, so the name order is marked stale and
  // rebuilt.
  needSorting();
  sort();
}

void KaDbBlockTableImpl::swapPaperSpaceId(KaDbBlockTable* pTable, const KaDbObjectId& newId)
{
  pTable->assertWriteEnabled();
  Impl* pImpl = getImpl(pTable);
  std::vector<KaDbObjectId> items = pImpl->items();
  // Only an indexed block can be swapped in. The current paper space sits in its slot, not among
  // the items, so passing its own id ends in the throw below.
  const auto at = std::find(items.begin(), items.end(), newId);
  if (at == items.end())
    throw KaError(eInvalidDrawing, KaString(L"the new paper-space block is not in the block table"));
  // Both records are opened while the items and the slot are still unchanged. The old one may be
  // null, and then its renaming below is skipped.
  KaDbObjectPtr pNew = newId.safeOpenObject(KaDb::kForWrite, true);
  KaDbObjectPtr pOld = KaDbObjectId(pImpl->m_paperSpaceId).openObject(KaDb::kForWrite, true);
  // The old paper space takes the new one's place among the items, under an indexed name.
  const KaDbObjectId oldId = pImpl->m_paperSpaceId;
  *at = oldId;
  // The position is that of the replaced entry: with items A, N, B and N as the new paper space,
  // the list becomes A, old, B and the old block is indexed with 1.
  const int position = static_cast<int>(at - items.begin());
  pImpl->clear();
  pImpl->reserve(items.size());
  for (const KaDbObjectId& id : items)
    pImpl->pushBack(id);
  pImpl->m_paperSpaceId = newId;
  const KaString paper = KaDbSymUtil::blockPaperSpaceName();
  if (KaSmartPtr<KaDbSymbolTableRecord> p = KaDbSymbolTableRecord::cast(pNew.get()); !p.isNull())
    KaDbSymbolTableRecordImpl::getImpl(p.get())->setKeyName(paper);
  if (KaSmartPtr<KaDbSymbolTableRecord> p = KaDbSymbolTableRecord::cast(pOld.get()); !p.isNull())
  {
    KaDbSymbolTableRecordImpl* pOldImpl = KaDbSymbolTableRecordImpl::getImpl(p.get());
    // The base name is set first, because the index is added to it; the plain paper-space name now
    // belongs to the new block.
    pOldImpl->m_name = paper;
    pOldImpl->adjustNameWithIndex(pTable, position);
  }
  pImpl->needSorting();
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

// Matches the slots by the fixed space names, while the overload that returns an id compares the
// names the slot records carry at that moment. An empty slot or an unknown name gives a null
// pointer.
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
  // A null name is looked up as an empty one. getErasedRecord affects only the index search: a
  // slot whose name matches is returned without asking whether its record is erased.
  const Impl* pImpl = Impl::getImpl(this);
  const wchar_t* key = name ? name : L"";
  // The two slots by the names their records have now (an R12 save renames them).
  for (const KaDbObjectId& id : {KaDbObjectId(pImpl->m_modelSpaceId), KaDbObjectId(pImpl->m_paperSpaceId)})
  {
    if (id.isNull())
      continue;
    // The name read in place where the record allows; an empty one matches only a record that opens.
    KaString copy;
    // The copy is declared outside the branch because pSlotName may point into it until the
    // comparison is done.
    const KaString* pSlotName = KaDbSymUtil::residentSymbolName(id);
    if (!pSlotName)
    {
      copy = KaDbSymUtil::getSymbolName(id);
      pSlotName = &copy;
    }
    if (sameNoCase(pSlotName->c_str(), key) &&
        (!pSlotName->isEmpty() || !id.openObject(KaDb::kForRead, true).isNull()))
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
  // Tested before the slots, since an empty slot holds a null id and would match.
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
  // The iterator takes the item list by value, so it walks a snapshot and does not see blocks
  // added later.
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
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  Impl* pImpl = Impl::getImpl(this);
  KaDbSymbolTableRecordImpl* pRecordImpl = KaDbSymbolTableRecordImpl::getImpl(pRecord);
  const KaString stored = pRecordImpl->m_name;
  if (stored.isEmpty())
    throw KaError(eEmptyRecordName);
  assertWriteEnabled();
  // The model space and the first paper space take their slots, outside the index.
  if (KaDbSymUtil::isBlockModelSpaceName(stored) || KaDbSymUtil::isBlockModelSpaceName(stored, KaDb::kDHL_R12))
  {
    // A second model space is refused, unlike a second paper space, which goes on to the index.
    if (!pImpl->m_modelSpaceId.isNull())
      throw KaError_DuplicateRecordName(pImpl->m_modelSpaceId);
    const KaDbObjectId id = KaDbSymbolTableImpl::adoptRecord(this, pDb, pRecord);
    pImpl->m_modelSpaceId = id;
    return id;
  }
  // The slot is taken only if it is empty and the name carries no index. Otherwise the block is
  // indexed: with the slot filled and 3 items, a new "*Paper_Space" becomes "*Paper_Space3" if
  // that name is free.
  if ((KaDbSymUtil::isBlockPaperSpaceName(stored) || KaDbSymUtil::isBlockPaperSpaceName(stored, KaDb::kDHL_R12)) &&
      pImpl->m_paperSpaceId.isNull() && KaDbSymUtil::isBlockPaperSpaceName(pRecordImpl->getName()))
  {
    const KaDbObjectId id = KaDbSymbolTableImpl::adoptRecord(this, pDb, pRecord);
    pImpl->m_paperSpaceId = id;
    return id;
  }
  // An anonymous block without an index is indexed under its position, or the next index that a name
  // read from a file has not taken.
  if (stored.c_str()[0] == L'*' && pRecordImpl->getName() == stored)
  {
    // With 5 items "*U" tries "*U5" first, then "*U6" and so on until findRecord() finds no such
    // name. The position it reports is not used here.
    int index = static_cast<int>(pImpl->itemCount());
    std::size_t taken = 0;
    while (pImpl->findRecord(KaString().format(L"%ls%d", stored.c_str(), index), taken, false))
      ++index;
    pRecordImpl->setKeyName(KaString().format(L"%ls%d", stored.c_str(), index));
  }
  // m_name keeps the base name, which many blocks may share; the key searched and inserted below
  // comes from getName().
  if (stored.c_str()[0] == L'*')
    pRecordImpl->m_name = stored;
  const KaString key = pRecordImpl->getName();
  std::size_t position = 0;
  // Checked before adoptRecord(), so a duplicate name throws while the record is not yet adopted.
  // The search also yields the position at which insert() keeps the name order.
  if (pImpl->findRecord(key, position, false))
    throw KaError_DuplicateRecordName(pImpl->getRecordAt(key, false));
  const KaDbObjectId id = KaDbSymbolTableImpl::adoptRecord(this, pDb, pRecord);
  pImpl->insert(id, position);
  return id;
}

KaResult KaDbBlockTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbSymbolTable::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  // Model space comes before paper space, after the common table fields, in the order
  // dwgOutFields() writes them. If the common part fails, the slots keep their values.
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
