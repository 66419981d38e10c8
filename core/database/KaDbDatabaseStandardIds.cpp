/*
 * Finds, and on request makes, the standard objects of a drawing: its symbol tables, their
 * standard records and the dictionaries under the named-objects dictionary. The usual path returns
 * the id cached in KaDbDatabaseImpl while it is live, and otherwise opens the table or dictionary,
 * looks the key up and stores the answer. Creation goes through namedEntry() with an EntryMaker,
 * through addLayer(), or through the KaDbDefaultContents registered with kadbSetDefaultContents().
 * Until that is registered, requests that need it throw.
 */
#include "KaDbSymbolTableAccess.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionaryVar.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbPlaceHolder.h"
#include "KaDbUtils.h"
#include "KaDbDefaultContents.h"
#include "KaDbDatabaseInternal.h"

#include <functional>

using KaDbDatabaseInternal::waitsFor;

namespace
{
using Slots = KaDbDatabaseImpl;

// One pointer shared by all databases. It is not owned here, so the registered object must live as
// long as it may be used.
const KaDbDefaultContents* g_pDefaultContents = nullptr;

// The maker of a subsystem's default objects, or the clear wait for it.
const KaDbDefaultContents& defaultContents(const wchar_t* operation, const wchar_t* what)
{
  // waitsFor() does not return: it throws eNotImplementedYet with a text such as
  // "getMaterialDictionaryId waits for KaDbMaterial", so the pointer is set when it is
  // dereferenced below.
  if (!g_pDefaultContents)
    waitsFor(operation, what);
  return *g_pDefaultContents;
}

bool isLive(const KaDbObjectId& id)
{
  // A cached id stays non-null after its object is erased, so a null test alone would hand out the
  // id of a dead object.
  return !id.isNull() && !id.isErased();
}

// Undo recording of the database off for one creation step, back on however the step ends.
class UndoOff
{
public:
  // With "on" false the pointer stays null and both ends do nothing, so a caller can declare the
  // guard without a branch.
  UndoOff(KaDbDatabase* pDb, bool on) : m_pDb(on ? pDb : nullptr)
  {
    if (m_pDb)
      m_pDb->disableUndoRecording(true);
  }
  ~UndoOff()
  {
    if (m_pDb)
      m_pDb->disableUndoRecording(false);
  }
  // A copy's destructor would turn recording back on while the original still needs it off.
  UndoOff(const UndoOff&) = delete;
  UndoOff& operator=(const UndoOff&) = delete;

private:
  KaDbDatabase* m_pDb;
};

KaDbDictionaryPtr openNamedObjects(const KaDbDatabaseImpl* pImpl, bool quiet)
{
  // The quiet way gives a null pointer when the dictionary does not open or is of another class,
  // and namedEntry() turns that into a null id. The other way lets the open error out to the
  // caller.
  if (quiet)
    return KaDbDictionary::cast(pImpl->m_namedObjectsDictId.openObject(KaDb::kForRead).get());
  return KaDbDictionaryPtr(pImpl->m_namedObjectsDictId.safeOpenObject(KaDb::kForRead));
}

// How a missing standard dictionary is made: the entry to put under its key, and what to do once it is in.
struct EntryMaker
{
  std::function<KaDbObjectPtr()> make = [] { return KaDbObjectPtr(KaDbDictionary::createObject()); };
  // Called once the entry is stored under its key, so what it adds goes into a dictionary that
  // already has an id. May be left empty.
  std::function<void(KaDbObject*)> fill;
  // False leaves the creation in the undo record, as the group and multiline style dictionaries
  // ask for.
  bool undoOff = true;
  bool quietOpen = false;
};

KaDbObjectId namedEntry(KaDbDatabase* pDb, Slots::DictionarySlot slot, const wchar_t* key, bool create,
                        const EntryMaker& maker = EntryMaker())
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  // A reference to the database's own slot: each assignment below changes the cache as well as the
  // result, and a key that is not found leaves a null id there, which the next call looks up
  // again.
  KaDbHardPointerId& cache = pImpl->m_dictionaryIds[slot];
  if (isLive(cache))
    return cache;
  KaDbDictionaryPtr pRoot = openNamedObjects(pImpl, maker.quietOpen);
  if (pRoot.isNull())
    return KaDbObjectId();
  cache = pRoot->getAt(KaString(key));
  // Without "create" the id goes back as it was found, null or erased included, so a caller that
  // needs a live object has to test it, as getMaterialDictionaryId() does.
  if (isLive(cache) || !create)
    return cache;
  UndoOff undoOff(pDb, maker.undoOff);
  // Made before the root is upgraded for writing: a maker that throws leaves the root untouched,
  // and getMLStyleDictionaryId() relies on this.
  KaDbObjectPtr pEntry = maker.make();
  pRoot->upgradeOpen();
  cache = pRoot->setAt(KaString(key), pEntry.get());
  if (maker.fill)
    maker.fill(pEntry.get());
  return cache;
}

