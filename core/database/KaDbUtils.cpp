/*
 * Looks up table records, plot styles and lineweights by stored position, and gives other code
 * shared ways to reach extended data, dictionaries and object ids. Symbol tables are reached
 * through an installed access object, and the multiline style and block attributes through the
 * entity module, so both depend on what is loaded at the time of the call. The functions keep no
 * state of their own. Failures are thrown as KaError, except where a default id, a null id or -1
 * is the agreed answer.
 */
#include "KaDbUtils.h"
#include "KaHandleTree.h"
#include "KaDbStub.h"
#include "KaDbSymbolTableAccess.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectImpl.h"
#include "KaError.h"
#include "KaRxInit.h"
#include "KaDbEntitiesModule.h"
#include "KaRxDynamicLinker.h"

namespace
{
// The lineweight of each one-byte index, and the list searched for the index of a lineweight. They
// differ only at 28, so that a stored 28 reads as by-layer while no lineweight is ever written as 28.
struct LineWeightRow
{
  KaInt16 byIndex;
  KaInt16 searched;
};
// Rows 24 to 27 read as lineweight 0 but are never produced, because the search for 0 already
// stops at row 0. A stored 28 reads as -1, and -1 is written back as 29.
constexpr LineWeightRow kLineWeights[32] = {
    {0, 0},     {5, 5},     {9, 9},     {13, 13},   {15, 15},   {18, 18},   {20, 20},   {25, 25},
    {30, 30},   {35, 35},   {40, 40},   {50, 50},   {53, 53},   {60, 60},   {70, 70},   {80, 80},
    {90, 90},   {100, 100}, {106, 106}, {120, 120}, {140, 140}, {158, 158}, {200, 200}, {211, 211},
    {0, 0},     {0, 0},     {0, 0},     {0, 0},     {-1, 0},    {-1, -1},   {-2, -2},   {-3, -3},
};

void checkDatabase(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
}

// The tables as the core installed them; a table the file module carries is not one yet.
const KaDbSymbolTableAccess& access()
{
  return kadbSymbolTableAccessFor(L"KaDbUtils");
}

const KaDbSymbolTable* symbolTableOf(const KaDbObject* pObject)
{
  // A null from asTable means the object is not a symbol table, and the caller gets an error
  // instead of a pointer it would have to test.
  const KaDbSymbolTable* pTable = access().asTable(pObject);
  if (!pTable)
    throw KaError(eNotThatKindOfClass, KaString(L"a symbol table"));
  return pTable;
}

KaDbObjectId recordIdByIndex(const KaDbObjectId& tableId, int index, const KaDbObjectId& defaultId)
{
  KaDbObjectPtr pTable = tableId.safeOpenObject(KaDb::kForRead);
  // Only a position outside the list yields the default id; an object that is not a symbol table
  // still throws.
  return KaDbUtils::symbolTableRecordIdByIndex(symbolTableOf(pTable.get()), index, defaultId);
}

// The reverse of recordIdByIndex. It uses openObject and tests for null, so a missing table gives
// -1, the same answer as an id the table does not hold.
int indexById(const KaDbObjectId& tableId, const KaDbObjectId& id)
{
  // A drawing without the table holds no record of it.
  KaDbObjectPtr pTable = tableId.openObject(KaDb::kForRead);
  if (pTable.isNull())
    return -1;
  pTable->assertReadEnabled();
  return access().indexOf(symbolTableOf(pTable.get()), id);
}

KaRxClass* registeredClass(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  if (!pClasses)
    return nullptr;
  // Both callers only test the result for null, so it does not matter to them that p drops its
  // reference on return.
  KaRxObjectPtr p = pClasses->getAt(KaString(name));
  return static_cast<KaRxClass*>(p.get());
}

// The class and what builds it are the entity module's: a class registered without the module (a test
// that links the classes alone) is as good as not loaded.
KaDbEntitiesModule* entitiesModuleOf(const wchar_t* className, const wchar_t* notLoaded)
{
  // The dynamic_cast also gives null when the module loaded under that name is of another type,
  // and that is reported as not loaded too.
  auto* pModule = dynamic_cast<KaDbEntitiesModule*>(karxGetLoadedModule(KaDbEntitiesModule::kModuleName));
  if (!registeredClass(className) || !pModule)
    throw KaError(eExtendedError, notLoaded);
  return pModule;
}
} // namespace

KaDbObjectId KaDbUtils::symbolTableRecordIdByIndex(const KaDbSymbolTable* pTable, int index)
{
  if (!pTable)
    throw KaError(eNullObjectPointer);
  return access().recordAtIndex(pTable, index);
}

