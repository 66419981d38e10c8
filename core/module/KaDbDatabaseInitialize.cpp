/*
 * Gives a drawing the tables, dictionaries, standard records, spaces and layouts it needs. A new
 * drawing is built in a fixed order, because handles are given out as objects are added. A drawing
 * being loaded is instead checked piece by piece and only the gaps are filled, with a warning to
 * the host for most of them. Both paths keep table ids in the slots of KaDbDatabaseFiling, and
 * later steps reach the tables through the database's id getters. A static object also registers
 * callbacks for default contents.
 */
#include "KaDbDatabase.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultContents.h"
#include "KaDbDefaultMaterials.h"
#include "KaDbDefaultScales.h"
#include "KaDbDefaultVisualStyles.h"
#include "KaDbDictionary.h"
#include "KaDbDimStyleTable.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbDimStyleTableRecordImpl.h"
#include "KaDbEntitiesModule.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayoutOperations.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbObjectNames.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaDbUCSTable.h"
#include "KaDbVXTable.h"
#include "KaDbViewTable.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaError.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"

#include <functional>

namespace
{
using Slot = KaDbDatabaseFiling::TableSlot;

// An id already in the slot is overwritten, so completeTable tests for null first and initialize
// refuses a drawing whose block-table slot is filled.
template <class Table>
void addTable(KaDbDatabase* pDb, Slot slot)
{
  KaSmartPtr<Table> pTable = Table::createObject();
  KaDbDatabaseFiling(pDb).tableId(slot) = pDb->addKaDbObject(pTable.get());
}

// The next handle the drawing gives out; a handle the creation order skips is skipped by raising HANDSEED.
KaUInt64 nextHandle(const KaDbDatabase* pDb)
{
  return static_cast<KaUInt64>(pDb->handseed());
}

// Acts only when the seed stands exactly at the given value and does nothing otherwise. With the
// seed at 4 and a value of 4, the seed becomes 5 and the next object gets handle 5.
void skipHandle(KaDbDatabase* pDb, KaUInt64 when)
{
  if (nextHandle(pDb) == when)
    KaDbDatabaseFiling(pDb).setStoredHandseed(KaDbHandle(when + 1));
}

// The cast is not tested here, so the id must already name a table of this class. On the loading
// path completeTable makes sure of that before any record is looked up.
template <class Table>
KaSmartPtr<Table> openTable(const KaDbObjectId& id)
{
  return KaSmartPtr<Table>(Table::cast(id.safeOpenObject(KaDb::kForWrite).get()));
}

// The record joins the table under the current paper-space name and is renamed afterwards for R12
// and earlier. The returned id stays good, since a rename does not change it.
KaDbObjectId addSpaceBlock(KaDbDatabase* pDb, int fileVersion)
{
  KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
  pRecord->setName(KaDbSymUtil::blockPaperSpaceName(KaDb::kDHL_CURRENT));
  const KaDbObjectId id = openTable<KaDbBlockTable>(pDb->getBlockTableId())->add(pRecord.get());
  if (fileVersion <= KaDb::kDHL_R12)
    pRecord->setName(KaDbSymUtil::blockPaperSpaceName(static_cast<KaDb::DwgVersion>(fileVersion)));
  return id;
}
// Reached only through the callback table g_contents. *U is the DWG prefix for anonymous blocks.
KaDbObjectId addAnonymousBlock(KaDbDatabase* pDb)
{
  KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
  pRecord->setName(KaString(L"*U"));
  return openTable<KaDbBlockTable>(pDb->getBlockTableId())->add(pRecord.get());
}

// ---- A loaded drawing: what its file did not bring ----

void named(KaDbDatabase* pDb, const KaDbObjectId& id, const KaString& what)
{
  // Without host services the repair is still made, but silently.
  if (KaDbHostAppServices* pHost = pDb->appServices())
    pHost->warning(kaDbGetWarningName(id) + L": added, the file brings no " + what);
}

// Three outcomes: a slot whose id opens as this table class is left alone, a filled slot that does
// not is an error, and an empty slot gets a new table and a warning.
template <class Table>
void completeTable(KaDbDatabase* pDb, Slot slot, const wchar_t* name)
{
  const KaDbDatabaseFiling filing(pDb);
  if (const KaDbObjectId id = filing.tableId(slot); !id.isNull())
  {
    // A damaged file may name some other object as the table: every record lookup below would go through it.
    if (Table::cast(id.openObject(KaDb::kForRead).get()))
      return;
    // The class can be null when the id has no object behind it; the message then says so instead
    // of naming a class.
    const KaRxClass* pClass = id.objectClass();
    throw KaError(eWrongObjectType, KaString(name) + L" table: the drawing's " + kaDbGetWarningName(id) + L" is " +
                                        (pClass ? KaString(L"of class ") + pClass->name() : KaString(L"no object")));
  }
  addTable<Table>(pDb, slot);
  named(pDb, filing.tableId(slot), KaString(name) + L" table");
}

// An existing record of this name is left untouched, whatever it holds. The fill function runs
// after naming and before the add, so the table receives a finished record; without one, as for
// layer zero, the record keeps its class defaults.
template <class Table, class Record>
void completeRecord(KaDbDatabase* pDb, const KaDbObjectId& tableId, const KaString& name,
                    const std::function<void(Record*)>& fill = {})
{
  KaSmartPtr<Table> pTable = openTable<Table>(tableId);
  // Not has(): the block and linetype tables answer it for their reserved names, there or not.
  if (!pTable->getAt(name.c_str()).isNull())
    return;
  KaSmartPtr<Record> pRecord = Record::createObject();
  pRecord->setName(name);
  if (fill)
    fill(pRecord.get());
  const KaDbObjectId id = pTable->add(pRecord.get());
  named(pDb, id, L"\"" + name + L"\" record");
}

// The getter's flag decides whether a missing dictionary is made. Asking with false first tells an
// existing entry from a new one, so only a new one is reported. The key serves the warning text
// alone; the getter picks the dictionary.
void completeEntry(KaDbDatabase* pDb, const wchar_t* key, KaDbObjectId (KaDbDatabase::*get)(bool), bool quiet = false)
{
  if (!(pDb->*get)(false).isNull())
    return;
  const KaDbObjectId id = (pDb->*get)(true);
  if (!quiet)
    named(pDb, id, KaString(L"\"") + key + L"\" dictionary");
}

// What every drawing has and the file did not bring, each named; nothing the file holds is made again.
// Layouts are the layout repair's (kaAdjustLayouts); the viewport-entity table is not in DXF files.
// Only files of R13 and later come here: older ones take their block table from the reader.
void completeLoaded(KaDbDatabase* pDb)
{
  const KaDbDatabaseFiling filing(pDb);
  const bool coreOnly = pDb->usingCoreOnly();
  // Zero counts as DWG here, and any other file type as DXF.
  const bool fromDxf = pDb->originalFileType() != 0;
  // Tables come before the records, since the record steps open them by id and rely on each slot
  // holding the right class.
  completeTable<KaDbBlockTable>(pDb, Slot::kBlockTable, L"BLOCK_RECORD");
  completeTable<KaDbLayerTable>(pDb, Slot::kLayerTable, L"LAYER");
  completeTable<KaDbTextStyleTable>(pDb, Slot::kTextStyleTable, L"STYLE");
  completeTable<KaDbLinetypeTable>(pDb, Slot::kLinetypeTable, L"LTYPE");
  completeTable<KaDbViewTable>(pDb, Slot::kViewTable, L"VIEW");
  completeTable<KaDbUCSTable>(pDb, Slot::kUCSTable, L"UCS");
  completeTable<KaDbViewportTable>(pDb, Slot::kViewportTable, L"VPORT");
  completeTable<KaDbRegAppTable>(pDb, Slot::kRegAppTable, L"APPID");
  // Core-only use leaves this table out, as initialize does for a new drawing.
  if (!coreOnly)
    completeTable<KaDbDimStyleTable>(pDb, Slot::kDimStyleTable, L"DIMSTYLE");

  // A DXF file holds its root dictionary as its first object without owner; the database is not told of it.
  if (filing.namedObjectsDictionaryId().isNull())
  {
    KaDbObjectId root;
    filing.forEachLiveStub([&](KaDbStub* pStub) {
      const KaDbObjectId id(pStub);
      // The first match wins: the callback cannot stop the walk, so once root is set the remaining
      // calls return at once. Testing the class on the id avoids opening other objects, and the
      // comparison is exact, so a class derived from the dictionary does not match.
      if (!root.isNull() || id.objectClass() != KaDbDictionary::desc())
        return;
      KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
      if (!pObject.isNull() && pObject->ownerId().isNull())
        root = id;
    });
    filing.namedObjectsDictionaryId() = root;
  }
  // Still null when the search found no ownerless dictionary. The root has to be settled before
  // the completeEntry calls, whose dictionaries are entries in it.
  if (filing.namedObjectsDictionaryId().isNull())
  {
    KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
    filing.namedObjectsDictionaryId() = pDb->addKaDbObject(pRoot.get());
    pRoot.release();
    named(pDb, pDb->getNamedObjectsDictionaryId(), L"named-objects dictionary");
  }
  // Files of R13 and R14 may lack the last two: made all the same, so that a later version holds them, and
  // not named there (their version has no layouts: the conversion, not a repair). The plot-style names (a
  // class of 2000, which R13 and R14 never hold) are left to the audit.
  completeEntry(pDb, L"ACAD_GROUP", &KaDbDatabase::getGroupDictionaryId);
  const bool beforeLayouts = pDb->originalFileVersion() < KaDb::kDHL_2000;
  completeEntry(pDb, L"ACAD_PLOTSETTINGS", &KaDbDatabase::getPlotSettingsDictionaryId, beforeLayouts);
  completeEntry(pDb, L"ACAD_LAYOUT", &KaDbDatabase::getLayoutDictionaryId, beforeLayouts);

  // Layer zero, the Standard text style, the ACAD application and, further down, the Continuous
  // linetype are completed for DXF only. ByBlock and ByLayer are completed for both kinds of file.
  if (fromDxf)
  {
    completeRecord<KaDbLayerTable, KaDbLayerTableRecord>(pDb, pDb->getLayerTableId(), KaDbSymUtil::layerZeroName());
    completeRecord<KaDbTextStyleTable, KaDbTextStyleTableRecord>(
        pDb, pDb->getTextStyleTableId(), KaDbSymUtil::textStyleStandardName(), [&](KaDbTextStyleTableRecord* p) {
          // The units come from the drawing's own MEASUREMENT; the argument given to initialize is
          // not used on the loading path.
          KaDbTextStyleTableRecordImpl::setDefaultVar(p, static_cast<int>(pDb->getMEASUREMENT()));
          p->setFileName(KaString(L"txt"));
        });
    if (!openTable<KaDbRegAppTable>(pDb->getRegAppTableId())->has(KaDbSymUtil::regAppAcadName()))
    {
      pDb->newRegApp(KaDbSymUtil::regAppAcadName());
      // newRegApp returns no id, so the new record is looked up by name for the warning.
      named(pDb, openTable<KaDbRegAppTable>(pDb->getRegAppTableId())->getAt(KaDbSymUtil::regAppAcadName().c_str()),
            L"\"ACAD\" record");
    }
  }
  for (const KaString& name : {KaDbSymUtil::linetypeByBlockName(), KaDbSymUtil::linetypeByLayerName()})
    completeRecord<KaDbLinetypeTable, KaDbLinetypeTableRecord>(pDb, pDb->getLinetypeTableId(), name);
  if (fromDxf)
    completeRecord<KaDbLinetypeTable, KaDbLinetypeTableRecord>(
        pDb, pDb->getLinetypeTableId(), KaDbSymUtil::linetypeContinuousName(), [&](KaDbLinetypeTableRecord* p) {
          // The description is the host's message text, or the fixed English one when there is no
          // host.
          KaDbHostAppServices* pHost = pDb->appServices();
          p->setComments(pHost ? pHost->formatMessage(851) : KaString(L"Solid line"));
        });

  // Looked up with getAt as in completeRecord, because has() would answer for these reserved names
  // even with the blocks missing.
  KaDbBlockTablePtr pBlocks = openTable<KaDbBlockTable>(pDb->getBlockTableId());
  for (const KaString& name : {KaDbSymUtil::blockModelSpaceName(KaDb::kDHL_CURRENT),
                               KaDbSymUtil::blockPaperSpaceName(KaDb::kDHL_CURRENT)})
    if (pBlocks->getAt(name.c_str()).isNull())
    {
      KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
      pRecord->setName(name);
      named(pDb, pBlocks->add(pRecord.get()), name + L" block");
    }
}

// Defined before g_installer, so it is built before its address is registered and destroyed after
// the registration is withdrawn.
const KaDbDefaultContents g_contents = {&kadbVerifyDefMaterials, &kadbVerifyDefVisualStyles,
                                        &kadbInitializeAnnotationScales, &addAnonymousBlock};

// Registers the callbacks during static initialization and replaces them with null on destruction,
// so the registered pointer does not outlast the table.
struct Installer
{
  Installer() { kadbSetDefaultContents(&g_contents); }
  ~Installer() { kadbSetDefaultContents(nullptr); }
} const g_installer;
} // namespace