KaDbObjectId tableIdOf(const KaDbDatabase* pDb, Slots::TableSlot slot)
{
  return KaDbDatabaseImpl::getImpl(pDb)->m_tableIds[slot];
}

// The first live record in table order, not looked up by name and not cached.
KaDbObjectId firstLiveRecord(const KaDbSymbolTable* pSymbols)
{
  const KaDbSymbolTableAccess* pAccess = kadbSymbolTableAccess();
  const int count = pAccess->itemCount(pSymbols);
  // If the record at index 0 is erased and the one at 1 is live, the second is returned; a table
  // without a live record gives a null id.
  for (int i = 0; i < count; ++i)
    if (const KaDbObjectId id = pAccess->recordAtIndex(pSymbols, i); isLive(id))
      return id;
  return KaDbObjectId();
}

// A standard record cached in the record: the cache while it is live, otherwise the table is opened
// (its open errors pass through) and asked for the record by name; an object of another class in the
// table's place is named, and a record found by other means than its name (name null) waits for its class.
KaDbObjectId cachedRecord(KaDbDatabase* pDb, Slots::CachedSlot slot, Slots::TableSlot table, const wchar_t* operation,
                          const wchar_t* what, const wchar_t* name = nullptr)
{
  KaDbHardPointerId& cached = KaDbDatabaseImpl::getImpl(pDb)->m_cachedIds[slot];
  if (isLive(cached))
    return cached;
  KaDbObjectPtr pTable = tableIdOf(pDb, table).safeOpenObject(KaDb::kForRead);
  const KaDbSymbolTable* pSymbols = kadbSymbolTableIn(pTable.get(), operation);
  if (!name)
    waitsFor(operation, what);
  // Stored even when the name is not found. A null id does not count as live, so the next call
  // searches the table again and finds a record added since.
  cached = kadbSymbolTableAccess()->recordAt(pSymbols, KaString(name));
  return cached;
}

// A standard layer made on request: all its properties at their defaults, outside the undo.
KaDbObjectId addLayer(KaDbDatabase* pDb, const KaString& name)
{
  const KaDbSymbolTableAccess& access = kadbSymbolTableAccessFor(L"creating a standard layer");
  // Declared before the table pointer and so destroyed after it: the table is released while
  // recording is still off.
  UndoOff undoOff(pDb, true);
  KaDbObjectPtr pTable = tableIdOf(pDb, Slots::kLayerTable).safeOpenObject(KaDb::kForWrite);
  return access.addStandardRecord(pTable.get(), name, KaString());
}
} // namespace

// The table getters from here on read an id from its slot in m_tableIds; they open nothing and do
// not test whether the table is live.
KaDbObjectId KaDbDatabase::getBlockTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kBlockTable];
}

KaDbObjectId KaDbDatabase::getDimStyleTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kDimStyleTable];
}

KaDbObjectId KaDbDatabase::getLayerTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kLayerTable];
}

KaDbObjectId KaDbDatabase::getLinetypeTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kLinetypeTable];
}

KaDbObjectId KaDbDatabase::getTextStyleTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kTextStyleTable];
}

KaDbObjectId KaDbDatabase::getUCSTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kUCSTable];
}

KaDbObjectId KaDbDatabase::getViewTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kViewTable];
}

KaDbObjectId KaDbDatabase::getViewportTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kViewportTable];
}

KaDbObjectId KaDbDatabase::getRegAppTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kRegAppTable];
}

KaDbObjectId KaDbDatabase::getNamedObjectsDictionaryId() const
{
  return m_pDbImpl->m_namedObjectsDictId;
}

