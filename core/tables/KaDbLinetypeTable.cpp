/*
 * Keeps a drawing's linetypes, with ByBlock and ByLayer in two id slots beside the base table's
 * name index. Lookups, additions and index conversions first test for the two reserved names or
 * ids and hand the rest to the base class. Additions, file reads and repairs also copy the slot
 * ids into the database's cached ids, so slot and cache have to change together. The audit
 * inspects both slots, fills those without a live record, takes reserved names out of the ordinary
 * list, and last checks that Continuous exists and stands first.
 */
#include "KaDbLinetypeTable.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbLinetypeTableImpl.h"
#include "KaDbLinetypeTableIterator.h"
#include "KaDbLinetypeTableIteratorImpl.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbObjectNames.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaError_DuplicateRecordName.h"
#include "KaRxObjectImpl.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbLinetypeTable, KaDbSymbolTable, 56);

namespace
{
using Impl = KaDbLinetypeTableImpl;
using Slots = KaDbDatabaseFiling;

bool isByBlock(const KaString& name)
{
  return KaDbSymUtil::isLinetypeByBlockName(name);
}

bool isByLayer(const KaString& name)
{
  return KaDbSymUtil::isLinetypeByLayerName(name);
}

bool isLive(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

// One line of the drawing's log about a linetype record.
void warn(KaDbDatabase* pDb, const KaDbObjectId& id, const wchar_t* what)
{
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (pHost)
    pHost->warning(KaString(L"LTYPE handle ") + id.getHandle().ascii() + L": " + what);
}

// The linetype record code looks at these cached ids before it asks the database, so a slot
// changed without this call could leave it with a stale answer. A table outside a database has
// nothing to cache in.
void cacheInDatabase(KaDbDatabase* pDb, Slots::CachedSlot slot, const KaDbObjectId& id)
{
  if (pDb)
    KaDbDatabaseFiling(pDb).cachedId(slot) = id;
}
} // namespace

KaDbLinetypeTable::KaDbLinetypeTable() : KaDbSymbolTable(new KaDbLinetypeTableImpl)
{
}

// The cast holds because the table's constructor hands the base a KaDbLinetypeTableImpl.
KaDbLinetypeTableImpl* KaDbLinetypeTableImpl::getImpl(const KaDbLinetypeTable* pTable)
{
  return static_cast<KaDbLinetypeTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

KaDbObjectId KaDbLinetypeTable::getLinetypeByLayerId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_byLayerId;
}

KaDbObjectId KaDbLinetypeTable::getLinetypeByBlockId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_byBlockId;
}

// A reserved name goes through the id overload, which answers from the slot; other names take the
// base's own way of opening. An empty slot gives a null pointer, not an exception, and
// openErasedRecord counts for a reserved name only when the id is opened.
KaSmartPtr<KaDbSymbolTableRecord> KaDbLinetypeTable::getAt(const wchar_t* name, KaDb::OpenMode mode,
                                                           bool openErasedRecord) const
{
  const KaString text(name);
  if (!isByBlock(text) && !isByLayer(text))
    return KaDbSymbolTable::getAt(name, mode, openErasedRecord);
  const KaDbObjectId id = getAt(name, openErasedRecord);
  if (id.isNull())
    return KaSmartPtr<KaDbSymbolTableRecord>();
  return KaDbSymbolTableRecord::cast(id.openObject(mode, openErasedRecord).get());
}

// A reserved name is answered with its slot's id as it stands. getErasedRecord has no effect
// there, so the id can be null or erased and has to be tested before use.
KaDbObjectId KaDbLinetypeTable::getAt(const wchar_t* name, bool getErasedRecord) const
{
  const KaString text(name);
  if (isByBlock(text))
    return getLinetypeByBlockId();
  if (isByLayer(text))
    return getLinetypeByLayerId();
  return KaDbSymbolTable::getAt(name, getErasedRecord);
}

// The reserved names are reported as present whatever their slots hold, so true here does not
// promise a non-null id from getAt().
bool KaDbLinetypeTable::has(const wchar_t* name) const
{
  const KaString text(name);
  return isByBlock(text) || isByLayer(text) || KaDbSymbolTable::has(name);
}

bool KaDbLinetypeTable::has(const KaDbObjectId& id) const
{
  // Null is turned away first, since it would equal an empty slot and count as found.
  if (id.isNull())
    return false;
  if (id == getLinetypeByBlockId() || id == getLinetypeByLayerId())
    return true;
  return KaDbSymbolTable::has(id);
}

