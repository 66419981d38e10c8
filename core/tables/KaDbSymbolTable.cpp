/*
 * Adds records to symbol tables, finds them by name or id, and passes the tables through the DWG
 * and DXF filers. The table methods work on a list of record ids held by KaDbSymbolTableImpl, so a
 * record must have its id before it can enter the list. A database is given its missing tables and
 * their basic records by kadbCreateStandardTables, which builds on add. The rest is reached
 * through three sets of function pointers, which a static object installs at load and takes away
 * at unload. The registered-application functions among them get no table while a database is
 * loading, and each has its own answer for that.
 */
#include "KaDbSymbolTable.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableIteratorImpl.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbHeaderVariables.h"
#include "KaDbStub.h"
#include "KaError_DuplicateRecordName.h"
#include "KaRxObjectImpl.h"
#include "KaDbSymbolTableAccess.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayerTable.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbDxfXDataLayerResolver.h"
#include "KaDbXDataLayer.h"
#include "KaDbSymUtil.h"
#include "KaDbObjectNames.h"
#include "KaDbXDataRegApp.h"
#include "KaDbRegAppTableRecord.h"
#include "KaRxInit.h"

#include <algorithm>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSymbolTable, KaDbObject, KA_RX_NO_CONSTRUCTOR);

namespace
{
using Impl = KaDbSymbolTableImpl;

// A table outside a database counts as VISRETAIN off.
bool visRetainOf(const KaDbDatabase* pDb)
{
  return pDb && KaDbDatabaseFiling(pDb).header().getVISRETAIN();
}
} // namespace

KaDbSymbolTable::KaDbSymbolTable(KaDbSymbolTableImpl* pImpl) : KaDbObject(pImpl)
{
}

// The erased flag goes both to the lookup and to the opening: an erased record found by name could
// not be opened without it. An unknown name gives a null pointer, not an exception.
KaSmartPtr<KaDbSymbolTableRecord> KaDbSymbolTable::getAt(const wchar_t* name, KaDb::OpenMode mode,
                                                         bool openErasedRecord) const
{
  assertReadEnabled();
  const KaDbObjectId id = Impl::getImpl(this)->getRecordAt(name, openErasedRecord);
  if (id.isNull())
    return KaSmartPtr<KaDbSymbolTableRecord>();
  return KaDbSymbolTableRecord::cast(id.openObject(mode, openErasedRecord).get());
}

KaDbObjectId KaDbSymbolTable::getAt(const wchar_t* name, bool getErasedRecord) const
{
  assertReadEnabled();
  return Impl::getImpl(this)->getRecordAt(name, getErasedRecord);
}

// Only live records count, as the lookup is made without erased ones. The overload by id asks the
// index instead and does not test the erased state itself.
bool KaDbSymbolTable::has(const wchar_t* name) const
{
  return !getAt(name, false).isNull();
}

bool KaDbSymbolTable::has(const KaDbObjectId& id) const
{
  assertReadEnabled();
  return Impl::getImpl(this)->getIndexById(id) >= 0;
}

KaSmartPtr<KaDbSymbolTableIterator> KaDbSymbolTable::newIterator(bool atBeginning, bool skipDeleted) const
{
  assertReadEnabled();
  KaSmartPtr<KaDbSymbolTableIterator> pIter = KaRxObjectImpl<KaDbSymbolTableIterator>::createObject(
      new KaDbSymbolTableIteratorImpl(Impl::getImpl(this)->items()));
  // The iterator is positioned before it is handed out, so the caller can begin stepping at once.
  pIter->start(atBeginning, skipDeleted);
  return pIter;
}

