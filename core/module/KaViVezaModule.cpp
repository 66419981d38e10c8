/*
 * Brings the core up and takes it down again. initApp hands the layers below their factories and
 * callbacks, registers the class table group by group, attaches the protocol extensions to the
 * registered classes and puts shared services in the registries. uninitApp undoes this mostly
 * backwards, detaching an extension while both classes concerned still have descriptors. The
 * module object holds the drawing class map, which others reach through static pointers set by its
 * constructor. The functions at the end load the module by name and count its users, so
 * kaInitializeViVeza and kaUninitializeViVeza go in pairs.
 */
#include "KaViVezaModule.h"
#include "KaDbActiveViewport.h"
#include "KaDbActiveGsViewAccess.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbCurrentSpaceVariables.h"
#include "KaDbCurrentAnnotationScale.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbObjectUndoRecords.h"
#include "KaDbEntity.h"
#include "KaDbAnnotationScale.h"
#include "KaDbObjectContextCollection.h"
#include "KaDbObjectContextManager.h"
#include "KaDbLinetypeTableRecordImpl.h"
#include "KaDbEntityImpl.h"
#include "KaDbPropertiesOverrule.h"
#include "KaDbUnitsFormatterImpl.h"
#include "KaDbViewport.h"
#include "KaAbstractViewPE.h"
#include "KaDbAbstractPlotDataForDbPlotSettings.h"
#include "KaDbAbstractPlotDataForDbViewport.h"
#include "KaDbAbstractViewportDataForDbViewTabRec.h"
#include "KaDbAbstractViewportDataForDbViewport.h"
#include "KaDbAbstractViewportDataForDbVpTabRec.h"
#include "KaDbBaseBlockPEImpl.h"
#include "KaDbBaseBlockRefPEImpl.h"
#include "KaDbBaseLayerPEImpl.h"
#include "KaDbBaseLayoutPEImpl.h"
#include "KaDbBaseLinetypePEImpl.h"
#include "KaDbBaseLongTransactionPEImpl.h"
#include "KaDbBaseMaterialPEImpl.h"
#include "KaDbBaseSortEntsPEImpl.h"
#include "KaDbBaseVisualStylePEImpl.h"
#include "KaDbDatabasePE.h"
#include "KaDbEntityHyperlinkPEImpl.h"
#include "KaDbObjectContextDefaultPE.h"
#include "KaDbSetBasePlotSettingsPEImpl.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaDbDeepCloneFilerImpl.h"
#include "KaDbUndoFilerImpl.h"
#include "KaDbPurgeWalkImpl.h"
#include "KaFileDependencyManagerImpl.h"
#include "KaDbXRefMan.h"
#include "KaXRefLayerPropertyOverride.h"
#include "KaDbXrefDatabases.h"
#include "KaDbXrefLayerStates.h"
#include "KaDbLayerStateManager.h"
#include "KaDbLayerStateManagerImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "TransChangesFlusher.h"
#include "KaDbWblockCloneFilerImpl.h"
#include "KaDbValueServicesImpl.h"
#include "KaGiRasterImageLoaderForDbDatabase.h"
#include "KaStaticRxObject.h"
#include "KaApLongTransactionManagerImpl.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbRootInit.h"
#include "KaError.h"
#include "KaGiInit.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaDbSysVarDict.h"
#include "KaDbSymUtil.h"
#include "KaViVezaClassTable.h"
#include "KaDbQuietOpen.h"
#include "KaDbClipBoundaryAccess.h"
#include "KaDbBlockChangeRecording.h"
#include "KaDbBlockChangeIterator.h"
#include "KaDbIndexingMode.h"
#include "KaDbSpatialFilterClipBoundary.h"

// Registration and loading must use the same name, or the linker would not find the creating
// function.
const wchar_t* const kKaViVezaModuleName = L"XV_ViVeza.dll";
const KaString ANNOTATION_SCALE_REACTOR_MANAGER(L"ANNOTATION_SCALE_REACTOR_MANAGER");
// Set at the start of initApp and null again at the end of uninitApp. It is a plain pointer and
// adds no reference to the module.
KaRxModule* g_pDbModuleLock = nullptr;
// Points into the module object, so it is valid only between that object's constructor and
// destructor.
KaDbDwgClassMap* KaViVezaModule::s_pDwgClassMap = nullptr;