KaSmartPtr<KaDbSymbolTableIterator> KaDbLinetypeTable::newIterator(bool atBeginning, bool skipDeleted) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  // The walk gets its own list of ids and both slot ids as they are now, so records added later do
  // not appear in it.
  KaSmartPtr<KaDbSymbolTableIterator> pIter = KaRxObjectImpl<KaDbLinetypeTableIterator>::createObject(
      new KaDbLinetypeTableIteratorImpl(pImpl->items(), pImpl->m_byBlockId, pImpl->m_byLayerId));
  // The direction, the first position and the walk over the named records are set here, before the
  // caller sees the iterator.
  pIter->start(atBeginning, skipDeleted);
  return pIter;
}

// The checks come before any change: a record, of the right class, write access, and for a
// reserved name also a database and a free slot. A second ByLayer throws the duplicate error with
// the id already held, while a null or erased slot is taken over. The record is adopted before the
// slot is set, so an exception during adoption leaves the slot as it was.
KaDbObjectId KaDbLinetypeTable::add(KaDbSymbolTableRecord* pRecord)
{
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  if (!pRecord->isKindOf(KaDbLinetypeTableRecord::desc()))
    throw KaError(eNotThatKindOfClass, pRecord->isA() ? pRecord->isA()->name() : KaString());
  assertWriteEnabled();
  const KaString name = KaDbSymbolTableRecordImpl::getImpl(pRecord)->getName();
  const bool byBlock = isByBlock(name);
  if (!byBlock && !isByLayer(name))
    return KaDbSymbolTable::add(pRecord);
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  Impl* pImpl = Impl::getImpl(this);
  KaDbObjectId& slot = byBlock ? pImpl->m_byBlockId : pImpl->m_byLayerId;
  if (isLive(slot))
    throw KaError_DuplicateRecordName(slot);
  const KaDbObjectId id = KaDbSymbolTableImpl::adoptRecord(this, pDb, pRecord);
  slot = id;
  cacheInDatabase(pDb, byBlock ? Slots::kLinetypeByBlock : Slots::kLinetypeByLayer, id);
  return id;
}

KaResult KaDbLinetypeTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  const KaResult res = KaDbSymbolTable::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  // The ids follow the base's data as ByBlock, then ByLayer. dwgOutFields() writes them in the
  // same order, and changing one side alone would exchange the two linetypes.
  pImpl->m_byBlockId = pFiler->rdHardOwnershipId();
  pImpl->m_byLayerId = pFiler->rdHardOwnershipId();
  // Only a table read from a file into the filer's own database renews the cached ids; other
  // filers leave them as they are.
  if (pFiler->filerType() == KaDb::kFileFiler && database() == pFiler->database())
  {
    cacheInDatabase(database(), Slots::kLinetypeByBlock, pImpl->m_byBlockId);
    cacheInDatabase(database(), Slots::kLinetypeByLayer, pImpl->m_byLayerId);
  }
  return eOk;
}

void KaDbLinetypeTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbSymbolTable::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrHardOwnershipId(pImpl->m_byBlockId);
  pFiler->wrHardOwnershipId(pImpl->m_byLayerId);
}

// ---- Implementation ----

KaDbObjectId KaDbLinetypeTableImpl::getByIndex(int index) const
{
  // The two reserved indexes, 32767 and 32766, are caught before the base could take them for
  // positions in its list.
  if (index == kByLayerIndex)
    return m_byLayerId;
  if (index == kByBlockIndex)
    return m_byBlockId;
  return KaDbSymbolTableImpl::getByIndex(index);
}

int KaDbLinetypeTableImpl::getIndexById(const KaDbObjectId& id) const
{
  // A null id counts as ByLayer. It is tested before ByBlock, so it cannot match an empty ByBlock
  // slot.
  if (id.isNull() || id == m_byLayerId)
    return kByLayerIndex;
  if (id == m_byBlockId)
    return kByBlockIndex;
  return KaDbSymbolTableImpl::getIndexById(id);
}

KaString KaDbLinetypeTableImpl::getNameByIndex(int index) const
{
  if (index == kByLayerIndex)
    return KaDbSymUtil::linetypeByLayerName();
  if (index == kByBlockIndex)
    return KaDbSymUtil::linetypeByBlockName();
  return KaDbSymbolTableImpl::getNameByIndex(index);
}

int KaDbLinetypeTableImpl::getIndexByName(const KaString& name) const
{
  if (isByLayer(name))
    return kByLayerIndex;
  if (isByBlock(name))
    return kByBlockIndex;
  return KaDbSymbolTableImpl::getIndexByName(name);
}