// Every check comes before the record is adopted, so a refused record leaves both the database and
// the index as they were. The table must already belong to a database, and the record must be of a
// class this table accepts and carry a name.
KaDbObjectId KaDbSymbolTable::add(KaDbSymbolTableRecord* pRecord)
{
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  Impl* pImpl = Impl::getImpl(this);
  if (!pImpl->isValidRecordClass(pRecord->isA()))
    throw KaError(eNotThatKindOfClass, pRecord->isA() ? pRecord->isA()->name() : KaString());
  const KaString name = KaDbSymbolTableRecordImpl::getImpl(pRecord)->getName();
  if (name.isEmpty())
    throw KaError(eEmptyRecordName);
  assertWriteEnabled();
  // The place for the new id comes from findRecord, which runs once on either path. Where names
  // must be unique, the condition below calls it and a hit throws with the id of the present
  // record; where duplicates are allowed, the second call is made for the position alone and its
  // answer is ignored.
  std::size_t position = 0;
  if (pImpl->needNameUnicity(pRecord) && pImpl->findRecord(name, position, false))
    throw KaError_DuplicateRecordName(pImpl->getRecordAt(name, false));
  if (!pImpl->needNameUnicity(pRecord))
    pImpl->findRecord(name, position, false);
  // Adoption gives the record its id, which the index then stores at the position found above.
  // Nothing may change the index between the search and the insertion, or the position no longer
  // fits the name.
  const KaDbObjectId id = KaDbSymbolTableImpl::adoptRecord(this, pDb, pRecord);
  pImpl->insert(id, position);
  return id;
}

void kaClearTable(KaDbSymbolTable* pTable)
{
  pTable->assertWriteEnabled();
  KaDbSymbolTableImpl::getImpl(pTable)->clear();
}

// Can be called again on a complete database: only null table slots are filled, and the viewport
// and the application are added only when absent. The tables come first because the two later
// steps open them through the database's table ids.
void kadbCreateStandardTables(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  using Slot = KaDbDatabaseFiling::TableSlot;
  static const struct
  {
    const wchar_t* className;
    Slot slot;
  } kTables[] = {
      {L"AcDbBlockTable", KaDbDatabaseFiling::kBlockTable},     {L"AcDbLayerTable", KaDbDatabaseFiling::kLayerTable},
      {L"AcDbTextStyleTable", KaDbDatabaseFiling::kTextStyleTable}, {L"AcDbLinetypeTable", KaDbDatabaseFiling::kLinetypeTable},
      {L"AcDbViewTable", KaDbDatabaseFiling::kViewTable},       {L"AcDbUCSTable", KaDbDatabaseFiling::kUCSTable},
      {L"AcDbViewportTable", KaDbDatabaseFiling::kViewportTable}, {L"AcDbRegAppTable", KaDbDatabaseFiling::kRegAppTable},
      {L"AcDbDimStyleTable", KaDbDatabaseFiling::kDimStyleTable},
  };
  const KaDbDatabaseFiling filing(pDb);
  KaRxDictionary* pClasses = karxClassDictionary();
  for (const auto& t : kTables)
  {
    // A reference into the database's header data, so the assignment at the end of the loop body
    // stores the new table's id there directly.
    KaDbHardOwnershipId& slot = filing.tableId(t.slot);
    if (!slot.isNull() || !pClasses)
      continue;
    // The table classes are found by name at run time. A name that is not registered leaves pClass
    // null and so the table null, and its slot stays empty, just as for a class that throws
    // eNotImplementedYet; any other error goes on to the caller.
    auto* pClass = dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(t.className)).get());
    KaDbSymbolTablePtr pTable;
    try
    {
      pTable = KaDbSymbolTable::cast(pClass ? pClass->create().get() : nullptr);
    }
    catch (const KaError& e)
    {
      if (e.code() != eNotImplementedYet)
        throw;
    }
    if (!pTable.isNull()) // a table whose class waits for its code stays out
      slot = pDb->addKaDbObject(pTable.get());
  }
  // The current configuration of model space: one viewport over the whole area.
  KaDbViewportTablePtr pViewports =
      KaDbViewportTable::cast(pDb->getViewportTableId().openObject(KaDb::kForWrite).get());
  if (!pViewports.isNull() && pViewports->getActiveViewportId().isNull())
  {
    KaDbViewportTableRecordPtr pActive = KaDbViewportTableRecord::createObject();
    // The name has to be set before add, which refuses a record without one.
    pActive->setName(KaDbSymUtil::viewportActiveName());
    KaDbViewportTableRecordImpl::setDefaultVar(pActive.get(), static_cast<int>(pDb->getMEASUREMENT()));
    pViewports->add(pActive.get());
  }
  // The drawing's own application.
  KaDbSymbolTablePtr pRegApps = KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForWrite).get());
  if (!pRegApps.isNull() && !pRegApps->has(KaDbSymUtil::regAppAcadName()))
  {
    KaDbRegAppTableRecordPtr pAcad = KaDbRegAppTableRecord::createObject();
    pAcad->setName(KaDbSymUtil::regAppAcadName());
    pRegApps->add(pAcad.get());
  }
}