// Turns the one error that means "no such position" into the default id. Other errors, such as a
// null table, are thrown on, so a real failure is not mistaken for a missing record.
KaDbObjectId KaDbUtils::symbolTableRecordIdByIndex(const KaDbSymbolTable* pTable, int index,
                                                   const KaDbObjectId& defaultId)
{
  try
  {
    return symbolTableRecordIdByIndex(pTable, index);
  }
  catch (const KaError& e)
  {
    if (e.code() != eInvalidIndex)
      throw;
    return defaultId;
  }
}

int KaDbUtils::symbolTableRecordIndex(const KaDbSymbolTable* pTable, KaDbObjectId recordId)
{
  if (!pTable)
    throw KaError(eNullObjectPointer);
  // indexOf reports a missing record as a negative number. Here that becomes eInvalidKey, while
  // the database-level lookups such as layerIndexById hand the -1 to their caller.
  const int index = access().indexOf(pTable, recordId);
  if (index < 0)
    throw KaError(eInvalidKey);
  return index;
}

int KaDbUtils::symbolTableRecordIndex(const KaDbSymbolTable* pTable, const KaString& name)
{
  if (!pTable)
    throw KaError(eNullObjectPointer);
  const int index = access().indexOfName(pTable, name);
  if (index < 0)
    throw KaError(eInvalidKey);
  return index;
}

KaString KaDbUtils::symbolTableRecordNameByIndex(const KaDbSymbolTable* pTable, int index)
{
  // There is no default here, so a position outside the list throws instead of giving an empty
  // name.
  return access().recordName(symbolTableRecordIdByIndex(pTable, index));
}

KaDbObjectId KaDbUtils::linetypeIdByIndex(int index, KaDbDatabase* pDb, const KaDbObjectId& defaultId)
{
  checkDatabase(pDb);
  return recordIdByIndex(pDb->getLinetypeTableId(), index, defaultId);
}

KaDbObjectId KaDbUtils::layerIdByIndex(int index, KaDbDatabase* pDb, const KaDbObjectId& defaultId)
{
  checkDatabase(pDb);
  return recordIdByIndex(pDb->getLayerTableId(), index, defaultId);
}

int KaDbUtils::linetypeIndexById(const KaDbObjectId& id, KaDbDatabase* pDb)
{
  checkDatabase(pDb);
  return indexById(pDb->getLinetypeTableId(), id);
}

int KaDbUtils::layerIndexById(const KaDbObjectId& id, KaDbDatabase* pDb)
{
  checkDatabase(pDb);
  return indexById(pDb->getLayerTableId(), id);
}

KaDbObjectId KaDbUtils::plotstyleIdByIndex(unsigned int index, KaDbDatabase* pDb)
{
  checkDatabase(pDb);
  // The null id is returned as it is, so a caller can tell a drawing without the dictionary from
  // one whose default style was chosen.
  const KaDbObjectId dictId = pDb->getPlotStyleNameDictionaryId(false);
  if (dictId.isNull())
    return dictId;
  KaDbDictionaryWithDefaultPtr pDict(dictId.safeOpenObject(KaDb::kForRead).get());
  if (index < pDict->numEntries())
  {
    unsigned int position = 0;
    // The position counts entries in collated order, so an index is only meaningful against that
    // same order. With three entries, index 2 returns the third and index 3 falls through to the
    // default.
    for (KaDbDictionaryIteratorPtr pIter = pDict->newIterator(KaRx::kDictCollated); !pIter->done(); pIter->next())
      if (position++ == index)
        return pIter->objectId();
  }
  return pDict->defaultId();
}

// The parameter is signed, so a stored byte of 128 or more arrives negative; the lower test
// catches it before it can index the table.
KaDb::LineWeight KaDbUtils::lineWeightByIndex(signed char index)
{
  if (index < 0 || index > 31)
    return KaDb::kLnWtByLayer;
  return static_cast<KaDb::LineWeight>(kLineWeights[index].byIndex);
}

int KaDbUtils::lineWeightIndex(KaDb::LineWeight lineWeight)
{
  // Only the low 16 bits count, as the lineweight is stored in a 16-bit field.
  const KaInt16 value = static_cast<KaInt16>(static_cast<int>(lineWeight) & 0xFFFF);
  for (int i = 0; i < 32; ++i)
    if (kLineWeights[i].searched == value)
      return i;
  return -1;
}

void KaDbUtils::appendAcadXData(KaDbObject* pObject, const KaResBufPtr& pChain)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  // Existing data is extended at its end and gets no second application name. Only an object
  // without "ACAD" data needs the 1001 item, which names the application that the values after it
  // belong to.
  KaResBufPtr pHead = pObject->xData(L"ACAD");
  if (pHead.isNull())
  {
    pHead = KaResBuf::newRb(1001, L"ACAD");
    pHead->setNext(pChain.get());
  }
  else
    pHead->last()->setNext(pChain.get());
  // Straight into the record: callers are loaders and converters that must not leave undo behind. Values
  // that would take the application past its limit are dropped with a host warning; the data the object
  // already had stays, where a plain store at the limit would drop it too.
  try
  {
    KaDbObjectImpl::getImpl(pObject)->setXData(pHead.get(), false, 32768, false, true);
  }
  catch (const KaError& e)
  {
    if (e.code() != eXdataSizeExceeded)
      throw;
    // An object outside any database has no host to warn, so its values are dropped silently.
    KaDbDatabase* pDb = pObject->database();
    if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
      pHost->warning(KaError(eXdataSizeExceeded));
  }
}