namespace
{
using Table = KaViVezaClassTable;

// The core is linked, not loaded: the linker learns its name when the library is mapped.
struct LinkedModuleRegistration
{
  LinkedModuleRegistration() { karxRegisterLinkedModule(kKaViVezaModuleName, &karxCreateModuleObject); }
} s_linkedModuleRegistration;

void registerGroup(Table::Group g)
{
  // Rows are registered in table order, and registerClass throws while a parent has no descriptor.
  // A row's parent therefore has to come from an earlier row, an earlier group or the class
  // dictionary.
  for (const Table::Row& row : Table::group(g))
    Table::registerClass(row.symbol);
}

// Works through the symbols in the order given, so the caller puts a derived class before its
// parent. A symbol that is unknown or not registered throws, and the rest of the list is then not
// reached.
void unregisterList(std::initializer_list<const wchar_t*> symbols)
{
  for (const wchar_t* symbol : symbols)
    Table::unregisterClass(symbol);
}

// The protocol extensions of the core: stateless, alive as long as the library.
KaStaticRxObject<KaDbAbstractViewportDataForDbViewport> s_viewportData;
KaStaticRxObject<KaDbAbstractViewportDataForDbVpTabRec> s_viewportRecordData;
KaStaticRxObject<KaDbAbstractViewportDataForDbViewTabRec> s_viewRecordData;
KaStaticRxObject<KaDbAbstractPlotDataForDbViewport> s_viewportPlotData;
KaStaticRxObject<KaDbAbstractPlotDataForDbPlotSettings> s_plotSettingsPlotData;
KaStaticRxObject<KaDbSetPlotSettingsPE> s_setPlotSettings;
KaStaticRxObject<KaGiRasterImageLoaderForDbDatabase> s_rasterImageLoader;
KaStaticRxObject<KaDbEntityHyperlinkPEImpl> s_hyperlinks;
KaStaticRxObject<KaDbDatabasePE> s_database;
// Stateless: stays installed after the module ends.
KaDbValueServicesImpl s_valueServices;
KaStaticRxObject<KaDbBaseLayerPEImpl> s_layer;
KaStaticRxObject<KaDbBaseVisualStylePEImpl> s_visualStyle;
KaStaticRxObject<KaDbBaseLayoutPEImpl> s_layout;
KaStaticRxObject<KaDbSetBasePlotSettingsPEImpl> s_setBasePlotSettings;
KaStaticRxObject<KaDbBaseBlockPEImpl> s_block;
KaStaticRxObject<KaDbBaseBlockRefPEImpl> s_blockRef;
KaStaticRxObject<KaDbBaseSortEntsPEImpl> s_sortEnts;
KaStaticRxObject<KaDbBaseLongTransactionPEImpl> s_longTransaction;
KaStaticRxObject<KaDbBaseMaterialPEImpl> s_material;
KaStaticRxObject<KaDbBaseLinetypePEImpl> s_linetype;

// Classes whose open and close do nothing for an object left unchanged, and which take nothing from the
// change of an object they own (no class overrides the receiving side; their close hooks act on changes of
// their own only).
void markOpeningQuietly(bool quietly)
{
  // A class without a descriptor is skipped, not reported, so the call has an effect only while
  // these classes are registered. A class that begins to act on an open or close without a change
  // has to leave this list.
  for (const wchar_t* symbol :
       {L"KaDbBlockTableRecord", L"KaDbBlockReference", L"KaDbDictionary", L"KaDbBlockTable", L"KaDbLayerTable",
        L"KaDbTextStyleTable", L"KaDbLinetypeTable", L"KaDbRegAppTable", L"KaDbDimStyleTable", L"KaDbUCSTable",
        L"KaDbViewTable", L"KaDbViewportTable"})
    if (const KaRxClass* pClass = Table::desc(symbol))
      kadbSetOpensQuietly(pClass, quietly);
}

// Turns a missing descriptor into an error naming the class, so that a wrong order of registration
// shows at once instead of as a call through null.
KaRxClass* registeredClass(const wchar_t* symbol)
{
  KaRxClass* pClass = Table::desc(symbol);
  if (!pClass)
    throw KaError(eNotInitializedYet, KaString(symbol));
  return pClass;
}

KaRxClass* registeredExtension(KaRxClass* pExtClass)
{
  if (!pExtClass)
    throw KaError(eNotInitializedYet, KaString(L"protocol extension class"));
  return pExtClass;
}

void attach(const wchar_t* classSymbol, KaRxClass* pExtClass, KaRxObject* pObject)
{
  // Both classes must be registered by now. Argument checks throw before anything is attached.
  registeredClass(classSymbol)->addX(registeredExtension(pExtClass), pObject); // what it replaces is dropped
}

void detach(const wchar_t* classSymbol, KaRxClass* pExtClass)
{
  // Needs both descriptors just as attach does, so every detach has to come before either class is
  // unregistered.
  registeredClass(classSymbol)->delX(registeredExtension(pExtClass));
}

void releaseFrom(KaRxDictionary* pDict, const wchar_t* key)
{
  // A dictionary that is not there counts as nothing to release.
  if (pDict)
    pDict->remove(key); // the returned reference is dropped here
}
} // namespace

