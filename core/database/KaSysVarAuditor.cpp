/*
 * Does the lookups, repairs and report lines behind the auditor's rules. A reference check settles
 * the null and missing-database cases first, then whether the drawing can be judged at all, and
 * only then tests the object itself; what cannot be judged comes back as kNotModelled, so that it
 * is neither reported nor overwritten. The repair functions find or make a replacement id and give
 * null when there is none. The rest name owners, subjects and values and count the findings.
 */
#include "KaSysVarAuditor.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbSymbolTableAccess.h"
#include "KaDbTablesAudit.h"
#include "KaDbUnitsFormatter.h"
#include "KaDbUtils.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"

#include <cstdarg>

namespace
{
KaRxClass* classNamed(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()) : nullptr;
}

// An object the file module keeps as it read it (its class is one of the module's carriers): the core
// cannot look inside it.
bool isCarried(const KaDbObject* pObject)
{
  const KaRxClass* pClass = pObject ? pObject->isA() : nullptr;
  // A prefix test: a class whose name merely begins this way counts too. A null object is not
  // carried.
  return pClass && pClass->name().find(L"KaDbDxfRaw") == 0;
}

// The object of an id, open for read, or null (missing, erased, of another drawing).
KaDbObjectPtr openLive(KaDbDatabase* pDb, const KaDbObjectId& id)
{
  if (id.isNull() || id.isErased() || id.database() != pDb)
    return KaDbObjectPtr();
  try
  {
    return id.openObject(KaDb::kForRead);
  }
  catch (const KaError&)
  {
    return KaDbObjectPtr();
  }
}

// The object must not be null. The carrier test comes first, because a carrier is not of the named
// class and would otherwise be called bad.
KaSysVarReferenceCheck checkClass(const KaDbObject* pObject, const wchar_t* className)
{
  if (isCarried(pObject))
    return KaSysVarReferenceCheck::kNotModelled;
  KaRxClass* pClass = classNamed(className);
  if (!pClass)
    return KaSysVarReferenceCheck::kNotModelled;
  return pObject->isKindOf(pClass) ? KaSysVarReferenceCheck::kGood : KaSysVarReferenceCheck::kBad;
}

// A drawing read from a file: the file module keeps the header's references to records as it read them, so
// the database's own are null until it names them. A null one says nothing then.
bool nullSaysNothing(KaDbDatabase* pDb, const KaDbObjectId& id)
{
  // With a file type of -1, a null id is a real finding and is left to the checks.
  return id.isNull() && pDb && pDb->originalFileType() != -1;
}

KaDbObjectId tableIdOf(KaDbDatabase* pDb, KaSysVarTable table)
{
  switch (table)
  {
  case kKaSysVarBlockTable:
    return pDb->getBlockTableId();
  case kKaSysVarTextStyleTable:
    return pDb->getTextStyleTableId();
  case kKaSysVarLinetypeTable:
    return pDb->getLinetypeTableId();
  case kKaSysVarLayerTable:
    return pDb->getLayerTableId();
  case kKaSysVarDimStyleTable:
    return pDb->getDimStyleTableId();
  case kKaSysVarUcsTable:
    return pDb->getUCSTableId();
  }
  // A table outside the list gives a null id, which the record check then treats as a table it
  // cannot judge.
  return KaDbObjectId();
}
} // namespace

KaString kaDbAuditMessage(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, unsigned int code, ...)
{
  va_list args;
  va_start(args, code);
  // Ends the argument list on every way out, a throwing formatMessage included. The list is handed
  // on once at most, since a used one cannot be read again.
  struct End
  {
    va_list& a;
    ~End() { va_end(a); }
  } end{args};
  KaDbBaseHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (!pHost && pAudit)
    pHost = pAudit->hostAppServices();
  if (pHost)
    return pHost->formatMessage(code, &args);
  if (KaRxSystemServices* pSystem = karxSystemServices())
    return pSystem->formatMessage(code, &args);
  // With nobody to ask, the text is the bare number, such as "Message 563".
  return KaString().format(L"Message %u", code);
}