// When the base class fails, its result is returned before anything is cleared, so the old ids
// stay. Otherwise the list is replaced: a count of zero or less leaves it empty, and a count of
// 100000 reserves 4096 places and then grows as ids are read.
KaResult KaDbSymbolTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  KaResult res = KaDbObject::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  const KaInt32 count = pFiler->rdInt32();
  pImpl->clear();
  // A count of the file: room is made for what a table plausibly holds, the rest as the ids are read,
  // so a count past the data ends at the end of the data instead of reserving what is not there.
  if (count > 0)
    pImpl->reserve(static_cast<std::size_t>(std::min<KaInt32>(count, 4096)));
  for (KaInt32 i = 0; i < count; ++i)
    pImpl->pushBack(pFiler->rdSoftOwnershipId());
  // Null ids are expected in a file, since dwgOutFields writes one for each record it leaves out.
  // For other filers the list stays exactly as it was read, so that positions match those of the
  // writer.
  if (pFiler->filerType() == KaDb::kFileFiler)
    pImpl->dropTrailingHoles();
  return eOk;
}

// Writes the number of items and then one id for each, null where a record is left out, so the
// count always matches what the reader will take. Filers other than a file filer get every id
// unchanged.
void KaDbSymbolTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  const std::vector<KaDbObjectId>& items = pImpl->items();
  pFiler->wrInt32(static_cast<KaInt32>(items.size()));
  const bool file = pFiler->filerType() == KaDb::kFileFiler;
  const bool visRetain = visRetainOf(database());
  const KaString name = isA() ? isA()->name() : KaString();
  // The choice for a file depends on the exact class name. With VISRETAIN on, the layer table
  // writes all its ids, while linetype and text style tables write the ids of their own database.
  // All other cases, including these three tables with VISRETAIN off, ask isWrittenToDxf for each
  // record.
  const bool keepAll = name == L"AcDbLayerTable" && visRetain;
  const bool keepOwn = visRetain && (name == L"AcDbLinetypeTable" || name == L"AcDbTextStyleTable");
  for (const KaDbObjectId& id : items)
  {
    KaDbObjectId written = id;
    if (file && !keepAll && !id.isNull())
    {
      // An id that belongs to another database becomes null here, while one of this database is
      // written without asking isWrittenToDxf.
      if (keepOwn)
        written = id.database() == database() ? id : KaDbObjectId();
      else if (!pImpl->isWrittenToDxf(id, false))
        written = KaDbObjectId();
    }
    pFiler->wrSoftOwnershipId(written);
  }
}

KaResult KaDbSymbolTable::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dxfInFields(pFiler);
  // The record count of the head is not used: the records come after it.
  return res;
}

void KaDbSymbolTable::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrString(2, pImpl->getEntryDxfName());
  pFiler->wrHandle(5, objectId().getHandle());
  // The group is left out when there are no reactors. Erased reactors are skipped only in a file;
  // other filers receive them too.
  if (const KaDbObjectIdArray& reactors = pImpl->persistentReactors(); !reactors.empty())
  {
    pFiler->wrString(102, L"{ACAD_REACTORS");
    const bool file = pFiler->filerType() == KaDb::kFileFiler;
    for (const KaDbObjectId& id : reactors)
      if (!file || !id.isErased())
        pFiler->wrObjectId(330, id);
    pFiler->wrString(102, L"}");
  }
  const KaDbObjectId xdict = extensionDictionary();
  if (!xdict.isNull() && !xdict.isErased())
  {
    pFiler->wrString(102, L"{ACAD_XDICTIONARY");
    pFiler->wrObjectId(360, xdict);
    pFiler->wrString(102, L"}");
  }
  pFiler->wrObjectId(330, ownerId());
  pFiler->wrSubclassMarker(KaString(L"AcDbSymbolTable"));
  // A file announces only the records counted as its own under the VISRETAIN setting, other filers
  // the whole list. The records counted by slotRecordCount are added in both cases: 12 counted
  // here and 2 there give 14.
  const int count = pFiler->filerType() == KaDb::kFileFiler ? pImpl->getOwnRecordsNumber(visRetainOf(database()))
                                                            : static_cast<int>(pImpl->itemCount());
  pFiler->wrInt16(70, static_cast<KaInt16>(count + pImpl->slotRecordCount()));
}