KaDbObjectId KaDbDatabase::xrefBlockId() const
{
  return m_pDbImpl->m_xrefBlockId;
}

// Keeps the pointer, not a copy. Passing null takes the maker away again, and requests that need
// it go back to throwing.
void kadbSetDefaultContents(const KaDbDefaultContents* pContents)
{
  g_pDefaultContents = pContents;
}

// May return null, where the internal defaultContents() throws; the caller has to test it.
const KaDbDefaultContents* kadbDefaultContents()
{
  return g_pDefaultContents;
}

KaDbObjectId KaDbDatabase::getModelSpaceId()
{
  KaDbHardPointerId& cached = m_pDbImpl->m_cachedIds[Slots::kModelSpace];
  if (isLive(cached))
    return cached;
  KaDbObjectPtr pTable = getBlockTableId().safeOpenObject(KaDb::kForRead);
  const KaDbObjectId id = kadbSymbolTableAccessFor(L"the model-space block").modelSpaceOf(pTable.get());
  // Only a block that was found is stored; a failed search leaves the slot as it was.
  if (!id.isNull())
    cached = id;
  return id;
}

KaDbObjectId KaDbDatabase::getPaperSpaceId()
{
  // Asked of the block table on each call; unlike model space, nothing is cached.
  KaDbObjectPtr pTable = getBlockTableId().safeOpenObject(KaDb::kForRead);
  return kadbSymbolTableAccessFor(L"the paper-space block").paperSpaceOf(pTable.get());
}

KaDbObjectId KaDbDatabase::getLayerZeroId()
{
  return cachedRecord(this, Slots::kLayerZero, Slots::kLayerTable, L"getLayerZeroId", L"KaDbLayerTable", L"0");
}

KaDbObjectId KaDbDatabase::getLayerDefpointsId(bool createIfNotFound)
{
  const KaDbObjectId id = cachedRecord(this, Slots::kLayerDefpoints, Slots::kLayerTable, L"getLayerDefpointsId",
                                       L"KaDbLayerTable", L"Defpoints");
  if (!id.isNull() || !createIfNotFound)
    return id;
  KaDbHardPointerId& cached = m_pDbImpl->m_cachedIds[Slots::kLayerDefpoints];
  const KaDbObjectId made = addLayer(this, L"Defpoints");
  // cachedRecord() has left a null id here. If the slot was filled while the layer was being
  // added, that id is kept.
  if (cached.isNull())
    cached = made;
  return made;
}

KaDbObjectId KaDbDatabase::getLayerZuzoId(int type, bool createIfNotFound)
{
  // 0 stands for the system lights layer and 1 for the constraints layer; other values are refused
  // before the table is opened.
  if (type != 0 && type != 1)
    throw KaError(eInvalidInput);
  // Not cached: the special layers come and go with the save and load of older versions.
  KaDbObjectPtr pTable = tableIdOf(this, Slots::kLayerTable).safeOpenObject(KaDb::kForRead);
  const KaDbSymbolTable* pSymbols = kadbSymbolTableIn(pTable.get(), L"getLayerZuzoId");
  const KaDbObjectId id = kadbSymbolTableAccess()->recordAt(pSymbols, KaString(type == 0 ? L"*ZUZO_SYSTEM_LIGHTS" : L"*ZUZO_CONSTRAINTS"));
  if (id.isNull() && createIfNotFound)
    return addLayer(this, KaString(type == 0 ? L"*ZUZO_SYSTEM_LIGHTS" : L"*ZUZO_CONSTRAINTS"));
  return id;
}

KaDbObjectId KaDbDatabase::getRegAppAcadId()
{
  return cachedRecord(this, Slots::kRegAppAcad, Slots::kRegAppTable, L"getRegAppAcadId", L"KaDbRegAppTable", L"ACAD");
}

KaDbObjectId KaDbDatabase::getLinetypeContinuousId()
{
  return cachedRecord(this, Slots::kLinetypeContinuous, Slots::kLinetypeTable, L"getLinetypeContinuousId",
                      L"KaDbLinetypeTable", L"Continuous");
}

KaDbObjectId KaDbDatabase::getLinetypeByLayerId()
{
  return cachedRecord(this, Slots::kLinetypeByLayer, Slots::kLinetypeTable, L"getLinetypeByLayerId",
                      L"KaDbLinetypeTable", L"ByLayer");
}