KaSysVarReferenceCheck kaDbCheckRecordReference(KaDbDatabase* pDb, KaSysVarTable table, const KaDbObjectId& id,
                                                bool allowNull, const wchar_t* className)
{
  if (id.isNull() && allowNull)
    return KaSysVarReferenceCheck::kGood;
  // The id's own drawing stands in for a missing one, so the test for another drawing cannot fail
  // then.
  if (!pDb)
    pDb = id.database();
  if (!pDb)
    return KaSysVarReferenceCheck::kBad;
  if (nullSaysNothing(pDb, id) || !classNamed(className))
    return KaSysVarReferenceCheck::kNotModelled;
  // A table the core does not model (or none at all, which the default tables' audit reports) says nothing
  // about its records.
  const KaDbObjectId tableId = tableIdOf(pDb, table);
  KaDbObjectPtr pTable = openLive(pDb, tableId);
  const KaDbSymbolTableAccess* pAccess = kadbSymbolTableAccess();
  if (pTable.isNull() || !pAccess || !pAccess->asTable(pTable.get()))
    return KaSysVarReferenceCheck::kNotModelled;
  // A refused null is judged only after the table has proved readable; earlier, it would be
  // reported in drawings whose tables cannot be judged.
  if (id.isNull())
    return KaSysVarReferenceCheck::kBad;
  KaDbObjectPtr pRecord = openLive(pDb, id);
  if (pRecord.isNull())
    return KaSysVarReferenceCheck::kBad;
  const KaSysVarReferenceCheck byClass = checkClass(pRecord.get(), className);
  if (byClass != KaSysVarReferenceCheck::kGood)
    return byClass;
  // The right class is not enough: a record owned by anything but this table is bad.
  return pRecord->ownerId() == tableId ? KaSysVarReferenceCheck::kGood : KaSysVarReferenceCheck::kBad;
}

KaSysVarReferenceCheck kaDbCheckEntryReference(KaDbDatabase* pDb, KaSysVarDictionary dictionary,
                                               const KaDbObjectId& id, bool allowNull, const wchar_t* className)
{
  if (id.isNull() && allowNull)
    return KaSysVarReferenceCheck::kGood;
  if (!pDb)
    pDb = id.database();
  if (!pDb)
    return KaSysVarReferenceCheck::kBad;
  if (nullSaysNothing(pDb, id) || !classNamed(className))
    return KaSysVarReferenceCheck::kNotModelled;
  // Opened before the dictionary is searched, so that a carried entry is recognised before a
  // failed search can call it bad.
  KaDbObjectPtr pEntry = openLive(pDb, id);
  if (!pEntry.isNull() && isCarried(pEntry.get()))
    return KaSysVarReferenceCheck::kNotModelled;
  try
  {
    if (!kaDbIsEntryOf(pDb, dictionary, id))
      return KaSysVarReferenceCheck::kBad;
  }
  catch (const KaError& e)
  {
    // No dictionary to look in, or one the file module carries; a style whose class waits cannot be made.
    if (e.code() == eNotImplementedYet || e.code() == eNotThatKindOfClass)
      return KaSysVarReferenceCheck::kNotModelled;
    return KaSysVarReferenceCheck::kBad;
  }
  // The dictionary lists the id, but no live object opens from it.
  if (pEntry.isNull())
    return KaSysVarReferenceCheck::kBad;
  return checkClass(pEntry.get(), className);
}

KaString kaDbOpenFailureText(const KaDbObjectId& id, const wchar_t* className)
{
  try
  {
    KaDbObjectPtr pObject = id.safeOpenObject(KaDb::kForRead);
    // When the class is not registered, its test is skipped and an object that opens gives an
    // empty text.
    if (KaRxClass* pClass = classNamed(className); pClass && !pObject->isKindOf(pClass))
      throw KaError_NotThatKindOfClass(pObject->isA(), pClass);
  }
  catch (const KaError& e)
  {
    return e.description();
  }
  return KaString();
}

bool kaDbIsShapeFileStyle(const KaDbObjectId& id)
{
  const KaDbTablesAudit* pTables = kadbTablesAudit();
  if (!pTables)
    return false;
  // Passing the id's own drawing leaves only the null, erased and failed-open cases to refuse.
  KaDbObjectPtr pStyle = openLive(id.database(), id);
  return !pStyle.isNull() && pTables->isShapeFileStyle(pStyle.get());
}