// The head's items are read and dropped, only to bring the filer to the end of the object or to
// its extended data.
KaResult KaDbSymbolTable::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      // Code 1001 starts the extended data, so it is given back for whoever reads that part next.
      pFiler->pushBackItem();
      break;
    }
  }
  return eOk;
}

void KaDbSymbolTable::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrString(2, pImpl->getEntryDxfName());
  pFiler->wrInt16(70, static_cast<KaInt16>(pImpl->size()));
}

// The base class writes the head; the records and the closing ENDTAB follow only for a file filer.
// ENDTAB is written even when no record was, and an id that opens to nothing is passed over.
void KaDbSymbolTable::dxfOut(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dxfOut(pFiler);
  if (pFiler->filerType() != KaDb::kFileFiler)
    return;
  const Impl* pImpl = Impl::getImpl(this);
  const bool visRetain = visRetainOf(database());
  for (const KaDbObjectId& id : pImpl->dxfRecordIds(pFiler, visRetain))
  {
    KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead);
    if (!pRecord.isNull())
      pRecord->dxfOut(pFiler);
  }
  pFiler->wrString(0, L"ENDTAB");
}

KaResult KaDbSymbolTable::dxfIn(KaDbDxfFiler* pFiler)
{
  // The head; the records are read one by one and handed to KaDbSymbolTableImpl::addRecordFromDxf.
  return KaDbObject::dxfIn(pFiler);
}

namespace
{
// What the database and the extended data ask of the tables, installed when the core library loads.
const KaDbSymbolTable* asTable(const KaDbObject* pObject)
{
  return pObject && pObject->isKindOf(KaDbSymbolTable::desc()) ? static_cast<const KaDbSymbolTable*>(pObject) : nullptr;
}

// The returned pointer keeps the style open until the caller's expression ends, which is long
// enough for the two accessors below to read or set the size. Throws when the object is not a text
// style.
KaDbTextStyleTableRecordPtr textStyleOf(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  KaDbObjectPtr pObject = id.safeOpenObject(mode);
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(pObject.get());
  if (pStyle.isNull())
    throw KaError(eNotThatKindOfClass);
  return pStyle;
}

// Serves layer and linetype tables and throws for others; the comment is used for linetypes alone.
// The table may come open for read: it is upgraded here because add needs it writable. A name
// already in use is refused by add where the table wants unique names.
KaDbObjectId addStandardRecord(KaDbObject* pObject, const KaString& name, const KaString& comment)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  KaDbSymbolTableRecordPtr pRecord;
  if (pObject->isKindOf(KaDbLayerTable::desc()))
    pRecord = KaDbLayerTableRecord::createObject().get();
  else if (pObject->isKindOf(KaDbLinetypeTable::desc()))
  {
    KaDbLinetypeTableRecordPtr pLinetype = KaDbLinetypeTableRecord::createObject();
    pLinetype->setComments(comment);
    pRecord = pLinetype.get();
  }
  else
    throw KaError(eNotThatKindOfClass);
  pRecord->setName(name);
  if (!pObject->isWriteEnabled())
    pObject->upgradeOpen();
  return static_cast<KaDbSymbolTable*>(pObject)->add(pRecord.get());
}