// Returns false when the name is already registered, and then changes nothing. The table is opened
// for write in either case.
bool KaDbDatabase::newRegApp(const KaString& name)
{
  KaDbRegAppTablePtr pTable = openTable<KaDbRegAppTable>(getRegAppTableId());
  if (pTable->has(name))
    return false;
  KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
  pRecord->setName(name);
  pTable->add(pRecord.get());
  return true;
}

namespace
{
// Dimension blocks are recomputed by a module of their own when the host asks for it. A setup without that
// module installed goes on without it: a new drawing does not fail for a helper it may never need.
void checkDimensionBlockBuilder(KaDbHostAppServices* pHost)
{
  if (!KaDbDimStyleTableRecord::desc() || !pHost || !pHost->getRecomputeDimBlocksRequired())
    return;
  (void)karxLoadApp(KaString(L"DimensionBlockBuilder"));
}
} // namespace

// The measurement selects the unit defaults of the header, the dimension settings, the text style,
// the dimension style and the active viewport. The order of the steps decides the handles, so
// moving one changes the handles of what follows.
void KaDbDatabase::initialize(KaDb::MeasurementValue measurement)
{
  const KaDbDatabaseFiling filing(this);
  // The file module calls this once the file's objects are in: only what it did not bring is made.
  if (isDatabaseLoading())
  {
    // Returning here leaves the header variables and times as they are; the defaults below would
    // overwrite what the file brought.
    completeLoaded(this);
    return;
  }
  // Testing this one slot is enough to refuse a second call, since it is the first one filled
  // below. The refusal comes before anything is changed.
  if (!filing.tableId(Slot::kBlockTable).isNull())
    throw KaError(eNotApplicable, KaString(L"initialize: the drawing has its tables already"));
  const bool loading = isDatabaseLoading();
  const int fileVersion = loading ? static_cast<int>(version()) : KaDb::kDHL_CURRENT;
  // A DWG file brings its own standard records.
  const bool standardRecords = !loading || originalFileType() != 0;
  const bool coreOnly = usingCoreOnly();
  KaDbHeaderVariables& header = filing.header();
  KaRxSystemServices* pSystem = karxSystemServices();
  // Falls back to code page id 0 when there are no system services.
  const auto codePage = static_cast<KaCodePageId>(pSystem ? pSystem->systemCodePage() : 0);

  // The styles and dimension classes of a drawing come from the entity module.
  if (!coreOnly)
    KaDbEntitiesModule::load();
  pageObjects();
  if (!loading)
  {
    // Has to follow the loading of the entity module, which brings the dimension class whose
    // descriptor is tested there.
    checkDimensionBlockBuilder(appServices());
    // Defaults go in first; the current layer, text style, linetype and dimension style are set at
    // the end, once their records exist.
    header.setHeaderDefaults(measurement);
    filing.dimensionInfo().setDefaultVar(measurement);
  }
  else
    setINSUNITS(static_cast<KaDb::UnitsValue>(0));
  filing.setCodePage(codePage);

  // If the seed starts at 1 and each add takes one handle, the block, layer and text style tables
  // get 1, 2 and 3, 4 is skipped, and the linetype table gets 5. The rest follow up to 0xA for
  // dimension styles and 0xB for the last table.
  addTable<KaDbBlockTable>(this, Slot::kBlockTable);
  addTable<KaDbLayerTable>(this, Slot::kLayerTable);
  addTable<KaDbTextStyleTable>(this, Slot::kTextStyleTable);
  skipHandle(this, 4);
  addTable<KaDbLinetypeTable>(this, Slot::kLinetypeTable);
  addTable<KaDbViewTable>(this, Slot::kViewTable);
  addTable<KaDbUCSTable>(this, Slot::kUCSTable);
  addTable<KaDbViewportTable>(this, Slot::kViewportTable);
  addTable<KaDbRegAppTable>(this, Slot::kRegAppTable);
  if (!coreOnly)
    addTable<KaDbDimStyleTable>(this, Slot::kDimStyleTable);
  addTable<KaDbVXTable>(this, Slot::kVXTable);

  KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
  filing.namedObjectsDictionaryId() = addKaDbObject(pRoot.get());
  // Let go before the getters below, which reach the root by its id to add their entries.
  pRoot.release();
  getGroupDictionaryId(true);
  // Has to exist before layer zero, which takes its plot style from the Normal entry of this
  // dictionary.
  const KaDbObjectId plotStyles = getPlotStyleNameDictionaryId(true);

  KaDbObjectId layerZero, textStandard;
  if (standardRecords)
  {
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaDbSymUtil::layerZeroName());
    layerZero = openTable<KaDbLayerTable>(getLayerTableId())->add(pLayer.get());
    KaDbDictionaryPtr pStyles = KaDbDictionary::cast(plotStyles.safeOpenObject(KaDb::kForRead).get());
    pLayer->setPlotStyleName(pStyles->getAt(KaString(L"Normal")));
    pLayer.release();

    KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::createObject();
    pStyle->setName(KaDbSymUtil::textStyleStandardName());
    KaDbTextStyleTableRecordImpl::setDefaultVar(pStyle.get(), static_cast<int>(measurement));
    pStyle->setFileName(KaString(L"txt"));
    // This id is used three times later: by the Standard dimension style, by TEXTSTYLE and by the
    // drawing's own dimension settings.
    textStandard = openTable<KaDbTextStyleTable>(getTextStyleTableId())->add(pStyle.get());
    pStyle.release();

    newRegApp(KaDbSymUtil::regAppAcadName());
    // If layer zero got 0x10, the text style has 0x11 and the ACAD application 0x12. The seed then
    // stands at 0x13, which is passed over, and ByBlock gets 0x14.
    skipHandle(this, 0x13);
  }

  {
    // The enclosing braces let go of the table before getLinetypeByLayerId is called below.
    KaDbLinetypeTablePtr pLinetypes = openTable<KaDbLinetypeTable>(getLinetypeTableId());
    for (const KaString& name : {KaDbSymUtil::linetypeByBlockName(), KaDbSymUtil::linetypeByLayerName()})
    {
      KaDbLinetypeTableRecordPtr pLinetype = KaDbLinetypeTableRecord::createObject();
      pLinetype->setName(name);
      pLinetypes->add(pLinetype.get());
    }
    if (standardRecords)
    {
      KaDbLinetypeTableRecordPtr pLinetype = KaDbLinetypeTableRecord::createObject();
      pLinetype->setName(KaDbSymUtil::linetypeContinuousName());
      KaDbHostAppServices* pHost = appServices();
      pLinetype->setComments(pHost ? pHost->formatMessage(851) : KaString(L"Solid line"));
      filing.cachedId(KaDbDatabaseFiling::kLinetypeContinuous) = pLinetypes->add(pLinetype.get());
    }
  }
  const KaDbObjectId byLayer = getLinetypeByLayerId();

  if (!coreOnly)
  {
    // The style is made before its dictionary, so a style the entity module cannot make yet leaves nothing.
    KaDbObjectId styles;
    // Only eNotImplementedYet is tolerated: styles then stays null and CMLSTYLE is not set here.
    // Any other error ends the initialization.
    try
    {
      styles = getMLStyleDictionaryId(true);
    }
    catch (const KaError& e)
    {
      if (e.code() != eNotImplementedYet)
        throw;
    }
    if (!styles.isNull())
    {
      KaDbDictionaryPtr pStyles = KaDbDictionary::cast(styles.safeOpenObject(KaDb::kForRead).get());
      setCMLSTYLE(pStyles->getAt(KaString(L"Standard")));
    }
  }

  // Both dictionaries are made before the first layout, since layouts are kept in the layout
  // dictionary.
  getPlotSettingsDictionaryId(true);
  getLayoutDictionaryId(true);

  // The first paper space and its layout precede model space, and the second paper space follows.
  // Handles depend on this sequence.
  addSpaceBlock(this, fileVersion);
  createPaperLayout(this, getPaperSpaceId(), 1);
  {
    KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
    pRecord->setName(KaDbSymUtil::blockModelSpaceName(KaDb::kDHL_CURRENT));
    openTable<KaDbBlockTable>(getBlockTableId())->add(pRecord.get());
    if (fileVersion <= KaDb::kDHL_R12)
      pRecord->setName(KaDbSymUtil::blockModelSpaceName(static_cast<KaDb::DwgVersion>(fileVersion)));
  }
  createModelLayout(this, getModelSpaceId());

  KaDbObjectId dimStandard;
  if (!loading)
  {
    // The returned id is passed on directly, whereas the first paper space was fetched through
    // getPaperSpaceId.
    const KaDbObjectId second = addSpaceBlock(this, KaDb::kDHL_CURRENT);
    createPaperLayout(this, second, 2);
    if (!coreOnly)
    {
      KaDbDimStyleTableRecordPtr pDimStyle = KaDbDimStyleTableRecord::createObject();
      pDimStyle->setName(KaDbSymUtil::dimStyleStandardName(measurement));
      KaDbDimStyleTableRecordImpl::getImpl(pDimStyle.get())->setDefVar(measurement);
      // Set after the unit defaults, so the Standard text style stands whatever they put there.
      pDimStyle->setDimtxsty(textStandard);
      dimStandard = openTable<KaDbDimStyleTable>(getDimStyleTableId())->add(pDimStyle.get());
    }
  }
  // One handle is always left free here.
  filing.setStoredHandseed(KaDbHandle(nextHandle(this) + 1));

  if (!loading)
  {
    KaDbViewportTableRecordPtr pActive = KaDbViewportTableRecord::createObject();
    pActive->setName(KaDbSymUtil::viewportActiveName());
    KaDbViewportTableRecordImpl::setDefaultVar(pActive.get(), static_cast<int>(measurement));
    openTable<KaDbViewportTable>(getViewportTableId())->add(pActive.get());
    pActive.release();
    // These defaults come after the free handle, so adding to them does not move the handles of
    // the tables, spaces and layouts above.
    kadbVerifyDefVisualStyles(this);
    kadbCreateDefMaterials(this);
    getScaleListDictionaryId(true);
    kadbVerifyDefTableStyle(this);
    kadbVerifyDefMLeaderStyle(this);
  }

  if (standardRecords)
  {
    setCLAYER(layerZero);
    setTEXTSTYLE(textStandard);
    // The drawing's own dimension settings get the same text style as the Standard dimension
    // style.
    setDimtxsty(textStandard);
  }
  setCELTYPE(byLayer);
  // The id is null when no dimension style was made, as in core-only use.
  header.setDIMSTYLE(dimStandard);
  resetTimes();
  // The flag is a negative: false lets undo recording run from here on, after the default contents
  // are in place.
  disableUndoRecording(false);
  filing.updateEntLastCache();
}