KaSmartPtr<KaDbMlineStyle> KaDbUtils::createDefaultMlineStyle(const KaDbObjectId& linetypeId)
{
  // The class and the module are tested separately because each has its own error: eExtendedError
  // for a missing class, eNotImplementedYet for a missing module.
  if (!registeredClass(L"AcDbMlineStyle"))
    throw KaError(eExtendedError, L"KaDbMlineStyle is not loaded");
  // The style's class and its elements are the entity module's.
  auto* pModule = dynamic_cast<KaDbEntitiesModule*>(karxGetLoadedModule(KaDbEntitiesModule::kModuleName));
  if (!pModule)
    throw KaError(eNotImplementedYet, L"the standard multiline style waits for the entity module, which is not loaded");
  return pModule->newDefaultMlineStyle(linetypeId);
}

void KaDbUtils::appendAttributeToBlockRef(KaDbBlockReference* pBlockRef, const KaDbObjectId& blockId)
{
  if (!pBlockRef)
    throw KaError(eNullObjectPointer);
  entitiesModuleOf(L"AcDbAttribute", L"KaDbAttribute is not loaded")->appendAttributeToBlockRef(pBlockRef, blockId);
}

void KaDbUtils::stubPtrArrayToObjectIdsArray(const KaDbStubPtrArray& stubs, KaDbObjectIdArray& ids)
{
  // Sized to the input first, so whatever the caller's array held is replaced and each id stands
  // at the position of its stub. The opposite conversion works the same way.
  ids.resize(stubs.size());
  for (KaDbStubPtrArray::size_type i = 0; i < stubs.size(); ++i)
    ids[i] = KaDbObjectId(stubs[i]);
}

KaDbObjectIdArray KaDbUtils::stubPtrArrayToObjectIdsArray(const KaDbStubPtrArray& stubs)
{
  KaDbObjectIdArray ids;
  stubPtrArrayToObjectIdsArray(stubs, ids);
  return ids;
}

void KaDbUtils::objectIdsArrayToStubPtrArray(const KaDbObjectIdArray& ids, KaDbStubPtrArray& stubs)
{
  stubs.resize(ids.size());
  for (KaDbObjectIdArray::size_type i = 0; i < ids.size(); ++i)
    stubs[i] = static_cast<KaDbStub*>(ids[i]);
}

KaDbStubPtrArray KaDbUtils::objectIdsArrayToStubPtrArray(const KaDbObjectIdArray& ids)
{
  KaDbStubPtrArray stubs;
  objectIdsArrayToStubPtrArray(ids, stubs);
  return stubs;
}

KaDbObjectIdArray KaDbUtils::liveObjectIds(const KaDbDatabase* pDb)
{
  KaDbObjectIdArray ids;
  // A database without a handle tree gives an empty array.
  if (KaHandleTree* pTree = kadbGetHandleTree(pDb))
  {
    // The tree's count is approximate, so it only reserves room; the array grows by append and its
    // length is the number of ids that pass the filter.
    ids.setPhysicalLength(static_cast<KaDbObjectIdArray::size_type>(pTree->approxNumObjects()));
    for (KaHandleTreeIterator it(*pTree); !it.done(); it.step())
    {
      KaDbStub* pStub = it.getCurrentObjectId();
      // The database is itself an entry of its tree and is recognised by comparing the stub's
      // object with pDb.
      if (pStub && !pStub->isSet(kStubErasedMask) && pStub->getObject().get() != pDb)
        ids.append(KaDbObjectId(pStub));
    }
  }
  return ids;
}

KaSmartPtr<KaDbDictionary> KaDbUtils::namedDictionaryForWrite(KaDbDatabase* pDb, const KaString& key)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // The root is opened for write even when the entry turns out to exist, because adding a missing
  // one changes the root.
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  if (pRoot.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"named objects dictionary"));
  const KaDbObjectId id = pRoot->getAt(key);
  KaDbDictionaryPtr pDict;
  // An erased entry still has an id, so testing for null alone would go on to open an erased
  // dictionary. It is replaced by a new one under the same key.
  if (id.isNull() || id.isErased())
  {
    pDict = KaDbDictionary::createObject();
    pRoot->setAt(key, pDict.get());
  }
  else
  {
    pDict = KaDbDictionary::cast(id.safeOpenObject(KaDb::kForWrite).get());
    if (pDict.isNull())
      throw KaError(eNotThatKindOfClass, key + L" is no dictionary");
  }
  return pDict;
}
