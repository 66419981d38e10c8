#include "KaDbDefaultTablesAudit.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbObjectNames.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableImpl.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbTablesAudit.h"
#include "KaDbTextStyleTable.h"
#include "KaDbDimStyleTable.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbDimStyleTableRecordImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaDbUCSTable.h"
#include "KaDbUtils.h"
#include "KaDbViewTable.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaDbVXTable.h"
#include "KaDbVXTableImpl.h"
#include "KaDimensionInfo.h"
#include "KaRxInit.h"
#include "KaSysVarAuditor.h"

#include <utility>

namespace
{
using Slot = KaDbDatabaseFiling::TableSlot;
using Cached = KaDbDatabaseFiling::CachedSlot;

bool isCarried(const KaDbObject* pObject)
{
  const KaRxClass* pClass = pObject ? pObject->isA() : nullptr;
  return pClass && (pClass->name().find(L"KaDbDxfRaw") == 0 || pClass->name().find(L"KaDbDwgRaw") == 0);
}

bool isLive(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

// One finding about a table or the drawing: counted, printed, counted fixed when repaired.
struct Reporter
{
  KaDbDatabase* pDb;
  KaDbAuditInfo* pAudit;
  bool fix;

  template <class... Args>
  KaString text(unsigned int code, Args... args) const
  {
    return kaDbAuditMessage(pDb, pAudit, code, args...);
  }
  void onTable(const KaDbObject* pTable, const KaString& value, const KaString& error, const KaString& fixText) const
  {
    if (!pAudit)
      return;
    pAudit->errorsFound(1);
    pAudit->printError(pTable, value, error, fixText);
    if (fix)
      pAudit->errorsFixed(1);
  }
  // A standard object made by the repair: the line names it as warnings name objects ("LTYPE handle 1A"),
  // so that the log of a conversion says what was added. Not repairing, the line names the owner.
  void made(const KaDbObject* pOwner, const KaDbObjectId& made, const KaString& value) const
  {
    if (!pAudit)
      return;
    pAudit->errorsFound(1);
    if (made.isNull())
      pAudit->printError(pOwner, value, KaString(), text(581));
    else
      pAudit->printError(kaDbGetWarningName(made), value, KaString(), text(581));
    if (!made.isNull())
      pAudit->errorsFixed(1);
  }
  void onDatabase(const KaString& value, const KaString& fixText) const
  {
    if (!pAudit)
      return;
    pAudit->errorsFound(1);
    pAudit->printError(text(516), value, KaString(), fixText);
    if (fix)
      pAudit->errorsFixed(1);
  }
};

// A record of the table that is neither missing nor erased.
KaDbObjectId liveRecord(const KaDbSymbolTable* pTable, const KaString& name)
{
  const KaDbObjectId id = pTable->getAt(name.c_str(), false);
  return isLive(id) ? id : KaDbObjectId();
}

void openForWrite(KaDbSymbolTable* pTable)
{
  if (!pTable->isWriteEnabled())
    pTable->upgradeOpen();
}

// A standard linetype the table lacks: reported on the table; made when repairing.
KaDbObjectId missingLinetype(const Reporter& r, KaDbSymbolTable* pTable, const KaString& name, const KaString& comments)
{
  KaDbObjectId id;
  if (r.fix)
  {
    KaDbLinetypeTableRecordPtr pRecord = KaDbLinetypeTableRecord::createObject();
    pRecord->setName(name);
    pRecord->setComments(comments);
    openForWrite(pTable);
    id = pTable->add(pRecord.get());
  }
  r.made(pTable, id, r.text(524, name.c_str()));
  return id;
}

void auditLinetypes(const Reporter& r, const KaDbDatabaseFiling& filing)
{
  KaDbObjectId& tableId = filing.tableId(Slot::kLinetypeTable);
  KaDbSymbolTablePtr pTable = KaDbDefaultTablesAudit::verifySymbolTable(r.pDb, r.pAudit, r.fix, tableId,
                                                                        KaDbLinetypeTable::desc());
  KaDbLinetypeTablePtr pLinetypes = KaDbLinetypeTable::cast(pTable.get());
  if (pLinetypes.isNull())
    return;
  // ByBlock and ByLayer as the table itself holds them: a cached id may be stale.
  const struct
  {
    const KaString& name;
    KaDbObjectId (KaDbLinetypeTable::*get)() const;
    Cached slot;
  } kByRecords[] = {{KaDbSymUtil::linetypeByBlockName(), &KaDbLinetypeTable::getLinetypeByBlockId, Cached::kLinetypeByBlock},
                    {KaDbSymUtil::linetypeByLayerName(), &KaDbLinetypeTable::getLinetypeByLayerId, Cached::kLinetypeByLayer}};
  for (const auto& by : kByRecords)
  {
    if (!isLive((pLinetypes.get()->*by.get)()))
      missingLinetype(r, pLinetypes.get(), by.name, KaString());
    const KaDbObjectId id = (pLinetypes.get()->*by.get)();
    if (isLive(id))
      filing.cachedId(by.slot) = id;
  }
  // Continuous comes first among the ordinary records.
  KaDbObjectId continuous;
  KaSmartPtr<KaDbSymbolTableIterator> pIter = pLinetypes->newIterator(true, true);
  // ByBlock and ByLayer stand before it in files and in the table's order, apart from the others.
  while (!pIter->done() && (KaDbSymUtil::isLinetypeByBlockName(KaDbSymUtil::getSymbolName(pIter->getRecordId())) ||
                            KaDbSymUtil::isLinetypeByLayerName(KaDbSymUtil::getSymbolName(pIter->getRecordId()))))
    pIter->step();
  if (!pIter->done())
  {
    const KaDbObjectId first = pIter->getRecordId();
    if (KaDbSymUtil::isLinetypeContinuousName(KaDbSymUtil::getSymbolName(first)))
      continuous = first;
    else if (const KaDbObjectId found = liveRecord(pLinetypes.get(), KaDbSymUtil::linetypeContinuousName());
             !found.isNull())
    {
      const int index = KaDbUtils::symbolTableRecordIndex(pLinetypes.get(), found);
      r.onTable(pLinetypes.get(), r.text(525, index), r.text(552, 0), r.text(569, 0));
      if (r.fix)
      {
        openForWrite(pLinetypes.get());
        KaDbSymbolTableImpl::getImpl(pLinetypes.get())->makeRecordFirst(found);
      }
      continuous = found;
    }
  }
  if (continuous.isNull())
    continuous = missingLinetype(r, pLinetypes.get(), KaDbSymUtil::linetypeContinuousName(), r.text(851));
  if (r.fix && !continuous.isNull())
    filing.cachedId(Cached::kLinetypeContinuous) = continuous;
}

void auditTextStyles(const Reporter& r, const KaDbDatabaseFiling& filing)
{
  KaDbObjectId& tableId = filing.tableId(Slot::kTextStyleTable);
  KaDbSymbolTablePtr pTable = KaDbDefaultTablesAudit::verifySymbolTable(r.pDb, r.pAudit, r.fix, tableId,
                                                                        KaDbTextStyleTable::desc());
  if (pTable.isNull())
    return;
  KaDbObjectId standard = liveRecord(pTable.get(), KaDbSymUtil::textStyleStandardName());
  if (standard.isNull())
  {
    if (r.fix)
    {
      KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::createObject();
      pStyle->setName(KaDbSymUtil::textStyleStandardName());
      KaDbTextStyleTableRecordImpl::setDefaultVar(pStyle.get(), static_cast<int>(filing.header().getMEASUREMENT()));
      pStyle->setFileName(KaString(L"txt"));
      openForWrite(pTable.get());
      standard = pTable->add(pStyle.get());
    }
    r.made(pTable.get(), standard, r.text(529));
    if (!r.fix)
      return;
  }
  if (!r.fix)
    return;
  filing.cachedId(Cached::kTextStyleStandard) = standard;
  KaDbHeaderVariables& header = filing.header();
  if (!isLive(header.getTEXTSTYLE()))
    header.setTEXTSTYLE(standard);
  KaDimensionInfo& dimensions = filing.dimensionInfo();
  if (!isLive(dimensions.dimtxsty()))
    dimensions.setDimtxsty(standard);
}

// The standard dimension style ("ISO-25" in a metric drawing, as the header's audit names it), made with
// the defaults of the drawing's measurement; the header's DIMSTYLE points at a live style.
void auditDimStyles(const Reporter& r, const KaDbDatabaseFiling& filing)
{
  KaDbObjectId& tableId = filing.tableId(Slot::kDimStyleTable);
  KaDbSymbolTablePtr pTable = KaDbDefaultTablesAudit::verifySymbolTable(r.pDb, r.pAudit, r.fix, tableId,
                                                                        KaDbDimStyleTable::desc());
  if (pTable.isNull())
    return;
  const KaDb::MeasurementValue measurement =
      filing.header().getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish : KaDb::kMetric;
  const KaString name(measurement == KaDb::kEnglish ? L"Standard" : L"ISO-25");
  KaDbObjectId standard = liveRecord(pTable.get(), name);
  if (standard.isNull())
    standard = liveRecord(pTable.get(), KaString(L"Standard")); // a metric drawing's may be named so too
  if (standard.isNull())
  {
    // A drawing whose measurement was not kept still has its current style: nothing to make.
    const KaDbObjectId current = filing.header().getDIMSTYLE();
    if (isLive(current) && pTable->has(current))
      standard = current;
  }
  if (standard.isNull())
  {
    // Any style of the table serves before one is made.
    KaSmartPtr<KaDbSymbolTableIterator> pIter = pTable->newIterator(true, true);
    if (!pIter->done())
      standard = pIter->getRecordId();
  }
  if (standard.isNull())
  {
    if (r.fix)
    {
      KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
      pStyle->setName(name);
      KaDbDimStyleTableRecordImpl* pStyleImpl = KaDbDimStyleTableRecordImpl::getImpl(pStyle.get());
      pStyleImpl->setDefVar(measurement);
      // Its text style is the drawing's standard one, made or found just before.
      if (const KaDbObjectId text = filing.cachedId(Cached::kTextStyleStandard); isLive(text))
        pStyleImpl->m_info.setDimtxsty(text);
      openForWrite(pTable.get());
      standard = pTable->add(pStyle.get());
    }
    r.made(pTable.get(), standard, r.text(530));
    if (!r.fix)
      return;
  }
  if (!r.fix)
    return;
  filing.cachedId(Cached::kDimStyleStandard) = standard;
  KaDbHeaderVariables& header = filing.header();
  if (!isLive(header.getDIMSTYLE()))
    header.setDIMSTYLE(standard);
}

// The model space's view record "*Active": a drawing without it has no view to start from.
void auditViewports(const Reporter& r, const KaDbDatabaseFiling& filing)
{
  KaDbObjectId& tableId = filing.tableId(Slot::kViewportTable);
  KaDbSymbolTablePtr pTable = KaDbDefaultTablesAudit::verifySymbolTable(r.pDb, r.pAudit, r.fix, tableId,
                                                                        KaDbViewportTable::desc());
  KaDbViewportTablePtr pViewports = KaDbViewportTable::cast(pTable.get());
  if (pViewports.isNull() || !pViewports->getActiveViewportId().isNull())
    return;
  KaDbObjectId active;
  if (r.fix)
  {
    KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
    pRecord->setName(KaDbSymUtil::viewportActiveName());
    KaDbViewportTableRecordImpl::setDefaultVar(pRecord.get(), static_cast<int>(filing.header().getMEASUREMENT()));
    openForWrite(pViewports.get());
    active = pViewports->add(pRecord.get());
  }
  r.made(pViewports.get(), active, r.text(532));
}

// Layer "0" must be there: a drawing without it has nothing to fall back to (CLAYER, entities on bad
// layers), so a repairing audit makes it.
void auditLayers(const Reporter& r, const KaDbDatabaseFiling& filing)
{
  KaDbObjectId& tableId = filing.tableId(Slot::kLayerTable);
  KaDbSymbolTablePtr pTable = KaDbDefaultTablesAudit::verifySymbolTable(r.pDb, r.pAudit, r.fix, tableId,
                                                                        KaDbLayerTable::desc());
  if (pTable.isNull())
    return;
  KaDbObjectId zero = liveRecord(pTable.get(), KaDbSymUtil::layerZeroName());
  if (zero.isNull())
  {
    if (r.fix)
    {
      KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
      pLayer->setName(KaDbSymUtil::layerZeroName());
      openForWrite(pTable.get());
      zero = pTable->add(pLayer.get());
    }
    r.made(pTable.get(), zero, r.text(522));
    if (!r.fix)
      return;
  }
  if (r.fix)
    filing.cachedId(Cached::kLayerZero) = zero;
}

void auditRegApps(const Reporter& r, const KaDbDatabaseFiling& filing)
{
  KaDbObjectId& tableId = filing.tableId(Slot::kRegAppTable);
  KaDbSymbolTablePtr pTable = KaDbDefaultTablesAudit::verifySymbolTable(r.pDb, r.pAudit, r.fix, tableId,
                                                                        KaDbRegAppTable::desc());
  KaDbRegAppTablePtr pRegApps = KaDbRegAppTable::cast(pTable.get());
  if (pRegApps.isNull())
    return;
  KaDbRegAppTableImpl* pImpl = static_cast<KaDbRegAppTableImpl*>(KaDbSymbolTableImpl::getImpl(pRegApps.get()));
  // Its own rule opens the table again.
  pRegApps = KaDbRegAppTablePtr();
  pTable = KaDbSymbolTablePtr();
  // Its own rule repairs without a context; with one, as the context says.
  if (r.pAudit)
    pImpl->auditDefaultObjects(r.pAudit);
  else if (r.fix)
    pImpl->auditDefaultObjects(nullptr);
}

KaRxClass* classNamed(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()) : nullptr;
}

const KaDbTablesAudit g_tablesAudit = {
    &KaDbDefaultTablesAudit::auditDefaultSymbolTables,
    &KaDbDefaultTablesAudit::isShapeFileStyle,
    &KaDbDefaultTablesAudit::auditVX,
    &KaDbDefaultTablesAudit::rebuildVX,
    &KaDbDefaultTablesAudit::firstUnlinkedViewport,
};

struct Installer
{
  Installer() { kadbSetTablesAudit(&g_tablesAudit); }
  ~Installer() { kadbSetTablesAudit(nullptr); }
} const g_installer;
} // namespace