KaViVezaModule::KaViVezaModule()
{
  // Set in the constructor, not in initApp, so the map can be reached as soon as the module object
  // exists. Both pointers refer to the member itself.
  s_pDwgClassMap = &m_dwgClassMap;
  KaDbDwgClassMap::setCoreMap(&m_dwgClassMap);
}

KaViVezaModule::~KaViVezaModule()
{
  // The map is a member and is destroyed after this body has run, so neither pointer is left on a
  // dead map.
  KaDbDwgClassMap::setCoreMap(nullptr);
  s_pDwgClassMap = nullptr;
}

KaDbDwgClassMap* kaDbDwgClassMap()
{
  return KaViVezaModule::dwgClassMap();
}

namespace
{
// The replay of an annotative change asks the class's own switch.
KaResult switchAnnotative(KaDbObject* pObject, bool annotative)
{
  // An object whose class has no such extension answers eNotThatKindOfClass and stays as it is.
  KaDbAnnotativeObjectPE* pPE = KaDbAnnotativeObjectPE::of(pObject);
  return pPE ? pPE->setAnnotative(pObject, annotative) : eNotThatKindOfClass;
}

// An entity the undo of a hand-over made again keeps its context data in its extension dictionary too.
void saveRestoredContextData(KaDbObject* pObject)
{
  if (!pObject->isKindOf(KaDbEntity::desc()))
    return;
  // An entity without a context data manager has nothing to save.
  if (KaDbObjectContextDataManager* pManager = KaDbEntityImpl::getImpl(static_cast<KaDbEntity*>(pObject))->contextDataManager())
    pManager->saveToExtensionDictionary(pObject);
}

// The ratio of the annotation scale current for an object in its drawing, as a linetype scales its pattern by.
bool currentAnnotationRatio(const KaDbDatabase* pDb, const KaDbObject* pObject, double& ratio)
{
  // Answers false, meaning no ratio, when the drawing has no context manager or no scale
  // collection, when the current context is not an annotation scale, or when the scale cannot give
  // its ratio.
  KaDbObjectContextManager* pManager = kadbObjectContextManager(pDb);
  KaDbObjectContextCollection* pScales = pManager ? pManager->contextCollection(KADB_ANNOTATIONSCALES_COLLECTION) : nullptr;
  if (!pScales)
    return false;
  const KaDbObjectContextPtr pContext = pScales->currentContext(pObject);
  // pScale is a plain pointer into the object pContext holds, so pContext has to live until the
  // ratio is read. The cast of a null context gives null and ends in false.
  const auto* pScale = dynamic_cast<const KaDbAnnotationScale*>(pContext.get());
  return pScale && pScale->getScale(ratio) == eOk;
}

// The default of a properties overrule's list: the next overrule, else the entity's own.
void listOnward(KaDbPropertiesOverrule* pOverrule, const KaDbEntity* pSubject)
{
  // Each overrule that falls back on its default comes through here again. With overrules A and B
  // both doing so, A's call goes on to B's list, and B's call finds no next one and ends in the
  // entity's subList.
  if (auto* pNext = static_cast<KaDbPropertiesOverrule*>(KaRxOverruleInternals::getNextOverrule(pOverrule, pSubject)))
    return pNext->list(pSubject);
  pSubject->subList();
}

// The host's thumbnail request: the graphics view of the active viewport, none when the current space
// has no viewport to be active.
KaGsView* activeGsView(const KaDbDatabase* pDb)
{
  KaDbObjectPtr pViewport;
  try
  {
    // An error while opening is taken as having no active viewport, so the thumbnail request gets
    // null instead of an exception.
    pViewport = KaDbActiveViewport::openActiveViewport(pDb);
  }
  catch (const KaError&)
  {
    return nullptr;
  }
  if (pViewport.isNull())
    return nullptr;
  // The attach flag makes the smart pointer take over the reference queryX answers instead of
  // adding another, which would never be released.
  KaSmartPtr<KaDbAbstractViewportData> pData(
      static_cast<KaDbAbstractViewportData*>(pViewport->queryX(KaDbAbstractViewportData::desc())), kKaRxObjAttach);
  return pData.isNull() ? nullptr : pData->gsView(pViewport.get());
}

// The units formatter's question about a layout: the number of its active viewport.
int activeViewportNumber(const KaDbDatabase* pDb)
{
  // Gives 0 when there is no active viewport. Unlike activeGsView it catches nothing, so an error
  // while opening reaches the formatter's caller.
  KaDbViewportPtr pViewport = KaDbViewport::cast(KaDbActiveViewport::openActivePaperViewport(pDb).get());
  return pViewport.isNull() ? 0 : pViewport->number();
}
} // namespace