KaDbObjectId kaDbAuditLayerZero(KaDbDatabase* pDb)
{
  try
  {
    return pDb->getLayerZeroId();
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
}

KaDbObjectId kaDbAuditStandardMLStyle(KaDbDatabase* pDb)
{
  try
  {
    KaSmartPtr<KaDbDictionary> pStyles =
        KaDbDictionary::cast(pDb->getMLStyleDictionaryId(true).openObject(KaDb::kForRead).get());
    if (pStyles.isNull())
      return KaDbObjectId();
    const KaString standard(L"Standard");
    const KaDbObjectId found = pStyles->getAt(standard);
    KaDbObjectPtr pFound = openLive(pDb, found);
    // Only a style proved bad is replaced. One that cannot be judged, such as a carried object, is
    // kept.
    if (!pFound.isNull() && checkClass(pFound.get(), L"AcDbMlineStyle") != KaSysVarReferenceCheck::kBad)
      return found;
    // Made again (an entry of another kind replaced), or the next audit would find the current style bad
    // anew.
    const KaRxObjectPtr pNew(KaDbUtils::createDefaultMlineStyle(pDb->getLinetypeByLayerId()));
    pStyles->upgradeOpen();
    // The id can be set while pFound is null, as for an erased style; the name is then freed with
    // nothing to erase.
    if (!found.isNull())
    {
      pStyles->remove(standard);
      // Left in no dictionary, it would be written as an object nothing owns. One another owner holds is
      // that owner's, and stays.
      if (!pFound.isNull() && pFound->ownerId() == pStyles->objectId())
      {
        // Failing to erase the old style does not stop the new one from being entered.
        try
        {
          pFound->upgradeOpen();
          pFound->erase();
        }
        catch (const KaError&)
        {
        }
      }
    }
    return pStyles->setAt(standard, KaDbObjectPtr(pNew).get());
  }
  catch (const KaError& e)
  {
    // A feature still waiting for its module counts as no repair; other errors go on to the
    // caller.
    if (e.code() == eNotImplementedYet)
      return KaDbObjectId();
    throw;
  }
}

namespace
{
// The standard record the default tables' audit found or made (cached), else the record of that name.
KaDbObjectId standardRecord(KaDbDatabase* pDb, KaDbDatabaseFiling::CachedSlot slot, const KaDbObjectId& tableId,
                            const wchar_t* name)
{
  const KaDbObjectId cached = KaDbDatabaseFiling(pDb).cachedId(slot);
  // The cached record may have been erased since it was noted; the table is then searched by name.
  if (!cached.isNull() && !cached.isErased())
    return cached;
  const KaDbSymbolTableAccess* pAccess = kadbSymbolTableAccess();
  KaDbObjectPtr pTable = openLive(pDb, tableId);
  const KaDbSymbolTable* pSymbols = pAccess && !pTable.isNull() ? pAccess->asTable(pTable.get()) : nullptr;
  return pSymbols ? pAccess->recordAt(pSymbols, KaString(name)) : KaDbObjectId();
}
} // namespace

KaDbObjectId kaDbAuditStandardTextStyle(KaDbDatabase* pDb)
{
  return standardRecord(pDb, KaDbDatabaseFiling::kTextStyleStandard, pDb->getTextStyleTableId(), L"Standard");
}

KaDbObjectId kaDbAuditStandardDimStyle(KaDbDatabase* pDb)
{
  // The choice of name must match kaDbStandardDimStyleName, whose text is reported when no record
  // is written.
  return standardRecord(pDb, KaDbDatabaseFiling::kDimStyleStandard, pDb->getDimStyleTableId(),
                        pDb->getMEASUREMENT() == KaDb::kEnglish ? L"Standard" : L"ISO-25");
}

KaString kaDbStandardDimStyleName(KaDbDatabase* pDb)
{
  // Without a drawing the answer is "Standard", as for English measurement.
  return KaString(pDb && pDb->getMEASUREMENT() != KaDb::kEnglish ? L"ISO-25" : L"Standard");
}

bool kaDbAuditRepairs(const KaDbAuditInfo* pAudit)
{
  return pAudit && pAudit->fixErrors();
}

void kaDbAuditReport(KaDbAuditInfo* pAudit, const KaString& owner, const KaString& subject, const KaString& error,
                     const KaString& fix, bool repaired)
{
  if (!pAudit)
    return;
  pAudit->errorsFound(1);
  pAudit->printError(owner, subject, error, fix);
  // The audit's own setting is asked again, so a check-only run counts no fixes whatever the
  // caller passes. Three findings of which one has no replacement give three found and two fixed.
  if (repaired && pAudit->fixErrors())
    pAudit->errorsFixed(1);
}

KaString kaDbAuditOwnerName(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, const KaDbObject* pOwner)
{
  return pOwner ? kaDbGetObjectName(pOwner) : kaDbAuditMessage(pDb, pAudit, 517);
}

KaString kaDbAuditSubjectName(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, const wchar_t* name, const KaDbObject* pOwner)
{
  // The name goes through a variable argument list, so it has to stay a plain wide C string.
  return pOwner ? KaString(name) : kaDbAuditMessage(pDb, pAudit, 542, name);
}

KaString kaDbAuditColorText(const KaCmColor& color)
{
  return KaDbUnitsFormatter::formatColor(color);
}

KaString kaDbAuditObjectName(const KaDbObjectId& id)
{
  const KaDbSymbolTableAccess* pAccess = kadbSymbolTableAccess();
  const KaString name = pAccess ? pAccess->recordName(id) : KaString();
  // An id that is no table record, or a process without table access, falls back to the general
  // object name.
  return name.isEmpty() ? kaDbGetObjectIdName(id) : name;
}