KaDbSymbolTablePtr KaDbDefaultTablesAudit::verifySymbolTable(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, bool fix,
                                                             KaDbObjectId& tableId, const KaRxClass* pClass)
{
  KaDbObjectPtr pObject = tableId.isNull() ? KaDbObjectPtr() : tableId.openObject(KaDb::kForWrite);
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(pObject.get());
  if (!pClass)
    return pTable;
  if (!pTable.isNull() && pTable->isKindOf(pClass))
    return pTable;
  // A table the file module carries as read: its records cannot be looked at, and it is no finding. Any
  // other object in a table's place is one: the drawing has no such table.
  if (isCarried(pObject.get()))
    return KaDbSymbolTablePtr();
  const Reporter r{pDb, pAudit, fix};
  const KaString value = r.text(526, pClass->name().c_str());
  if (!fix)
  {
    if (pAudit)
    {
      pAudit->errorsFound(1);
      pAudit->printError(r.text(516), value, KaString(), r.text(581));
    }
    throw KaError(eMissingSymbolTable, pClass->name());
  }
  pTable = KaDbSymbolTable::cast(pClass->create().get());
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass, pClass->name());
  tableId = pDb->addKaDbObject(pTable.get());
  r.made(nullptr, tableId, value);
  return pTable;
}