// The order matters: callbacks and factories first, then the layers below, then the class groups,
// with each attach after the groups that register its two classes. Whatever is added here needs
// its counterpart in uninitApp at a place where the classes it uses are still registered.
void KaViVezaModule::initApp()
{
  g_pDbModuleLock = this;
  // What the layers below reach through interfaces: the database's answers to value types, the clone
  // filers of objects copying themselves, the undo filer, the walk of a purge and the announcer of
  // transacted changes.
  KaDbValueServices::install(&s_valueServices);
  KaDbUndoFiler::setFactory(&KaDbUndoFilerImpl::createObject);
  KaDbPurgeWalk::setFactory(&KaDbPurgeWalkImpl::create);
  KaFileDependencyManager::setFactory(&KaFileDependencyManagerImpl::create);
  KaDbBlockTableRecordImpl::setXrefLoader([](KaDbBlockTableRecord* pBlock) { return KaDbXRefMan::load(pBlock); });
  // Collects the databases of the host's xref blocks by walking its block table. Blocks without a
  // database are left out, and a database that two blocks refer to would be listed twice. The
  // pointers are not owned by the list.
  KaDbXrefDatabases::setFinder([](KaDbDatabase* pHost) {
    std::vector<KaDbDatabase*> found;
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().openObject(KaDb::kForRead).get());
    // A table that could not be opened gives a null iterator, so the loop does not run and the
    // list stays empty.
    for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable.isNull() ? nullptr : pTable->newIterator();
         !it.isNull() && !it->done(); it->step())
      if (KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecordId().openObject().get());
          !pBlock.isNull() && pBlock->xrefDatabase())
        found.push_back(pBlock->xrefDatabase());
    return found;
  });
  // Answers the address of the manager's own set, not a copy: what the caller changes there
  // changes the manager, and the pointer is good only as long as the manager lives. Null means the
  // drawing has no layer state manager.
  KaDbXrefLayerStates::setTakenOverSet([](KaDbDatabase* pHost) -> std::set<KaDbObjectId>* {
    KaDbLayerStateManagerPtr pManager = kadbGetLayerStateManager(pHost);
    return pManager.isNull() ? nullptr : &KaDbLayerStateManagerImpl::getImpl(pManager.get())->m_dependentStates;
  });
  // Null covers both an id that does not open as a block and a block without an xref database.
  KaXRefLayerPropertyOverride::setXrefDatabaseQuery([](const KaDbObjectId& blockId) -> KaDbDatabase* {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
    return pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
  });
  // Nothing here keeps the flusher, so whoever asks for it has to end it.
  KaDbChangesFlusher::setFactory([](KaDbDatabase* pDb) -> KaDbChangesFlusher* { return new TransChangesFlusher(pDb); });
  KaDbDeepCloneFiler::setFactory([](KaDbIdMapping* pMapping) -> KaSmartPtr<KaDbDeepCloneFiler>
                                 { return KaRxObjectImpl<KaDbDeepCloneFilerImpl, KaDbDeepCloneFiler>::createObject(pMapping); });
  KaDbWblockCloneFiler::setFactory([](KaDbIdMapping* pMapping) -> KaSmartPtr<KaDbWblockCloneFiler>
                                   { return KaRxObjectImpl<KaDbWblockCloneFilerImpl, KaDbWblockCloneFiler>::createObject(pMapping); });
  // Comes before the first group because registerClass looks in the class dictionary for parents
  // that have no row in the table.
  kaDbRootInitialize();
  kagiInitialize();

  // The events go first, since the event source made next needs the descriptor of its class.
  registerGroup(Table::kEvents);
  {
    // One event source, under both of its names.
    KaRxObjectPtr pEvent = Table::desc(L"DaRodudoImpl")->create();
    // Both keys hold the same object, so what is added under one name is seen under the other. It
    // takes the removal of both entries to let it go.
    karxSysRegistry()->putAt(L"DaRodudo", pEvent);
    karxSysRegistry()->putAt(L"KaRxEvent", pEvent);
  }

  registerGroup(Table::kBases);
  // The rows with a fixed type are registered by the class map, since registerClass refuses them.
  // This follows the bases, which hold parents such as KaDbObject, and precedes the attaches to
  // classes such as KaDbViewport.
  KaDbDwgClassMap::rxInitViVezaObjects();
  registerGroup(Table::kServices);
  // One object stands under two extension classes, so a query for the abstract view and one for
  // the viewport data reach the same implementation. The two record classes below are served the
  // same way.
  attach(L"KaDbViewport", KaAbstractViewPE::desc(), &s_viewportData);
  attach(L"KaDbViewport", KaDbAbstractViewportData::desc(), &s_viewportData);
  attach(L"KaDbViewport", KaDbAbstractPlotData::desc(), &s_viewportPlotData);
  attach(L"KaDbViewportTableRecord", KaAbstractViewPE::desc(), &s_viewportRecordData);
  attach(L"KaDbViewportTableRecord", KaDbAbstractViewportData::desc(), &s_viewportRecordData);
  attach(L"KaDbViewTableRecord", KaAbstractViewPE::desc(), &s_viewRecordData);
  // The hooks from here to the units formatter's let lower layers call functions of this library.
  // uninitApp takes back each of them.
  KaDbActiveViewport::install();
  kadbSetActiveGsViewAccess(&activeGsView);
  kadbSetClipBoundaryAccess(&kadbPushSpatialFilterClipBoundary);
  kadbSetBlockChangeRecording(&kadbRecordBlockChange);
  kadbSetChangeListMaker(&kadbMakeModelSpaceChangeList);
  KaDbCurrentSpaceVariables::install();
  KaDbCurrentAnnotationScale::install();
  KaDbObjectUndoRecords::setAnnotativeSwitch(&switchAnnotative);
  KaDbObjectUndoRecords::setRestoredHook(&saveRestoredContextData);
  KaDbLinetypeTableRecordImpl::setAnnotationRatio(&currentAnnotationRatio);
  KaDbPropertiesOverrule::setEntityLister(&listOnward);
  KaDbUnitsFormatterImpl::setActiveViewportNumber(&activeViewportNumber);
  attach(L"KaDbViewTableRecord", KaDbAbstractViewportData::desc(), &s_viewRecordData);
  attach(L"KaDbPlotSettings", KaDbAbstractPlotData::desc(), &s_plotSettingsPlotData);
  attach(L"KaDbPlotSettings", KaDbSetPlotSettingsPE::desc(), &s_setPlotSettings);
  attach(L"KaGiContextForDbDatabase", KaGiRasterImageLoaderPE::desc(), &s_rasterImageLoader);
  attach(L"KaDbEntity", KaDbEntityHyperlinkPE::desc(), &s_hyperlinks);
  // A block table record is not an entity and does not inherit the extension from KaDbEntity, so
  // the same object is attached a second time.
  attach(L"KaDbBlockTableRecord", KaDbEntityHyperlinkPE::desc(), &s_hyperlinks);
  registerGroup(Table::kOverrules);
  kadbInitSysVarDict();
  registerGroup(Table::kAnnotation);
  {
    // The object class keeps the only lasting reference.
    KaSmartPtr<KaDbObjectContextDefaultPE> pContextPE = KaDbObjectContextDefaultPE::createObject();
    // Attached to the base class, it serves as the default for derived classes that have no
    // extension of their own.
    attach(L"KaDbObject", KaDbObjectContextInterface::desc(), pContextPE);
  }
  registerGroup(Table::kLongTransactions);
  {
    KaSmartPtr<KaApLongTransactionManager> pManager =
        KaRxObjectImpl<KaApLongTransactionManagerImpl, KaApLongTransactionManager>::createObject();
    // The local pointer ends with this block, and the registry entry then keeps the manager alive
    // until uninitApp removes it.
    karxSysRegistry()->putAt(L"KaApLongTransactionManager", pManager);
  }
  attach(L"KaDbDatabase", KaDbBaseDatabasePE::desc(), &s_database);
  attach(L"KaDbLayerTableRecord", KaDbBaseLayerPE::desc(), &s_layer);
  attach(L"KaDbVisualStyle", KaDbBaseVisualStylePE::desc(), &s_visualStyle);
  attach(L"KaDbLayout", KaDbBaseLayoutPE::desc(), &s_layout);
  attach(L"KaDbLayout", KaDbSetBasePlotSettingsPE::desc(), &s_setBasePlotSettings);
  attach(L"KaDbBlockTableRecord", KaDbBaseBlockPE::desc(), &s_block);
  attach(L"KaDbBlockReference", KaDbBaseBlockRefPE::desc(), &s_blockRef);
  attach(L"KaDbSortentsTable", KaDbBaseSortEntsPE::desc(), &s_sortEnts);
  attach(L"KaDbLongTransaction", KaDbBaseLongTransactionPE::desc(), &s_longTransaction);
  attach(L"KaDbMaterial", KaDbBaseMaterialPE::desc(), &s_material);
  attach(L"KaDbLinetypeTableRecord", KaDbBaseLinetypePE::desc(), &s_linetype);
  registerGroup(Table::kLate);
  {
    // The new pointer adds its own reference before the temporary from createObject is dropped, so
    // the manager survives the statement. After the block it is held by the service dictionary.
    KaRxObjectPtr pManager(KaRxObjectImpl<KaDbAnnotationScaleReactorMgr>::createObject().get());
    karxServiceDictionary()->putAt(ANNOTATION_SCALE_REACTOR_MANAGER, pManager);
  }
  // Stands last because classes without a descriptor would be skipped without notice.
  markOpeningQuietly(true);
}

