/*
 * Manages the viewport-entity table, whose records may share names and are told apart by the
 * viewport each refers to. Adding takes a special path for the second record, saving to newer DWG
 * erases the table, and the audit reports records that have lost their viewport. Rebuilding and
 * link checking are done through function pointers that higher code must install first; without an
 * updater, updateVxTable throws.
 */
#include "KaDbVXTable.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbVXTableImpl.h"
#include "KaDbVXTableRecord.h"
#include "KaDbVXTableRecordImpl.h"
#include "KaError_DuplicateRecordName.h"

#include <atomic>

#include <atomic>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbVXTable, KaDbSymbolTable, 70);

KaDbVXTableImpl* KaDbVXTableImpl::getImpl(const KaDbVXTable* pTable)
{
  return static_cast<KaDbVXTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbVXTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbVXTableRecord::desc());
}

bool KaDbVXTableImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // Only DWG after 2000 goes on to the erase below. DXF saves and older DWG call the object-level
  // step directly, passing over the symbol table's own.
  if (saveType != KaDb::kDwg || version <= KaDb::kDHL_2000)
    return KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  // The base step runs while the table is still live, and its answer is kept across the erase.
  const bool deeper = KaDbSymbolTableImpl::decomposeObject(pObject, saveType, version);
  pObject->erase(true);
  return deeper;
}

// One record without a viewport is allowed beside a good one. Records holding none, none and a
// live viewport give one error, for the second; a single record holding none gives error 675. The
// result is false even when everything found was fixed.
bool KaDbVXTableImpl::auditVX(KaDbAuditInfo* pAudit)
{
  if (!pAudit)
    throw KaError(eNullObjectPointer);
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  auto text = [&](unsigned id) { return pHost ? pHost->formatMessage(id) : KaString(); };
  const bool fix = pAudit->fixErrors();
  KaDbObjectPtr pTable = m_id.openObject(KaDb::kForRead, true);
  int errors = 0;
  // Counts the error and prints it under the table, or under the name of its id when the table
  // does not open.
  auto report = [&](unsigned value) {
    ++errors;
    if (!pTable.isNull())
      pAudit->printError(pTable.get(), text(value), text(563), text(582));
    else
      pAudit->printError(kaDbGetObjectIdName(m_id), text(value), text(563), text(582));
  };

  KaDbVXTableRecordPtr pEmpty;
  bool good = false;
  // The ids are held in a vector of their own, so erasing records does not disturb the walk.
  const std::vector<KaDbObjectId> records = items();
  for (const KaDbObjectId& id : records)
  {
    if (id.isNull() || id.isErased())
      continue;
    KaDbVXTableRecordPtr pRecord = KaDbVXTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    if (pRecord.isNull())
    {
      report(548);
      break;
    }
    const KaDbObjectId viewportId = pRecord->viewportEntityId();
    if (viewportId.isNull())
    {
      if (pEmpty.isNull())
      {
        pEmpty = pRecord;
        continue;
      }
      report(709);
      if (fix)
        pRecord->erase(true);
      continue;
    }
    if (viewportId.openObject(KaDb::kForRead).isNull())
    {
      report(710);
      if (fix)
        pRecord->erase(true);
      continue;
    }
    good = true;
  }
  // Whether the spare empty record is a fault is known only after the walk, since a good record
  // may follow it.
  if (!good && !pEmpty.isNull())
  {
    report(675);
    if (fix)
      pEmpty->erase(true);
  }
  if (errors == 0)
    return true;
  pAudit->errorsFound(errors);
  if (fix)
    pAudit->errorsFixed(errors);
  return false;
}

KaDbVXTable::KaDbVXTable() : KaDbSymbolTable(new KaDbVXTableImpl) {}

KaDbVXTable::KaDbVXTable(KaDbVXTableImpl* pImpl) : KaDbSymbolTable(pImpl) {}

// The item count before adding picks the path: with one item the record becomes "1", while with
// none or with two and more it keeps its name and is appended.
KaDbObjectId KaDbVXTable::add(KaDbSymbolTableRecord* pRecord)
{
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  assertWriteEnabled();
  KaDbVXTableImpl* pImpl = KaDbVXTableImpl::getImpl(this);
  if (pImpl->itemCount() == 1)
  {
    // Names need not be unique here, but the second record's must be.
    const KaString one(L"1");
    // Checked before setName, so a refused record keeps its old name. Finding the record itself
    // under "1" is no conflict.
    if (const KaDbObjectId holder = pImpl->getRecordAt(one, false); !holder.isNull() && holder != pRecord->objectId())
      throw KaError_DuplicateRecordName(holder);
    pRecord->setName(one);
    return KaDbSymbolTable::add(pRecord);
  }
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  // The record needs its id from the database before the table can list it.
  const KaDbObjectId id = KaDbSymbolTableImpl::adoptRecord(this, pDb, pRecord);
  pImpl->pushBack(id);
  return id;
}

namespace
{
// Atomic, so one thread may install the function while another reads it.
std::atomic<KaDbVXTableImpl::Updater> g_updater{nullptr};
}

void KaDbVXTableImpl::setUpdater(Updater updater)
{
  g_updater = updater;
}

KaDbVXTableImpl::Updater KaDbVXTableImpl::updater()
{
  return g_updater;
}

namespace
{
std::atomic<KaDbVXTableImpl::LinkCheck> g_linkCheck{nullptr};
} // namespace

void KaDbVXTableImpl::setLinkCheck(LinkCheck check)
{
  g_linkCheck = check;
}

KaDbVXTableImpl::LinkCheck KaDbVXTableImpl::linkCheck()
{
  return g_linkCheck;
}

void KaDbVXTable::updateVxTable(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // Read once into a local, so the pointer tested is the pointer called.
  const KaDbVXTableImpl::Updater update = KaDbVXTableImpl::updater();
  if (!update)
    throw KaError(eNotImplementedYet, L"KaDbVXTable::updateVxTable needs the viewports of the core library, not installed");
  update(pDb);
}