// The entries are matched to the members of KaDbSymbolTableAccess by position, so their order must
// follow that declaration.
const KaDbSymbolTableAccess g_access = {
    &asTable,
    // Through the table, whose class may keep some records outside the index (linetypes ByLayer, ByBlock).
    [](const KaDbSymbolTable* pTable, const KaString& name) { return pTable->getAt(name, false); },
    [](const KaDbSymbolTable* pTable, int index) { return Impl::getImpl(pTable)->getByIndex(index); },
    [](const KaDbSymbolTable* pTable) { return static_cast<int>(Impl::getImpl(pTable)->itemCount()); },
    [](const KaDbSymbolTable* pTable, const KaDbObjectId& id) { return Impl::getImpl(pTable)->getIndexById(id); },
    [](const KaDbSymbolTable* pTable, const KaString& name) { return Impl::getImpl(pTable)->getIndexByName(name); },
    &KaDbSymUtil::getSymbolName,
    &kadbCreateStandardTables,
    &KaDbBlockTableImpl::modelSpaceOf,
    &KaDbBlockTableImpl::paperSpaceOf,
    &KaDbBlockTableImpl::endOfLoad,
    [](const KaDbObjectId& id) { return textStyleOf(id, KaDb::kForRead)->priorSize(); },
    [](const KaDbObjectId& id, double size) { textStyleOf(id, KaDb::kForWrite)->setPriorSize(size); },
    &addStandardRecord,
};

// Extended data names its applications by the records of a registered-application table; while a file
// is read the names stay as they are (the records may come later, or not at all).
KaDbSymbolTablePtr regAppTableOf(KaDbDatabase* pDb)
{
  if (!pDb || KaDbDatabaseFiling(pDb).isLoading())
    return KaDbSymbolTablePtr();
  return KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
}

// A record is live when looking up its name in the table leads back to the same id. If A is erased
// and B has since been added under the same name, the lookup gives B, so A is not live and B is.
// It is opened with erased records allowed so that its name can be read at all.
bool isLiveRegApp(const KaDbObjectId& id)
{
  KaDbObjectPtr pObject;
  if (id.isNull() || id.openObject(pObject, KaDb::kForRead, true) != eOk || pObject.isNull())
    return false;
  const KaDbRegAppTableRecord* pRecord = KaDbRegAppTableRecord::cast(pObject.get()).get();
  if (!pRecord)
    return false;
  KaDbSymbolTablePtr pTable = regAppTableOf(pObject->database());
  // Without a table to ask (while a file is read) the record stands as it is.
  if (pTable.isNull())
    return !pObject->isErased();
  return Impl::getImpl(pTable.get())->getRecordAt(KaDbSymbolTableRecordImpl::getImpl(pRecord)->getName(), false) == id;
}

// Gives back a usable application id, trying the least change first: the erased record is brought
// back, else a live record of the same name is used, else a new one is made. The name of the
// record behind the id takes precedence over givenName, which serves when there is no id or no
// name can be read from it.
KaDbObjectId repairRegApp(const KaDbObjectId& id, const KaString& givenName, KaDbDatabase* pDb)
{
  if (!id.isNull() && !pDb)
    pDb = id.database();
  KaDbSymbolTablePtr pTable = regAppTableOf(pDb);
  if (pTable.isNull())
    throw KaError(eNoDatabase, KaString(L"the drawing has no registered-application table to repair extended data by"));
  KaString name = givenName;
  if (!id.isNull())
  {
    KaDbObjectPtr pObject;
    // Opened for write and with erased records allowed, since erase(false) below changes the
    // record.
    if (id.openObject(pObject, KaDb::kForWrite, true) == eOk && !pObject.isNull())
    {
      if (KaDbRegAppTableRecord* pRecord = KaDbRegAppTableRecord::cast(pObject.get()).get())
      {
        name = KaDbSymbolTableRecordImpl::getImpl(pRecord)->getName();
        const KaDbObjectId live = Impl::getImpl(pTable.get())->getRecordAt(name, false);
        // Brought back, unless a live record of its name took its place meanwhile.
        if (live.isNull() && pRecord->isErased() && pRecord->erase(false) == eOk)
        {
          Impl::needSorting(pTable.get());
          return id;
        }
        if (!live.isNull())
          return live;
      }
      else if (const KaDbSymbolTableRecord* pOther = KaDbSymbolTableRecord::cast(pObject.get()).get())
        name = KaDbSymbolTableRecordImpl::getImpl(pOther)->getName();
    }
    // Reached when neither the record nor the caller supplied a name. Without an id nothing is
    // generated, and the empty name is refused below.
    if (name.isEmpty())
      name = kaDbGenerateName(id, pDb->appServices());
  }
  if (name.isEmpty())
    throw KaError(eInvalidRegApp, KaString(L"an application without a name"));
  // Asked again because the name may come from the caller, from a record of another table or from
  // the generator, none of which has been looked up yet. Adding without this could collide with a
  // live record.
  if (const KaDbObjectId live = Impl::getImpl(pTable.get())->getRecordAt(name, false); !live.isNull())
    return live;
  KaSmartPtr<KaDbRegAppTableRecord> pNew = KaDbRegAppTableRecord::createObject();
  pNew->setName(name);
  // regAppTableOf opens the table for read, and add requires it open for write.
  pTable->upgradeOpen();
  const KaDbObjectId made = pTable->add(pNew.get());
  Impl::needSorting(pTable.get());
  return made;
}