// Runs mostly backwards through initApp. Three rules fix the order: an extension is detached
// before either of its classes goes, a derived class is unregistered before its parent, and the
// layers below are ended only when the table's classes are gone.
void KaViVezaModule::uninitApp()
{
  // Must come first: once a class is unregistered its descriptor is null, and its mark could no
  // longer be taken back.
  markOpeningQuietly(false);
  // The manager is let go while the annotation classes are still registered.
  releaseFrom(karxServiceDictionary(), ANNOTATION_SCALE_REACTOR_MANAGER);
  unregisterList({L"KaDwgStream", L"KaDbDynamicBlockReferencePE", L"KaDbEvalVariant", L"KaTraceStorage", L"KaDbGeoDataChunksPE",
                  L"KaDbGeoDataProvidersString", L"KaDbGeoDataChunks", L"KaDbGeoCoordinateSystemTransformerPE",
                  L"KaDbGeoCoordinateSystemCategoryPE", L"KaDbGeoCompoundCoordinateSystemPE",
                  L"KaDbGeoVerticalCoordinateSystemPE", L"KaDbGeoCoordinateSystemPE", L"KaDbGeoDataPE",
                  L"KaDbGeoDataMarker", L"KaDbLayerStateManager", L"KaDbLayerStateManagerReactor",
                  L"KaDbMatchProperties"});
  // The classes named here go only further down, by the lists or with the class map, so their
  // descriptors can still be looked up.
  detach(L"KaDbDatabase", KaDbBaseDatabasePE::desc());
  detach(L"KaDbLayerTableRecord", KaDbBaseLayerPE::desc());
  detach(L"KaDbVisualStyle", KaDbBaseVisualStylePE::desc());
  detach(L"KaDbLinetypeTableRecord", KaDbBaseLinetypePE::desc());
  detach(L"KaDbMaterial", KaDbBaseMaterialPE::desc());
  detach(L"KaDbLayout", KaDbSetBasePlotSettingsPE::desc());
  detach(L"KaDbLayout", KaDbBaseLayoutPE::desc());
  detach(L"KaDbBlockTableRecord", KaDbBaseBlockPE::desc());
  detach(L"KaDbBlockReference", KaDbBaseBlockRefPE::desc());
  detach(L"KaDbSortentsTable", KaDbBaseSortEntsPE::desc());
  detach(L"KaDbLongTransaction", KaDbBaseLongTransactionPE::desc());
  detach(L"KaDbObject", KaDbObjectContextInterface::desc()); // releases the default object-context extension
  // The interface was detached just above and its object released, so its classes can go now, the
  // default implementation before the interface.
  unregisterList({L"KaDbObjectContextDefaultPE", L"KaDbObjectContextPE", L"KaDbObjectContextInterface",
                  L"KaDbAnnotationScaleReactor", L"KaDbPaperOrientationPE", L"KaDbAnnotativeObjectPE",
                  L"KaDbAnnotationScaleCollection", L"KaDbAnnotationScaleCollectionIterator",
                  L"KaDbAnnotationScaleViewCollection", L"KaDbAnnotationScaleViewCollectionIterator",
                  L"KaDbObjectContextManager", L"KaDbObjectContextCollection",
                  L"KaDbObjectContextCollectionIterator", L"KaDbObjectContextData", L"KaDbAnnotationScale",
                  L"KaDbAnnotationScaleView", L"KaDbObjectContext", L"KaDbScale"});
  kadbUninitSysVarDict();
  KaDbSymUtil::preventDbSymUtilMemLeaks();
  unregisterList({L"KaDbLayoutManager", L"KaDbParametrizedSFilter", L"KaDbSelectionFilter", L"KaEdSSetTracker",
                  L"KaDbEntityIntersectionPE", L"KaDbGripOverrule", L"KaDbPropertiesOverrule",
                  L"KaDbOsnapOverrule", L"KaDbTransformOverrule", L"KaDbSubentityOverrule",
                  L"KaDbVisibilityOverrule", L"KaDbHighlightOverrule", L"KaDbGeometryOverrule",
                  L"KaDbObjectOverrule", L"KaDbDgnLSModifiersPE", L"KaDbDgnLSPE", L"KaDbEvalWatcherPE",
                  L"KaDbGripPointsPE", L"KaDbMultiModesGripPE", L"KaDbEntityWithGrDataPE"});
  detach(L"KaDbViewport", KaDbAbstractPlotData::desc());
  detach(L"KaDbViewport", KaDbAbstractViewportData::desc());
  detach(L"KaDbViewport", KaAbstractViewPE::desc());
  // From here to the units formatter's hook, the hooks initApp set after its first attaches are
  // taken back one for one and in the same order. A hook added there needs its line here, or a
  // lower layer would keep calling into an ended module.
  KaDbActiveViewport::uninstall();
  kadbSetActiveGsViewAccess(nullptr);
  kadbSetClipBoundaryAccess(nullptr);
  kadbSetBlockChangeRecording(nullptr);
  kadbSetChangeListMaker(nullptr);
  KaDbCurrentSpaceVariables::uninstall();
  KaDbCurrentAnnotationScale::uninstall();
  KaDbObjectUndoRecords::setAnnotativeSwitch(nullptr);
  KaDbObjectUndoRecords::setRestoredHook(nullptr);
  KaDbLinetypeTableRecordImpl::setAnnotationRatio(nullptr);
  KaDbPropertiesOverrule::setEntityLister(nullptr);
  KaDbUnitsFormatterImpl::setActiveViewportNumber(nullptr);
  detach(L"KaDbViewTableRecord", KaDbAbstractViewportData::desc());
  detach(L"KaDbViewTableRecord", KaAbstractViewPE::desc());
  detach(L"KaDbViewportTableRecord", KaDbAbstractViewportData::desc());
  detach(L"KaDbViewportTableRecord", KaAbstractViewPE::desc());
  detach(L"KaDbPlotSettings", KaDbAbstractPlotData::desc());
  detach(L"KaDbPlotSettings", KaDbSetPlotSettingsPE::desc());
  detach(L"KaGiContextForDbDatabase", KaGiRasterImageLoaderPE::desc());
  // The detaches above still needed the descriptors of these extension classes, so this list must
  // stay below them. The implementations come before KaDbAbstractViewportData.
  unregisterList({L"KaDbAbstractPlotDataForDbViewport", L"KaDbAbstractPlotDataForDbPlotSettings",
                  L"KaDbAbstractPlotData", L"KaDbAbstractViewportDataForDbVpTabRec",
                  L"KaDbAbstractViewportDataForDbViewport", L"KaDbAbstractViewportDataForDbViewTabRec",
                  L"KaDbAbstractViewportDataForAbstractViewTabRec", L"KaDbAbstractViewportData"});
  detach(L"KaDbEntity", KaDbEntityHyperlinkPE::desc());
  detach(L"KaDbBlockTableRecord", KaDbEntityHyperlinkPE::desc());
  unregisterList({L"KaDbLayoutPaperPE"});
  // Derived classes come before their bases here as well: KaDbLayerIndex and KaDbSpatialIndex
  // before KaDbIndex, KaDbLayerFilter and KaDbSpatialFilter before KaDbFilter. KaDbDatabase,
  // KaDbMaterial, KaDbVisualStyle and KaDbSortentsTable can go because their extensions are
  // already detached.
  unregisterList({L"KaDbLayoutManagerReactor", L"KaDbBlockTableIterator", L"KaDbLinetypeTableIterator",
                  L"KaDbSymbolTableIterator", L"KaDbDictionaryIterator", L"KaDbDictionaryWithDefault",
                  L"KaDbObjectReactor", L"KaDbXrecordIterator", L"KaDbDwgFiler", L"KaDbDeepCloneFiler",
                  L"KaDbWblockCloneFiler", L"KaDbBlockIterator", L"KaDbFilteredBlockIterator", L"KaDbLayerFilter",
                  L"KaDbLayerIndex", L"KaDbSpatialIndex", L"KaDbSpatialFilter", L"KaDbIndex", L"KaDbFilter",
                  L"KaDbDatabase", L"KaDbDatabaseReactor", L"KaDbFilerController", L"KaDbFiler",
                  L"KaDbObjectIdGraphNode", L"KaDbGraphNode", L"KaDbIdMapping", L"KaDbIdMappingIter",
                  L"KaDbIdMappingImpl", L"KaDbIdMappingIterImpl", L"KaDbObjectIterator", L"KaDbSelectionSet",
                  L"KaDbSelectionSetIterator", L"KaDbTransactionReactor", L"KaDbXlateFilerImpl",
                  L"KaDbXrefGraphNode", L"KaGiContextForDbDatabase", L"KaGsLayoutHelper", L"KaGsPaperLayoutHelper",
                  L"KaGsModelLayoutHelper", L"KaLyLayerFilterManagerImpl", L"KaLyLayerFilterManager",
                  L"KaLyRootFilter", L"KaLyInUseFilter", L"KaLyLayerFilter", L"KaLyLayerGroup",
                  L"KaLyXrefRootFilter", L"KaLyXrefFilter", L"KaLyNonXrefFilter", L"KaFileDependencyInfo",
                  L"KaFileDependencyManager", L"KaProxyClass", L"KaDbDatabaseSummaryInfo", L"KaXDataIterator",
                  L"KaRxEventReactor", L"DaRodudoReactor", L"KaDbHostAppServices", L"KaResBuf",
                  L"KaDbCommandContext", L"KaDbCrypt", L"KaDbUnitsFormatter", L"KaDbUserIO", L"KaDbDictionaryVar",
                  L"KaDbColor", L"KaDbVisualStyle", L"KaGiVisualStyleImpl", L"KaGiDisplayStyleImpl",
                  L"KaGiEdgeStyleImpl", L"KaGiFaceStyleImpl", L"KaDbSortentsTable", L"KaDbMaterial",
                  L"KaDbGeoCoordinateSystemTransformer", L"KaDbGeoCompoundCoordinateSystem",
                  L"KaDbGeoVerticalCoordinateSystem", L"KaDbGeoCoordinateSystem",
                  L"KaDbGeoCoordinateSystemCategory", L"KaDbGeoData"});
  // The mirror of rxInitViVezaObjects: the fixed classes go while KaDbEntity, KaDbObject and the
  // other bases in the next list are still registered.
  KaDbDwgClassMap::rxUninitViVezaObjects();
  // KaDbObject closes the list, after the entity and symbol table classes that build on it.
  unregisterList({L"KaDbIdBuffer", L"KaDbAbstractViewTableRecord", L"KaDbAbstractViewTable", L"KaDbPlotSettings",
                  L"KaDbPlotSettingsValidatorImpl", L"KaDbPlotSettingsValidatorPE", L"KaDbPlotSettingsValidator", L"KaDbSetPlotSettingsPE",
                  L"KaDbSymbolTableRecord", L"KaDbSymbolTable", L"KaDbEntity", L"KaDbObject"});
  // Both entries of the shared event source are removed before its class is unregistered below.
  releaseFrom(karxSysRegistry(), L"DaRodudo");
  releaseFrom(karxSysRegistry(), L"KaRxEvent");
  unregisterList({L"KaDbLongTransWorkSetIterator", L"KaApLongTransactionReactor", L"KaApLongTransactionManager"});
  releaseFrom(karxSysRegistry(), L"KaApLongTransactionManager");
  unregisterList({L"KaRxEventImpl", L"DaRodudoImpl", L"DaRodudo", L"KaRxEvent"});
  // The reverse of the start, where the root was initialised before the graphics layer.
  kagiUninitialize();
  kaDbRootUninitialize();
  g_pDbModuleLock = nullptr;
}