KaDbObjectId KaDbDatabase::getLinetypeByBlockId()
{
  return cachedRecord(this, Slots::kLinetypeByBlock, Slots::kLinetypeTable, L"getLinetypeByBlockId",
                      L"KaDbLinetypeTable", L"ByBlock");
}

namespace
{
// A standard material of "ACAD_MATERIAL"; a missing one (or the dictionary) is made by the verification.
KaDbObjectId cachedMaterial(KaDbDatabase* pDb, Slots::CachedSlot slot, const wchar_t* name)
{
  KaDbHardPointerId& cached = KaDbDatabaseImpl::getImpl(pDb)->m_cachedIds[slot];
  if (isLive(cached))
    return cached;
  // Asking with true already brings in a missing dictionary together with its default materials.
  // The branch below is therefore for a dictionary that exists but lacks this material, or that
  // did not open.
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pDb->getMaterialDictionaryId(true).openObject(KaDb::kForRead).get());
  KaDbObjectId id = pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(name));
  if (!isLive(id))
  {
    // Closed before the verification, which may have to open the same dictionary for writing.
    pDict.release();
    defaultContents(L"the standard materials", L"KaDbMaterial").verifyMaterials(pDb);
    // Asked without creation: the verification has had its turn, and a dictionary that is still
    // missing should end in an open error here, not in another attempt.
    pDict = KaDbDictionary::cast(pDb->getMaterialDictionaryId(false).safeOpenObject(KaDb::kForRead).get());
    id = pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(name));
  }
  cached = id;
  return id;
}
} // namespace

KaDbObjectId KaDbDatabase::byLayerMaterialId()
{
  return cachedMaterial(this, Slots::kMaterialByLayer, L"ByLayer");
}

KaDbObjectId KaDbDatabase::byBlockMaterialId()
{
  return cachedMaterial(this, Slots::kMaterialByBlock, L"ByBlock");
}

KaDbObjectId KaDbDatabase::globalMaterialId()
{
  return cachedMaterial(this, Slots::kMaterialGlobal, L"Global");
}

KaDbObjectId KaDbDatabase::getTextStyleStandardId() const
{
  KaDbObjectPtr pTable = getTextStyleTableId().safeOpenObject(KaDb::kForRead);
  return firstLiveRecord(kadbSymbolTableIn(pTable.get(), L"getTextStyleStandardId"));
}

KaDbObjectId KaDbDatabase::getDimStyleStandardId() const
{
  // A table that does not open gives a null id here, whereas getTextStyleStandardId() lets the
  // open error out.
  KaDbObjectPtr pTable = getDimStyleTableId().openObject(KaDb::kForRead);
  if (pTable.isNull())
    return KaDbObjectId();
  return firstLiveRecord(kadbSymbolTableIn(pTable.get(), L"getDimStyleStandardId"));
}