void KaDbDefaultTablesAudit::auditDefaultSymbolTables(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, bool fix)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  const Reporter r{pDb, pAudit, pAudit ? pAudit->fixErrors() : fix};
  const KaDbDatabaseFiling filing(pDb);
  auditLinetypes(r, filing);
  auditTextStyles(r, filing);
  // A drawing kept without the entity module's classes has no dimension styles of its own to check.
  if (!pDb->usingCoreOnly())
    auditDimStyles(r, filing);
  auditViewports(r, filing);
  auditLayers(r, filing);
  auditRegApps(r, filing);
  // The view and UCS tables hold no standard record: they only have to be there.
  for (const auto& [slot, pClass] : {std::pair{Slot::kViewTable, KaDbViewTable::desc()},
                                     std::pair{Slot::kUCSTable, KaDbUCSTable::desc()}})
    KaDbDefaultTablesAudit::verifySymbolTable(pDb, pAudit, r.fix, filing.tableId(slot), pClass);
}

bool KaDbDefaultTablesAudit::isShapeFileStyle(const KaDbObject* pObject)
{
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(pObject);
  return !pStyle.isNull() && pStyle->isShapeFile();
}

namespace
{
// Whether viewport entities are a class that makes objects, not only a name the drawing's classes give.
bool canMakeViewports()
{
  KaRxClass* pClass = classNamed(L"AcDbViewport");
  if (!pClass)
    return false;
  try
  {
    return !pClass->create().isNull();
  }
  catch (const KaError&)
  {
    return false;
  }
}
} // namespace

