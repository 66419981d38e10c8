/*
 * Ties the registered-application table to its implementation object and keeps its "ACAD" record
 * in place. The table class adds no state of its own: its constructor hands a KaDbRegAppTableImpl
 * to the base, and getImpl gets that object back. The audit runs two checks in a fixed order,
 * presence and then position, and reports one total at the end. The second check looks the record
 * up afresh, so it also covers a record the first has just added.
 */
#include "KaDbRegAppTable.h"
#include "KaDbObjectNames.h"
#include "KaDbRegAppTableImpl.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbRegAppTable, KaDbSymbolTable, 66);

KaDbRegAppTable::KaDbRegAppTable() : KaDbSymbolTable(new KaDbRegAppTableImpl)
{
}

KaDbRegAppTableImpl* KaDbRegAppTableImpl::getImpl(const KaDbRegAppTable* pTable)
{
  // The cast is unchecked; it holds because the constructor installs a KaDbRegAppTableImpl.
  return static_cast<KaDbRegAppTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbRegAppTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbRegAppTableRecord::desc());
}

void KaDbRegAppTableImpl::auditDefaultObjects(KaDbAuditInfo* pAudit)
{
  // A table that does not open through its own id ends the audit with nothing counted or reported.
  KaDbRegAppTablePtr pTable = KaDbRegAppTable::cast(m_id.safeOpenObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  auto text = [&](unsigned code, const wchar_t* fallback, int n = 0) {
    return pHost ? pHost->formatMessage(code, n) : KaString().format(fallback, n);
  };
  const bool repair = !pAudit || pAudit->fixErrors();
  int errors = 0;
  const KaString& acad = KaDbSymUtil::regAppAcadName();
  if (getRecordAt(acad, false).isNull())
  {
    ++errors;
    KaDbObjectId made;
    if (repair)
    {
      KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
      pRecord->setName(acad);
      // The table was opened for reading, and adding a record needs it open for writing.
      pTable->upgradeOpen();
      made = pTable->add(pRecord.get());
    }
    // A record made is named as warnings name objects, so that a conversion's log says what it added.
    if (pAudit && made.isNull())
      pAudit->printError(pTable.get(), text(527, L"RegApp ACAD missing"), text(563, L"Invalid"), text(581, L"Created"));
    else if (pAudit)
      pAudit->printError(kaDbGetWarningName(made), text(527, L"RegApp ACAD missing"), text(563, L"Invalid"),
                         text(581, L"Created"));
  }
  // When the record is missing and was not made, this id is null and the position check is
  // skipped, so the absence counts as one error and not two.
  const KaDbObjectId id = getRecordAt(acad, false);
  if (!id.isNull() && !items().empty() && items().front() != id)
  {
    ++errors;
    // Read before makeRecordFirst changes the order, so that the message names the old position.
    const int at = getIndexById(id);
    if (pAudit)
      pAudit->printError(pTable.get(), text(528, L"RegApp ACAD has invalid index %d", at), text(552, L"Not %d", 0),
                         text(569, L"Set to %d", 0));
    if (repair)
    {
      // The add above may have upgraded the table already, so the open state is tested first.
      if (!pTable->isWriteEnabled())
        pTable->upgradeOpen();
      makeRecordFirst(id);
    }
  }
  if (pAudit && errors)
  {
    pAudit->errorsFound(errors);
    if (repair)
      pAudit->errorsFixed(errors);
  }
}