const KaDbXDataRegApp::Resolver g_regApps = {
    [](KaDbDatabase* pDb) -> KaDbDatabase* { return regAppTableOf(pDb).isNull() ? nullptr : pDb; },
    [](const KaString& name, KaDbDatabase* pDb) {
      KaDbSymbolTablePtr pTable = regAppTableOf(pDb);
      if (pTable.isNull())
        return KaDbObjectId();
      // A live record of the name wins; only without one is the name tried among those that
      // renamedBySave knows.
      const KaDbObjectId id = Impl::getImpl(pTable.get())->getRecordAt(name, false);
      return id.isNull() ? Impl::getImpl(pTable.get())->renamedBySave(name) : id;
    },
    &KaDbSymUtil::getSymbolName,
    &isLiveRegApp,
    &repairRegApp,
};

// Extended data names layers by their records' handles and gives them out by name.
const KaDbXDataLayer::Resolver g_layers = {
    [](KaDbDatabase* pDb, const KaString& name) {
      KaDbObjectPtr pObject;
      // A null handle is the answer for a table that cannot be opened as well as for an unknown
      // layer name.
      if (pDb->getLayerTableId().openObject(pObject, KaDb::kForRead) != eOk || !asTable(pObject.get()))
        return KaDbHandle();
      const KaDbObjectId id = Impl::getImpl(static_cast<const KaDbSymbolTable*>(pObject.get()))->getRecordAt(name, false);
      return id.isNull() ? KaDbHandle() : id.getHandle();
    },
    [](KaDbDatabase* pDb, const KaDbHandle& handle) {
      KaDbObjectPtr pObject;
      const KaDbObjectId id = pDb->getKaDbObjectId(handle, false);
      if (id.isNull() || id.openObject(pObject, KaDb::kForRead) != eOk)
        return KaString();
      // A handle may lead to an object of another kind; that gives the empty name, like a handle
      // that leads nowhere.
      const KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(pObject.get());
      return pLayer.isNull() ? KaString() : pLayer->getName();
    },
    &KaDbDxfXDataLayerResolver::defer,
};

// Construction and destruction of the one static instance set and withdraw the pointers. It has to
// stay below the three structures it hands out: objects of one source file are constructed in the
// order of their definitions and destroyed in reverse, so the structures exist for as long as they
// are installed.
struct Installer
{
  Installer()
  {
    kadbSetSymbolTableAccess(&g_access);
    KaDbXDataRegApp::setResolver(&g_regApps);
    KaDbXDataLayer::setResolver(&g_layers);
  }
  ~Installer()
  {
    kadbSetSymbolTableAccess(nullptr);
    KaDbXDataRegApp::setResolver(nullptr);
    KaDbXDataLayer::setResolver(nullptr);
  }
} const g_installer;
} // namespace