int KaDbDefaultTablesAudit::auditVX(KaDbDatabase* pDb, KaDbAuditInfo* pAudit)
{
  const KaDbDatabaseFiling filing(pDb);
  KaDbVXTablePtr pTable = KaDbVXTable::cast(filing.tableId(Slot::kVXTable).openObject(KaDb::kForWrite).get());
  if (pTable.isNull())
  {
    // Without a modelled paper-space block there is nothing the table could be made of.
    if (pDb->getBlockTableId().isNull())
      return kaAuditVXNotModelled;
    KaDbObjectId paperSpace;
    try
    {
      paperSpace = pDb->getPaperSpaceId();
    }
    catch (const KaError&)
    {
      return kaAuditVXNotModelled;
    }
    KaRxClass* pBlockClass = classNamed(L"AcDbBlockTableRecord");
    KaDbObjectPtr pBlock = paperSpace.isNull() ? KaDbObjectPtr() : paperSpace.openObject(KaDb::kForRead);
    if (pBlock.isNull() || !pBlockClass || !pBlock->isKindOf(pBlockClass))
      return kaAuditVXNotModelled;
    // The table is made of the viewport entities: while they are carried there is nothing to make it of.
    // Only DWG files of 2000 and older keep the table; a drawing from anything else lacks it by right.
    if (!canMakeViewports() || pDb->originalFileType() != KaDb::kDwg || pDb->originalFileVersion() > KaDb::kDHL_2000)
      return kaAuditVXNotModelled;
    return kaAuditVXMissing;
  }
  return KaDbVXTableImpl::getImpl(pTable.get())->auditVX(pAudit) ? kaAuditVXClean : kaAuditVXFound;
}

void KaDbDefaultTablesAudit::rebuildVX(KaDbDatabase* pDb)
{
  KaDbVXTable::updateVxTable(pDb);
}

KaDbObjectId KaDbDefaultTablesAudit::firstUnlinkedViewport(KaDbDatabase* pDb)
{
  // The walk of the paper-space block's viewports belongs to the viewports, above the tables.
  const KaDbVXTableImpl::LinkCheck check = KaDbVXTableImpl::linkCheck();
  return check ? check(pDb) : KaDbObjectId();
}
