/*
 * Starts and stops the core module. kaInitializeViVeza brings up the runtime, obtains the module
 * by name and takes a reference; kaUninitializeViVeza gives that reference back and shuts the
 * runtime down. initApp registers the run-time classes group by group from the class table and
 * publishes shared service objects between the groups, while uninitApp takes objects and classes
 * down in broadly the opposite order. The module also owns the DWG class map, published through a
 * static pointer for as long as the module exists.
 */
#include "KaViVezaModule.h"
#include "KaApLongTransactionManagerImpl.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbRootInit.h"
#include "KaError.h"
#include "KaGiInit.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaDbSysVarDict.h"
#include "KaViVezaClassTable.h"

// Registration with the linker and the later load both use this one string, so the two names
// cannot drift apart.
const wchar_t* const kKaViVezaModuleName = L"XV_ViVeza.dll";
const KaString ANNOTATION_SCALE_REACTOR_MANAGER(L"ANNOTATION_SCALE_REACTOR_MANAGER");
// Set first in initApp and cleared last in uninitApp; being a plain pointer, it adds no reference
// to the module.
KaRxModule* g_pDbModuleLock = nullptr;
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
  // Rows go in table order, and registerClass gives 255 for a missing parent, so a parent must
  // stand in an earlier row or an earlier group.
  for (const Table::Row& row : Table::group(g))
    Table::registerClass(row.symbol);
}

void unregisterList(std::initializer_list<const wchar_t*> symbols)
{
  // Removal follows the order written in the list; unregisterClass gives 255 for a class that is
  // not registered, so a name must not be listed twice across the calls.
  for (const wchar_t* symbol : symbols)
    Table::unregisterClass(symbol);
}

void releaseFrom(KaRxDictionary* pDict, const wchar_t* key)
{
  if (pDict)
    pDict->remove(key); // the returned reference is dropped here
}
} // namespace

KaViVezaModule::KaViVezaModule()
{
  // The pointer refers to a member of this object, so the destructor has to clear it before the
  // map goes away with the module.
  s_pDwgClassMap = &m_dwgClassMap;
}

KaViVezaModule::~KaViVezaModule()
{
  s_pDwgClassMap = nullptr;
}

KaDbDwgClassMap* kaDbDwgClassMap()
{
  return KaViVezaModule::dwgClassMap();
}

// The steps stand in dependency order: parents are registered before the groups that derive from
// them, and a service object is created only after the group that its class needs.
void KaViVezaModule::initApp()
{
  g_pDbModuleLock = this;
  kaDbRootInitialize();
  kagiInitialize();

  registerGroup(Table::kEvents);
  {
    // One event source, under both of its names.
    KaRxObjectPtr pEvent = Table::desc(L"DaRodudoImpl")->create();
    // Both keys hold the same object, so a reactor added through either name lands in one list;
    // karxEvent() reads the second key.
    karxSysRegistry()->putAt(L"DaRodudo", pEvent);
    karxSysRegistry()->putAt(L"KaRxEvent", pEvent);
  }

  registerGroup(Table::kBases);
  // The fixed types go through the DWG class map instead of registerGroup, because registerClass
  // serves only classes outside them.
  KaDbDwgClassMap::rxInitViVezaObjects();
  registerGroup(Table::kServices);
  // The viewing, plotting and hyperlink protocol extensions are attached here once their classes are built.
  registerGroup(Table::kOverrules);
  kadbInitSysVarDict();
  registerGroup(Table::kAnnotation);
  // The default object-context extension is attached to the object class here once it is built.
  registerGroup(Table::kLongTransactions);
  {
    KaSmartPtr<KaApLongTransactionManager> pManager =
        KaRxObjectImpl<KaApLongTransactionManagerImpl, KaApLongTransactionManager>::createObject();
    karxSysRegistry()->putAt(L"KaApLongTransactionManager", pManager);
  }
  // The base protocol extensions of databases, layers, layouts, blocks and the rest are attached here
  // once their classes are built.
  registerGroup(Table::kLate);
  {
    // Built from a plain pointer, pManager takes a reference of its own, so the manager survives
    // when the temporary from createObject() is destroyed at the end of this statement.
    KaRxObjectPtr pManager(KaRxObjectImpl<KaDbAnnotationScaleReactorMgr>::createObject().get());
    karxServiceDictionary()->putAt(ANNOTATION_SCALE_REACTOR_MANAGER, pManager);
  }
}

