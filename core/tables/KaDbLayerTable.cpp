/*
 * Works out which layers are in use or unreconciled, and puts right a table whose layer "0" is
 * missing or not first. The queries walk the table with a new iterator and open each record by its
 * id. Usage is kept as a flag on the records themselves, so it is only as fresh as the last
 * generateUsageData() call. The audit works in a fixed order: the base class's checks, then the
 * existence of layer "0", then its place, then the error counts.
 */
#include "KaDbLayerTable.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableIterator.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbLayerTable, KaDbSymbolTable, 50);

// The KaDbLayerTableImpl made here is what the static cast in getImpl() relies on.
KaDbLayerTable::KaDbLayerTable() : KaDbSymbolTable(new KaDbLayerTableImpl) {}

KaDbLayerTableImpl* KaDbLayerTableImpl::getImpl(const KaDbLayerTable* pTable)
{
  return static_cast<KaDbLayerTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbLayerTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbLayerTableRecord::desc());
}

void KaDbLayerTable::generateUsageData()
{
  assertReadEnabled();
  KaSmartPtr<KaDbSymbolTableIterator> pIt = newIterator(true, true);
  if (pIt.isNull() || pIt->done())
    return;
  // The first record (layer "0" of an audited table) is left as it is.
  pIt->step(true, true);
  // Every layer after the first is marked as used and collected; purge() then narrows the array to
  // those nothing references, and only these are marked unused. With layers 0, A and B where only
  // A is referenced, the array goes from A, B to B.
  KaDbObjectIdArray unused;
  for (; !pIt->done(); pIt->step(true, true))
  {
    const KaDbObjectId id = pIt->getRecordId();
    unused.append(id);
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
    if (!pLayer.isNull())
      KaDbLayerTableRecordImpl::getImpl(pLayer.get())->setInUse(true);
  }
  if (unused.isEmpty())
    return;
  database()->purge(unused);
  for (const KaDbObjectId& id : unused)
  {
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(id.safeOpenObject(KaDb::kForRead, true).get());
    if (!pLayer.isNull())
      KaDbLayerTableRecordImpl::getImpl(pLayer.get())->setInUse(false);
  }
}

bool KaDbLayerTable::hasUnreconciledLayers() const
{
  assertReadEnabled();
  KaSmartPtr<KaDbSymbolTableIterator> pIt = newIterator(true, true);
  if (pIt.isNull())
    return false;
  for (; !pIt->done(); pIt->step(true, true))
    if (!KaDbLayerTableRecord::isReconciled(pIt->getRecordId()))
      return true;
  return false;
}

KaResult KaDbLayerTable::getUnreconciledLayers(KaArray<KaDbObjectId>& ids) const
{
  assertReadEnabled();
  KaSmartPtr<KaDbSymbolTableIterator> pIt = newIterator(true, true);
  if (pIt.isNull())
    return eOk;
  ids.clear();
  for (; !pIt->done(); pIt->step(true, true))
    if (!KaDbLayerTableRecord::isReconciled(pIt->getRecordId()))
      ids.append(pIt->getRecordId());
  return eOk;
}

KaResult KaDbLayerTable::subGetClassID(KaString*) const
{
  return eNotImplementedYet;
}

namespace
{
// The host's message for the code when there is a host, else the built-in English text; the second
// overload also puts a number into it.
KaString text(KaDbHostAppServices* pHost, unsigned code, const wchar_t* fallback)
{
  return pHost ? pHost->formatMessage(code) : KaString(fallback);
}

KaString text(KaDbHostAppServices* pHost, unsigned code, const wchar_t* fallback, int value)
{
  return pHost ? pHost->formatMessage(code, value) : KaString().format(fallback, value);
}
} // namespace

void KaDbLayerTableImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableImpl::audit(pAudit);
  KaDbObjectPtr pObject = m_id.safeOpenObject(KaDb::kForRead);
  auto* pTable = static_cast<KaDbLayerTable*>(pObject.get());
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  const bool fix = pAudit->fixErrors();
  int errors = 0;
  // Each problem is counted and printed whether or not fixing is on; only the repair depends on
  // it.
  const KaString zero = KaDbSymUtil::layerZeroName();
  if (!pTable->has(zero))
  {
    ++errors;
    pAudit->printError(pTable, text(pHost, 522, L"Layer 0 missing"), text(pHost, 563, L"Invalid"),
                       text(pHost, 581, L"Created"));
    if (fix)
    {
      KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
      // Named before it is added, so that the table takes the record in as "0" and the lookup
      // below finds it.
      pLayer->setName(zero);
      pTable->upgradeOpen();
      const KaDbObjectId id = pTable->add(pLayer.get());
      // A drawing without the root dictionary (one of R12) has no plot style names: the layer reads the default.
      const KaDbObjectId dictId = database()->getPlotStyleNameDictionaryId(true);
      if (!dictId.isNull())
      {
        KaSmartPtr<KaDbDictionaryWithDefault> pDict =
            KaDbDictionaryWithDefault::cast(dictId.safeOpenObject(KaDb::kForRead).get());
        if (!pDict.isNull())
          pLayer->setPlotStyleName(pDict->defaultId());
      }
      if (pHost)
        pHost->warning(L"LAYER handle " + id.getHandle().ascii() + L": added as layer \"0\", which every drawing has");
    }
  }
  // Looked up afresh, so a layer just added is checked as well: if it landed at index 2 behind two
  // others, that counts as a second error and it is moved to the front. A layer that is missing
  // and was not added gives -1 and is not reported twice.
  const KaDbObjectId zeroId = pTable->getAt(zero);
  const int index = zeroId.isNull() ? -1 : getIndexById(zeroId);
  if (index > 0)
  {
    ++errors;
    pAudit->printError(pTable, text(pHost, 523, L"Layer 0 has invalid index %d", index), text(pHost, 552, L"Not %d", 0),
                       text(pHost, 572, L"Set to %d", 0));
    if (fix)
    {
      pTable->upgradeOpen();
      pTable->assertWriteEnabled();
      makeRecordFirst(zeroId);
    }
  }
  if (errors > 0)
  {
    pAudit->errorsFound(errors);
    if (fix)
      pAudit->errorsFixed(errors);
  }
}