KaDbObjectId KaDbDatabase::getGroupDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  maker.undoOff = false;
  return namedEntry(this, Slots::kGroupDict, L"ACAD_GROUP", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getMLStyleDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  maker.undoOff = false;
  // Carries the style from make to fill. Both lambdas capture it by reference, which holds because
  // namedEntry() calls them before this function returns.
  KaRxObjectPtr pStyle;
  // The style comes first, so that a drawing is left as it was when it cannot be made.
  maker.make = [&] {
    // The cached "ByLayer" linetype, looked up again when stale: an erased one would leave the style
    // pointing at nothing.
    const KaDbObjectId cached = m_pDbImpl->m_cachedIds[Slots::kLinetypeByLayer];
    const KaDbObjectId byLayer = isLive(cached) ? cached : getLinetypeByLayerId();
    pStyle = KaRxObjectPtr(KaDbUtils::createDefaultMlineStyle(byLayer));
    return KaDbObjectPtr(KaDbDictionary::createObject());
  };
  maker.fill = [&](KaDbObject* pDict) {
    // The cast is valid because namedEntry() passes fill the very object that make returned, a
    // plain dictionary.
    static_cast<KaDbDictionary*>(pDict)->setAt(KaString(L"Standard"), KaDbObjectPtr(pStyle).get());
  };
  return namedEntry(this, Slots::kMLStyleDict, L"ACAD_MLINESTYLE", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getLayoutDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kLayoutDict, L"ACAD_LAYOUT", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getPlotSettingsDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kPlotSettingsDict, L"ACAD_PLOTSETTINGS", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getColorDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kColorDict, L"ACAD_COLOR", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getTableStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kTableStyleDict, L"ACAD_TABLESTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getMLeaderStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kMLeaderStyleDict, L"ACAD_MLEADERSTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getDetailViewStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kDetailViewStyleDict, L"ACAD_DETAILVIEWSTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getSectionViewStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kSectionViewStyleDict, L"ACAD_SECTIONVIEWSTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getMaterialDictionaryId(bool createIfNotFound)
{
  const KaDbObjectId id = namedEntry(this, Slots::kMaterialDict, L"ACAD_MATERIAL", false);
  if (isLive(id) || !createIfNotFound)
    return id;
  // Never the dictionary alone: it comes with its default materials.
  {
    const KaDbDefaultContents& contents = defaultContents(L"getMaterialDictionaryId", L"KaDbMaterial");
    UndoOff undoOff(this, true);
    contents.verifyMaterials(this);
  }
  // The verification stores its dictionary under the key, not in the cache slot, which still has
  // the null or erased id of the first search. This second one picks up the new id and caches it.
  return namedEntry(this, Slots::kMaterialDict, L"ACAD_MATERIAL", false);
}

KaDbObjectId KaDbDatabase::getVisualStyleDictionaryId(bool createIfNotFound)
{
  const KaDbObjectId id = namedEntry(this, Slots::kVisualStyleDict, L"ACAD_VISUALSTYLE", false);
  if (isLive(id) || !createIfNotFound)
    return id;
  {
    // Same course as for the materials: the registered maker creates the dictionary with its
    // contents while undo is off, and a second search caches the id.
    const KaDbDefaultContents& contents = defaultContents(L"getVisualStyleDictionaryId", L"KaDbVisualStyle");
    UndoOff undoOff(this, true);
    contents.verifyVisualStyles(this);
  }
  return namedEntry(this, Slots::kVisualStyleDict, L"ACAD_VISUALSTYLE", false);
}

KaDbObjectId KaDbDatabase::getScaleListDictionaryId(bool createIfNotFound)
{
  KaDbHardPointerId& cache = m_pDbImpl->m_dictionaryIds[Slots::kScaleListDict];
  if (isLive(cache))
    return cache;
  KaDbDictionaryPtr pRoot = openNamedObjects(m_pDbImpl, false);
  cache = pRoot->getAt(KaString(L"ACAD_SCALELIST"));
  if (!createIfNotFound)
    return cache;
  if (isLive(cache))
  {
    KaDbDictionaryPtr pList = KaDbDictionary::cast(cache.openObject(KaDb::kForRead).get());
    // One scale is enough: a list with 1 entry is left alone, while one with 0 goes on to the
    // defaults.
    if (!pList.isNull() && pList->numEntries() > 0)
      return cache;
  }
  // A missing or empty list gets the default scales; an entry of another class is refused.
  if (isLive(cache) && KaDbDictionary::cast(cache.openObject(KaDb::kForRead).get()).isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_SCALELIST"));
  {
    const KaDbDefaultContents& contents = defaultContents(L"getScaleListDictionaryId", L"KaDbScale");
    UndoOff undoOff(this, true);
    contents.initializeScales(this);
  }
  // The defaults may have come with a new list under the key, so the id is read again from the
  // root and not taken from the cache.
  cache = openNamedObjects(m_pDbImpl, false)->getAt(KaString(L"ACAD_SCALELIST"));
  return cache;
}

KaDbObjectId KaDbDatabase::getPlotStyleNameDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  // A named-objects dictionary that does not open gives a null id here, not an error.
  maker.quietOpen = true;
  maker.make = [] { return KaDbObjectPtr(KaDbDictionaryWithDefault::createObject()); };
  maker.fill = [](KaDbObject* pObject) {
    KaDbDictionaryWithDefault* pDict = static_cast<KaDbDictionaryWithDefault*>(pObject);
    KaDbPlaceHolderPtr pNormal = KaDbPlaceHolder::createObject();
    // The default is set by id, and the placeholder gets its id from setAt(), so it has to be
    // stored first. The dictionary's default is then its own "Normal" entry.
    pDict->setDefaultId(pDict->setAt(KaString(L"Normal"), pNormal.get()));
  };
  return namedEntry(this, Slots::kPlotStyleNameDict, L"ACAD_PLOTSTYLENAME", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getPointCloudDictionaryId()
{
  EntryMaker maker;
  maker.quietOpen = true;
  // There is no flag to hold creation back: a missing dictionary is made on the first call, so a
  // mere query can change the drawing.
  return namedEntry(this, Slots::kPointCloudDict, L"ACAD_POINTCLOUD_DICT", true, maker);
}

KaDbObjectId KaDbDatabase::getSectionManager() const
{
  // Read from the root on each call, neither cached nor created; a drawing without the entry gives
  // a null id.
  return openNamedObjects(m_pDbImpl, false)->getAt(KaString(L"ACAD_SECTION_MANAGER"));
}

KaDbObjectId KaDbDatabase::dataLinkDictionaryId() const
{
  return openNamedObjects(m_pDbImpl, false)->getAt(KaString(L"ACAD_DATALINK"));
}

KaDbDictionaryPtr KaDbDatabase::dataLinkDictionary(KaDb::OpenMode mode)
{
  KaDbDictionaryPtr pRoot = openNamedObjects(m_pDbImpl, false);
  KaDbObjectId id = pRoot->getAt(KaString(L"ACAD_DATALINK"));
  // Only a request for writing creates the dictionary; a read of a missing one returns a null
  // pointer below and leaves the drawing unchanged.
  if (id.isNull() && mode == KaDb::kForWrite)
  {
    // Local to this block, so the new dictionary is released before it is opened again in the
    // caller's mode.
    KaDbDictionaryPtr pNew = KaDbDictionary::createObject();
    pRoot->upgradeOpen();
    id = pRoot->setAt(KaString(L"ACAD_DATALINK"), pNew.get());
    pNew->setTreatElementsAsHard(true);
  }
  if (id.isNull())
    return KaDbDictionaryPtr();
  return KaDbDictionaryPtr(id.safeOpenObject(mode));
}

// Opens the variable stored under the name in "AcDbVariableDictionary". For reading, a missing
// dictionary or variable gives a null pointer. For writing, whichever of the two is missing is
// made, so the caller gets a variable or an exception.
KaDbDictionaryVarPtr kaDbGetDictionaryVar(KaDbDatabase* pDb, const KaString& name, KaDb::OpenMode mode)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // An empty name would be stored under a made-up anonymous key that no later look-up finds.
  if (name.isEmpty())
    throw KaError(eInvalidInput);
  KaDbDictionaryPtr pRoot = openNamedObjects(KaDbDatabaseImpl::getImpl(pDb), false);
  const KaString varsKey(L"AcDbVariableDictionary");
  const KaDbObjectId varsId = pRoot->getAt(varsKey);
  const bool forWrite = mode == KaDb::kForWrite;
  KaDbDictionaryPtr pVars;
  KaDbObjectPtr pVar;
  if (!varsId.isNull())
  {
    // Opened for reading even when the variable is wanted for writing: changing an existing
    // variable does not touch the dictionary, and only adding one upgrades it below.
    pVars = KaDbDictionaryPtr(varsId.safeOpenObject(KaDb::kForRead));
    // A variable that exists but cannot be opened is an error, never a reason to replace it.
    const KaDbObjectId varId = pVars->getAt(name);
    if (!varId.isNull())
      pVar = varId.safeOpenObject(mode);
  }
  else if (forWrite)
  {
    pVars = KaDbDictionary::createObject();
    pRoot->upgradeOpen();
    pRoot->setAt(varsKey, pVars.get());
  }
  // When this holds, pVars is set in either case, opened above or just made.
  if (pVar.isNull() && forWrite)
  {
    KaDbDictionaryVarPtr pNew = KaDbDictionaryVar::createObject();
    pVars->upgradeOpen();
    pVars->setAt(name, pNew.get());
    // Handed back as created, already stored under its name; giving it a value is left to the
    // caller.
    return pNew;
  }
  return pVar.isNull() ? KaDbDictionaryVarPtr() : KaDbDictionaryVarPtr(pVar);
}