KaRxModule* karxLoadViVezaModuleInternal()
{
  // Never answers null: a module that cannot be loaded becomes a file-not-found error, so the
  // callers use the pointer unchecked.
  KaRxModule* pModule = karxLoadModuleInternal(kKaViVezaModuleName, nullptr);
  if (!pModule)
    throw KaError_FileNotFound(kKaViVezaModuleName);
  return pModule;
}

void kaInitializeViVeza(KaRxSystemServices* pSystemServices)
{
  // The runtime has to be up before the linker can be asked for the module.
  karxInitialize(pSystemServices);
  KaRxModule* pModule = karxLoadViVezaModuleInternal();
  // Counts this caller as one user, to be taken back by one kaUninitializeViVeza.
  pModule->addRef();
}

void kaUninitializeViVeza()
{
  // Goes through the linker again to reach the module, since no pointer is kept from
  // kaInitializeViVeza.
  KaRxModule* pModule = karxLoadViVezaModuleInternal();
  // A call without a matching start is refused here, before release could take the count below
  // zero.
  if (pModule->numRefs() <= 0)
    throw KaError(eNotInitializedYet);
  // The release comes before karxUninitialize, as the module must not be touched once the runtime
  // is down.
  pModule->release();
  karxUninitialize();
}

KaRxSystemServices* kaSystemServices()
{
  return karxSystemServices();
}