bool KaDbLinetypeTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbLinetypeTableRecord::desc());
}

std::vector<KaDbObjectId> KaDbLinetypeTableImpl::dxfRecordIds(const KaDbFiler* pFiler, bool) const
{
  std::vector<KaDbObjectId> ids;
  const bool r12 = pFiler->dwgVersion() <= KaDb::kDHL_R12;
  // ByBlock comes out before ByLayer, and both before the ordinary records. For R12 both are
  // dropped, and the drop is logged only when a file is being written.
  for (const KaDbObjectId& id : {m_byBlockId, m_byLayerId})
  {
    if (!isWrittenToDxf(id, true))
      continue;
    if (!r12)
      ids.push_back(id);
    else if (pFiler->filerType() == KaDb::kFileFiler)
      warn(database(), id,
           (L"left out, DXF " + KaDb::DwgVersionToStr(pFiler->dwgVersion()) + L" has no ByBlock and ByLayer linetypes").c_str());
  }
  // Dependent linetypes are written whatever VISRETAIN says.
  for (const KaDbObjectId& id : items())
    if (isWrittenToDxf(id, true))
      ids.push_back(id);
  return ids;
}

void KaDbLinetypeTableImpl::ownedIds(KaDbObjectIdArray& owned) const
{
  KaDbSymbolTableImpl::ownedIds(owned);
  // The slots are members of this class that the base cannot see, so they are added here. An
  // erased id or one from another database is not reported as owned.
  for (const KaDbObjectId& id : {m_byBlockId, m_byLayerId})
    if (isLive(id) && id.database() == database())
      owned.append(id);
}

void KaDbLinetypeTableImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableImpl::audit(pAudit);
  if (!pAudit)
    return;
  KaDbLinetypeTablePtr pTable = KaDbLinetypeTable::cast(m_id.openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  // The table is open for reading only. writable() upgrades it right before a change, so an audit
  // that does not fix asks for no write access.
  const bool fix = pAudit->fixErrors();
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  // Without a host the fallback text is formatted here, so a finding still reads as a sentence.
  auto text = [&](unsigned code, const wchar_t* fallback, auto... args) {
    return pHost ? pHost->formatMessage(code, args...) : KaString().format(fallback, args...);
  };
  auto report = [&](const KaString& value, const KaString& validation, const KaString& fixText) {
    pAudit->printError(pTable.get(), value, validation, fixText);
  };
  auto writable = [&] {
    if (!pTable->isWriteEnabled())
      pTable->upgradeOpen();
  };
  const KaString invalid = text(563, L"Invalid");
  int errors = 0;
  int k = 0;
  KaDbObjectId foundBlock;
  KaDbObjectId foundLayer;

  // One row for each slot, so that both get the same treatment. The references are crossed:
  // foundOther in the ByBlock row is found in the ByLayer row, which lets a record sitting in the
  // wrong slot be offered to the right one.
  struct Reserved
  {
    KaDbObjectId Impl::*slot;
    const KaString& name;
    const KaString& otherName;
    unsigned invalidName;
    const wchar_t* invalidNameText;
    unsigned inList;
    const wchar_t* inListText;
    KaDbObjectId& found;
    KaDbObjectId& foundOther;
    Slots::CachedSlot cached;
  };
  const Reserved reserved[] = {
      {&Impl::m_byBlockId, KaDbSymUtil::linetypeByBlockName(), KaDbSymUtil::linetypeByLayerName(), 533,
       L"LineType ByBlock has invalid name \"%ls\"", 534, L"LineType ByBlock placed in ordinary list", foundBlock,
       foundLayer, Slots::kLinetypeByBlock},
      {&Impl::m_byLayerId, KaDbSymUtil::linetypeByLayerName(), KaDbSymUtil::linetypeByBlockName(), 535,
       L"LineType ByLayer has invalid name %ls", 536, L"LineType ByLayer placed in ordinary list", foundLayer,
       foundBlock, Slots::kLinetypeByLayer},
  };
  for (const Reserved& r : reserved)
  {
    KaDbObjectId& slot = this->*r.slot;
    KaDbSymbolTableRecordPtr pRecord =
        slot.isNull() ? KaDbSymbolTableRecordPtr() : KaDbSymbolTableRecord::cast(slot.openObject(KaDb::kForRead).get());
    if (pRecord.isNull())
    {
      // A slot without a record is a finding like any other: reported, and filled below when fixing.
      ++errors;
      report(text(524, L"LineType %ls missing", r.name.c_str()), invalid, text(581, L"Created"));
      if (fix)
      {
        writable();
        slot = KaDbObjectId();
      }
    }
    else if (pRecord->getName().iCompare(r.name.c_str()) != 0)
    {
      const KaString wrong = pRecord->getName();
      ++errors;
      report(text(r.invalidName, r.invalidNameText, wrong.c_str()), r.name, r.name);
      if (fix)
      {
        writable();
        // The slot is emptied before its record is placed elsewhere. If the ByBlock slot holds a
        // record named ByLayer, that record becomes foundLayer and can fill the ByLayer slot below
        // when that one has no live record. A record named DASHED goes to the ordinary list
        // instead, unless the name is already there.
        const KaDbObjectId held = slot;
        slot = KaDbObjectId();
        if (wrong.iCompare(r.otherName.c_str()) == 0)
        {
          if (r.foundOther.isNull())
            r.foundOther = held;
        }
        else if (getRecordAt(wrong, false).isNull())
        {
          // The pointer opened for reading is let go before the same record is opened for writing.
          pRecord.release();
          KaDbSymbolTableRecordPtr pMoved = KaDbSymbolTableRecord::cast(held.openObject(KaDb::kForWrite).get());
          if (!pMoved.isNull())
            pTable->KaDbSymbolTable::add(pMoved.get());
        }
      }
    }
    // The ordinary list is searched even when the slot is in order. A hit becomes the candidate
    // for the slot, ahead of a record found misplaced in the other slot, and k counts the hits to
    // take out of the list.
    const KaDbObjectId listed = getRecordAt(r.name, false);
    if (!listed.isNull())
    {
      r.found = listed;
      ++k;
      ++errors;
      report(text(r.inList, r.inListText), invalid, text(582, L"Removed"));
    }
  }

  if (fix)
  {
    // This runs only after both rows were inspected, because the record for one slot may turn up
    // while the other is checked. A slot with a live record is left alone.
    for (const Reserved& r : reserved)
    {
      KaDbObjectId& slot = this->*r.slot;
      if (isLive(slot))
        continue;
      writable();
      if (r.found.isNull())
      {
        KaDbLinetypeTableRecordPtr pNew = KaDbLinetypeTableRecord::createObject();
        // The name has to be set before add(), which chooses the slot by it.
        KaDbSymbolTableRecordImpl::getImpl(pNew.get())->setKeyName(r.name);
        slot = KaDbObjectId();
        r.found = pTable->add(pNew.get());
        warn(pDb, r.found, r.slot == &Impl::m_byBlockId ? L"added, the drawing had no ByBlock linetype"
                                                        : L"added, the drawing had no ByLayer linetype");
      }
      slot = r.found;
      cacheInDatabase(pDb, r.cached, r.found);
    }
    // When no reserved name was listed, k is 0 and the list is not walked.
    for (std::size_t i = 0; k > 0 && i < items().size(); ++i)
    {
      const KaDbObjectId id = items()[i];
      if (id.isNull() || (id != foundBlock && id != foundLayer))
        continue;
      writable();
      removeRecord(pTable.get(), id);
      // The record now sits in its slot, owned by the table still.
      --k;
    }
  }

  const KaString& continuous = KaDbSymUtil::linetypeContinuousName();
  if (getRecordAt(continuous, false).isNull())
  {
    ++errors;
    report(text(524, L"LineType %ls missing", continuous.c_str()), invalid, text(581, L"Created"));
    if (fix)
    {
      writable();
      KaDbLinetypeTableRecordPtr pNew = KaDbLinetypeTableRecord::createObject();
      KaDbSymbolTableRecordImpl::getImpl(pNew.get())->setKeyName(continuous);
      warn(pDb, pTable->add(pNew.get()), L"added, the drawing had no Continuous linetype");
    }
  }
  // Looked up again because the record may just have been added. Without fixing it can still be
  // null, and a missing Continuous is then not reported a second time for its position.
  const KaDbObjectId continuousId = getRecordAt(continuous, false);
  if (!continuousId.isNull() && !items().empty() && items().front() != continuousId)
  {
    ++errors;
    const int at = getIndexById(continuousId);
    report(text(525, L"LineType Continuous has invalid index %d", at), text(552, L"Not %d", 0),
           text(569, L"Set to %d", 0));
    if (fix)
    {
      writable();
      makeRecordFirst(continuousId);
    }
  }
  if (errors)
  {
    pAudit->errorsFound(errors);
    if (fix)
      pAudit->errorsFixed(errors);
  }
}