// The names are written out here rather than read from the table, so a class added to a registered
// group is not removed by these calls until it is named in one of the lists as well.
void KaViVezaModule::uninitApp()
{
  // The manager goes first, so that its dictionary reference is dropped while the classes from
  // initApp are still registered.
  releaseFrom(karxServiceDictionary(), ANNOTATION_SCALE_REACTOR_MANAGER);
  unregisterList({L"KaDwgStream", L"KaDbDynamicBlockReferencePE", L"KaDbEvalVariant", L"KaTraceStorage", L"KaDbGeoDataChunksPE",
                  L"KaDbGeoDataProvidersString", L"KaDbGeoDataChunks", L"KaDbGeoCoordinateSystemTransformerPE",
                  L"KaDbGeoCoordinateSystemCategoryPE", L"KaDbGeoCompoundCoordinateSystemPE",
                  L"KaDbGeoVerticalCoordinateSystemPE", L"KaDbGeoCoordinateSystemPE", L"KaDbGeoDataPE",
                  L"KaDbGeoDataMarker", L"KaDbLayerStateManager", L"KaDbLayerStateManagerReactor",
                  L"KaDbMatchProperties"});
  unregisterList({L"KaDbObjectContextDefaultPE", L"KaDbObjectContextPE", L"KaDbObjectContextInterface",
                  L"KaDbAnnotationScaleReactor", L"KaDbPaperOrientationPE", L"KaDbAnnotativeObjectPE",
                  L"KaDbAnnotationScaleCollection", L"KaDbAnnotationScaleCollectionIterator",
                  L"KaDbAnnotationScaleViewCollection", L"KaDbAnnotationScaleViewCollectionIterator",
                  L"KaDbObjectContextManager", L"KaDbObjectContextCollection",
                  L"KaDbObjectContextCollectionIterator", L"KaDbObjectContextData", L"KaDbAnnotationScale",
                  L"KaDbAnnotationScaleView", L"KaDbObjectContext", L"KaDbScale"});
  // Keeps the place it has in initApp, where the dictionary is built after the overrule group and
  // before the annotation group.
  kadbUninitSysVarDict();
  unregisterList({L"KaDbLayoutManager", L"KaDbParametrizedSFilter", L"KaDbSelectionFilter", L"KaEdSSetTracker",
                  L"KaDbEntityIntersectionPE", L"KaDbGripOverrule", L"KaDbPropertiesOverrule",
                  L"KaDbOsnapOverrule", L"KaDbTransformOverrule", L"KaDbSubentityOverrule",
                  L"KaDbVisibilityOverrule", L"KaDbHighlightOverrule", L"KaDbGeometryOverrule",
                  L"KaDbObjectOverrule", L"KaDbDgnLSModifiersPE", L"KaDbDgnLSPE", L"KaDbEvalWatcherPE",
                  L"KaDbGripPointsPE", L"KaDbMultiModesGripPE"});
  unregisterList({L"KaDbAbstractPlotDataForDbViewport", L"KaDbAbstractPlotDataForDbPlotSettings",
                  L"KaDbAbstractPlotData", L"KaDbAbstractViewportDataForDbVpTabRec",
                  L"KaDbAbstractViewportDataForDbViewport", L"KaDbAbstractViewportDataForDbViewTabRec",
                  L"KaDbAbstractViewportDataForAbstractViewTabRec", L"KaDbAbstractViewportData"});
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
  // The fixed types leave before KaDbEntity and KaDbObject below, the reverse of initApp, which
  // registers the bases ahead of them.
  KaDbDwgClassMap::rxUninitViVezaObjects();
  unregisterList({L"KaDbIdBuffer", L"KaDbAbstractViewTableRecord", L"KaDbAbstractViewTable", L"KaDbPlotSettings",
                  L"KaDbPlotSettingsValidatorPE", L"KaDbPlotSettingsValidator", L"KaDbSetPlotSettingsPE",
                  L"KaDbSymbolTableRecord", L"KaDbSymbolTable", L"KaDbEntity", L"KaDbObject"});
  // Each registry entry holds its own reference to the one event source, so both must be removed,
  // and before the event classes are unregistered below.
  releaseFrom(karxSysRegistry(), L"DaRodudo");
  releaseFrom(karxSysRegistry(), L"KaRxEvent");
  unregisterList({L"KaApLongTransactionReactor", L"KaApLongTransactionManager"});
  releaseFrom(karxSysRegistry(), L"KaApLongTransactionManager");
  // KaRxEventImpl comes before DaRodudo, its parent in the class table.
  unregisterList({L"KaRxEventImpl", L"DaRodudoImpl", L"DaRodudo", L"KaRxEvent"});
  kagiUninitialize();
  kaDbRootUninitialize();
  g_pDbModuleLock = nullptr;
}

KaRxModule* karxLoadViVezaModuleInternal()
{
  // A null from the linker becomes an exception here, so both callers use the result unchecked.
  KaRxModule* pModule = karxLoadModuleInternal(kKaViVezaModuleName, nullptr);
  if (!pModule)
    throw KaError_FileNotFound(kKaViVezaModuleName);
  return pModule;
}

void kaInitializeViVeza(KaRxSystemServices* pSystemServices)
{
  karxInitialize(pSystemServices);
  KaRxModule* pModule = karxLoadViVezaModuleInternal();
  // This reference stands for the caller's initialisation: kaUninitializeViVeza releases it, so
  // calls to the two functions must be paired.
  pModule->addRef();
}

void kaUninitializeViVeza()
{
  // Initialisation stores no pointer for this function, so the module is looked up again by name.
  KaRxModule* pModule = karxLoadViVezaModuleInternal();
  // Tested before anything is released: with no reference left there is no initialisation to undo,
  // and the throw leaves the runtime up.
  if (pModule->numRefs() <= 0)
    throw KaError(eNotInitializedYet);
  pModule->release();
  // The runtime goes last, mirroring kaInitializeViVeza, which starts it before asking for the
  // module.
  karxUninitialize();
}

KaRxSystemServices* kaSystemServices()
{
  return karxSystemServices();
}
