#include "KaDbFilerController.h"
#include "KaDbSymbolTableAccess.h"
#include "KaDbClassSection.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDwgClassMap.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaDbMTLoadEnd.h"
#include "KaDbObjectImpl.h"
#include "KaDbRecomposeSet.h"
#include "KaDsRecordsSet.h"
#include "KaDbStub.h"
#include "KaApcAtom.h"
#include "KaApcQueue.h"
#include "KaProxyClass.h"
#include "KaRxWorkerPoolService.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

#include <cwctype>
#include <vector>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbFilerController, KaRxObject, KA_RX_NO_CONSTRUCTOR);

namespace
{
constexpr int kClassMTAware = 0x80; // custom flag: objects of the class may load on worker threads

// Undo recording stays off while a load is finished and comes back as it was, failure or not.
class UndoRecordingOff
{
public:
  explicit UndoRecordingOff(KaDbDatabase* pDb) : m_pDb(pDb) { m_pDb->disableUndoRecording(true); }
  ~UndoRecordingOff() { m_pDb->disableUndoRecording(false); }
  UndoRecordingOff(const UndoRecordingOff&) = delete;
  UndoRecordingOff& operator=(const UndoRecordingOff&) = delete;

private:
  KaDbDatabase* m_pDb;
};

template <class F>
void forEachStub(KaDbDatabase* pDb, F f)
{
  KaHandleTree* pTree = kadbGetHandleTree(pDb);
  if (!pTree)
    return;
  for (KaHandleTreeIterator it(*pTree); !it.done(); it.step())
    if (KaDbStub* pStub = it.getCurrentObjectId())
      f(pStub);
}

void clearOwnershipCheck(KaDbStub* pStub)
{
  pStub->setFlags(kKaDbOwnershipCheckFlags, false);
}

// An object that is not owned is not known to be the same as on disk, unless it is gone or stays there.
void clearSameOnDisk(KaDbStub* pStub)
{
  constexpr KaUInt32 kKeep = kStubErased | kStubOwnershipChecked | kStubPermanentlyErased | kStubLeftOnDisk;
  if (!pStub->isSet(kKeep))
    pStub->setFlags(kStubSameOnDisk, false);
}
} // namespace

KaDbFilerController::KaDbFilerController() = default;

KaDbFilingContext* KaDbFilingContext::of(KaDbFilerController* pController)
{
  return pController;
}

KaDbFilerController::~KaDbFilerController()
{
  try
  {
    pmStop();
    // A database on its way out has already let go of its stubs.
    if (m_pDb && !KaDbDatabaseFiling(m_pDb).isDestroying())
    {
      // Both clearings of a large drawing in one walk over the stubs.
      forEachStub(m_pDb, [](KaDbStub* pStub) {
        clearSameOnDisk(pStub);
        clearOwnershipCheck(pStub);
      });
    }
  }
  catch (...)
  {
    // A destructor reports nothing; the marks are only hints for the next save.
  }
}

// Classes

void KaDbFilerController::addClass(KaProxyClass* pClass, int classNumber)
{
  if (!pClass)
    throw KaError(eNullObjectPointer, KaString(L"class record"));
  if (!m_pDb)
    throw KaError(eNoDatabase);
  KaDbHostAppServices* pHost = m_pDb->appServices();
  if (pHost && (pHost->getDEMANDLOAD() & 1) && pClass->numObjects() != 0 &&
      !karxClassDictionary()->has(pClass->name()))
  {
    const KaString name = demandLoadName(pClass->appName());
    // A drawing names modules by name only: anything that is not a bare module name is refused,
    // so that opening a drawing can never run code from a path the drawing chooses.
    if (!name.isEmpty() && karxModuleBaseName(name).isEmpty())
      pHost->warning("filing", KaString().format(L"Module name refused: %ls", name.c_str()));
    else if (!name.isEmpty())
      karxLoadApp(name); // a module that cannot be had is no error: its objects stay proxies
  }
  if (classNumber < 0)
    kaDbAppendClass(m_pDb, pClass, true);
  else
    kaDbAppendClass(m_pDb, classNumber, pClass);
}

KaString KaDbFilerController::demandLoadName(const KaString& appName)
{
  std::wstring s = appName.str();
  std::size_t begin = s.find_first_not_of(L'"');
  if (begin == std::wstring::npos)
    return KaString();
  s.erase(0, begin);
  const std::size_t bar = s.find(L'|');
  if (bar != std::wstring::npos)
    s.erase(bar);
  while (!s.empty() && s.back() == L'"')
    s.pop_back();
  std::size_t first = 0;
  while (first < s.size() && std::iswspace(static_cast<wint_t>(s[first])))
    ++first;
  std::size_t last = s.size();
  while (last > first && std::iswspace(static_cast<wint_t>(s[last - 1])))
    --last;
  return KaString(s.substr(first, last - first));
}

void KaDbFilerController::loadClasses(KaDbDwgFiler* pFiler, KaUInt64 endPosition)
{
  KaDbClassSection::dwgInClassesData(this, pFiler, endPosition);
}

KaRxClass* KaDbFilerController::getClass(int classNumber) const
{
  if (!m_pDb || classNumber < 500)
    return nullptr;
  return KaDbDatabaseFiling(m_pDb).classOfNumber(classNumber);
}

KaRxClass* KaDbFilerController::getClass(const KaString& className) const
{
  return getClassByName(m_pDb, className);
}

KaRxClass* KaDbFilerController::getClassByName(KaDbDatabase* pDb, const KaString& className)
{
  if (!pDb)
    return nullptr;
  // The list holds its records for the database's life, so the bare pointer stays valid.
  return kaDbGetClassAt(pDb, className).get();
}

int KaDbFilerController::getClassId(const KaRxClass* pClass) const
{
  if (!pClass || !m_pDb)
    throw KaError(eInvalidKey);
  const int number = KaDbDatabaseFiling(m_pDb).classNumberOf(pClass->name());
  if (number < 0)
    throw KaError(eInvalidKey, pClass->name());
  return number;
}

KaRxClass* KaDbFilerController::getObjectClass(KaUInt16 classNumber)
{
  if (classNumber == 0)
    throw KaError(eInvalidInput, KaString(L"class number 0"));
  KaRxClass* pClass = nullptr;
  if (classNumber <= 82)
    pClass = g_kaDbRegistredDwgClasses[classNumber];
  else if (classNumber == 83)
  {
    KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
    if (getDwgVer(&maint) == KaDb::kDHL_2004 && maint == KaDb::kMRelease0)
      pClass = KaViVezaClassTable::desc(L"KaDbColor");
  }
  else if (classNumber == 498)
    pClass = static_cast<KaRxClass*>(karxClassDictionary()->getAt(KaString(L"AcDbProxyEntity")).get());
  else if (classNumber == 499)
    pClass = static_cast<KaRxClass*>(karxClassDictionary()->getAt(KaString(L"AcDbProxyObject")).get());
  else if (classNumber >= 500)
  {
    pClass = getClass(static_cast<int>(classNumber));
    // Padding records of the class list stand for no class.
    if (pClass && pClass->name().isEmpty())
      pClass = nullptr;
  }
  if (!pClass)
    throw KaError(eDwgNeedsRecovery, KaString().format(L"class number %u", static_cast<unsigned>(classNumber)));
  return pClass;
}

bool KaDbFilerController::isClassMTAware(int classNumber) const
{
  if (classNumber < 0)
    return false;
  if (classNumber < 500)
  {
    try
    {
      KaRxClass* pClass = const_cast<KaDbFilerController*>(this)->getObjectClass(static_cast<KaUInt16>(classNumber));
      return (pClass->customFlags() & kClassMTAware) != 0;
    }
    catch (const KaError&)
    {
      return false;
    }
  }
  const std::size_t i = static_cast<std::size_t>(classNumber - 500);
  return i < m_classMTAware.size() && m_classMTAware[i];
}

void KaDbFilerController::readClassMtAwareness()
{
  const int count = m_pDb ? static_cast<int>(KaDbDatabaseFiling(m_pDb).classCount()) : 0;
  m_classMTAware.assign(static_cast<std::size_t>(count), false);
  KaRxDictionary* pClasses = karxClassDictionary();
  for (int i = 0; i < count && pClasses; ++i)
  {
    try
    {
      KaRxClass* pEntry = getObjectClass(static_cast<KaUInt16>(500 + i));
      auto* pLive = static_cast<KaRxClass*>(pClasses->getAt(pEntry->name()).get());
      m_classMTAware[static_cast<std::size_t>(i)] = pLive && (pLive->customFlags() & kClassMTAware) != 0;
    }
    catch (const KaError&)
    {
      // A number with no class: its objects are not loaded on worker threads.
    }
  }
}

// References

namespace
{
// Out of line, with the growth of the queue: the marks of addReference then need no saved registers.
[[gnu::noinline]] void queueOwned(KaDbObjectIdRefList& list, KaDbStub* pStub, KaDb::ReferenceType type)
{
  list.addReference(KaDbObjectId(pStub), type);
  pStub->setFlags(kStubOwnershipChecked, true);
}
} // namespace

void KaDbFilerController::addReference(const KaDbObjectId& id, KaDb::ReferenceType type)
{
  // Every id a load reads comes here: the stub's database and flags are read in line, not by a call each.
  KaDbStub* pStub = id;
  if (!pStub || static_cast<KaDbDatabase*>(pStub->database()) != m_pDb)
    return;
  // Worker threads mark stubs side by side: other bits of the same word must not be lost. The look
  // before the atomic set only spares a write; the set itself keeps the other bits.
  const bool mt = m_mtMode;
  switch (type)
  {
  case KaDb::kHardPointerRef:
    // Most references go to a few stubs (layers, styles): a write to each of them from every thread, though
    // the mark was set long ago, kept their word moving between processors.
    if (mt)
    {
      if (!(pStub->flags() & kStubHardReferenced))
        pStub->setFlagsSync(kStubHardReferenced, true);
    }
    else
      pStub->setFlags(kStubHardReferenced, true);
    break;
  case KaDb::kSoftOwnershipRef:
  case KaDb::kHardOwnershipRef:
    // The stub's marks, not the object: an owned object is usually not read yet when its owner is.
    if (mt)
    {
      if (!(pStub->flags() & (kStubErasedMask | kStubOwnershipChecked)))
        pStub->setFlagsSync(kStubOwnershipChecked, true);
    }
    else if (!pStub->isSet(kStubErasedMask | kStubOwnershipChecked))
    {
      // Nothing reads a save's queue: the owned entities of a model space queued took the save's peak.
      if (m_saving)
        pStub->setFlags(kStubOwnershipChecked, true);
      else
        queueOwned(m_refList, pStub, type);
    }
    break;
  default:
    break;
  }
}

void KaDbFilerController::findOwner(const KaDbObjectId& id)
{
  if (id.isNull())
    return;
  KaDbStub* pStub = id;
  while (!pStub->owner())
  {
    const KaDbTypedId next = m_refList.getNextReference();
    if (next.id.isNull())
      return;
    if (next.id->isSet(kStubLeftOnDisk))
      next.id.openObject(KaDb::kForRead, true); // reading it reads the ids it owns
  }
}

void KaDbFilerController::setMTMode(bool on)
{
  m_mtMode = on;
  if (on)
    m_refList.clear();
  if (m_pDb)
    KaDbDatabaseFiling(m_pDb).setMultiThreadedLoading(on);
}

// Marks

void KaDbFilerController::clearOwnershipCheckFlags(KaDbDatabase* pDb)
{
  forEachStub(pDb, clearOwnershipCheck);
}

void KaDbFilerController::clearSameOnDiskFlagForNonOwnedObjects(KaDbDatabase* pDb)
{
  forEachStub(pDb, clearSameOnDisk);
}

// Streams, loading and saving

void KaDbFilerController::turnToOriginalObject(KaDbObject*)
{
  throw KaError(eNotImplementedYet, KaString(L"KaDbFilerController::turnToOriginalObject"));
}

KaDb::DwgVersion KaDbFilerController::getDwgVer(KaDb::MaintReleaseVer* pMaintVer)
{
  if (pMaintVer)
    *pMaintVer = m_maintReleaseVer;
  return m_dwgVersion;
}

void KaDbFilerController::openR(KaStreamBuf* pStream)
{
  m_pStream = pStream;
}

void KaDbFilerController::openW(KaStreamBuf* pStream, KaThumbnailImage* pThumbnail)
{
  m_pStream = pStream;
  m_pThumbnail = pThumbnail;
}

void KaDbFilerController::loadPreviewImg(KaThumbnailImage*) {}

void KaDbFilerController::getPreviewImg(KaThumbnailImage*) {}

void KaDbFilerController::startDbLoading(KaDbDatabase* pDb, KaDbHostAppProgressMeter* pMeter)
{
  if (!pDb)
    throw KaError(eNullObjectPointer, KaString(L"database"));
  m_pDb = pDb;
  m_saving = false;
  KaDbDatabaseFiling(pDb).attachFilerController(this);
  m_pMeter = pMeter;
}

void KaDbFilerController::endDbLoading() {}

void KaDbFilerController::startDbSaving(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer, KaString(L"database"));
  m_dwgVersion = pDb->version(&m_maintReleaseVer);
  m_pDb = pDb;
  m_saving = true;
  clearOwnershipCheckFlags(pDb);
  // Streams carry no name of their own; the drawing's file name is what the user knows it by.
  KaString text;
  if (KaDbHostAppServices* pHost = pDb->appServices())
    text = pHost->formatMessage(886, pDb->getFilename().c_str());
  startProgressMeter(pDb, text);
}

void KaDbFilerController::endDbSaving()
{
  m_saving = false;
  endProgressMeter();
}

void KaDbFilerController::startProgressMeter(KaDbDatabase* pDb, const KaString& text)
{
  if (!m_pMeter && pDb && pDb->appServices())
    m_pMeter = pDb->appServices()->newProgressMeter();
  if (!m_pMeter)
    return;
  m_pMeter->start(text);
  m_pMeter->setLimit(pDb ? static_cast<int>(pDb->approxNumObjects()) : 0);
}

void KaDbFilerController::endProgressMeter()
{
  if (!m_pMeter)
    return;
  KaDbHostAppProgressMeter* pMeter = m_pMeter;
  m_pMeter = nullptr;
  pMeter->stop();
  if (m_pDb && m_pDb->appServices())
    m_pDb->appServices()->releaseProgressMeter(pMeter);
}

void KaDbFilerController::pmMeterProgress()
{
  if (m_pMeter)
    m_pMeter->meterProgress();
}

void KaDbFilerController::pmStop()
{
  if (m_pMeter)
    m_pMeter->stop();
}

bool KaDbFilerController::supportsPartialLoading() const
{
  return true;
}

void KaDbFilerController::setAuditInfo(KaDbAuditInfo* pAuditInfo)
{
  m_pAuditInfo = pAuditInfo;
}

KaDbAuditInfo* KaDbFilerController::getAuditInfo() const
{
  return m_pAuditInfo;
}

void KaDbFilerController::setPassword(const KaString&) {}

KaResult KaDbFilerController::loadObject(KaSmartPtr<KaDbObject>&, const KaRxObject*, KaUInt32)
{
  return eUnsupportedMethod;
}

KaRxObjectPtr KaDbFilerController::beginMTLoading(KaUInt32, KaDbObjectIterator*, KaMTLoadReactor*)
{
  return KaRxObjectPtr();
}

void KaDbFilerController::endMTLoading() {}

KaSmartPtr<KaDbDatabase> KaDbFilerController::loadDbHeader(KaDbHostAppServices*)
{
  return KaSmartPtr<KaDbDatabase>();
}

void* KaDbFilerController::castToDxfLoader()
{
  return nullptr;
}

void KaDbFilerController::convertToSysCodePage()
{
  if (!m_pDb)
    throw KaError(eNoDatabase);
  KaRxSystemServices* pSystem = karxSystemServices();
  const KaDbDatabaseFiling filing(m_pDb);
  if (!pSystem || static_cast<int>(filing.codePage()) == pSystem->systemCodePage())
    return;
  // Each table adapts its own names. Only the file module's tables exist yet, and the core's tables
  // do nothing here; the tables come with the symbol-table subsystem.
  for (int slot = 0; slot < KaDbDatabaseFiling::kTableSlots; ++slot)
  {
    const KaDbObjectId& tableId = filing.tableId(static_cast<KaDbDatabaseFiling::TableSlot>(slot));
    if (tableId.isNull())
      continue;
    KaDbObjectPtr pTable = tableId.openObject(KaDb::kForWrite);
    if (pTable.isNull())
      continue;
    KaDbObjectImpl::getImpl(pTable.get())->convertToSysCodePage();
  }
}

void KaDbFilerController::closeInput()
{
  KaDbDatabase* pDb = m_pDb;
  if (!pDb)
    throw KaError(eNoDatabase);
  // The database may hold the last reference; it lives until this call returns.
  KaSmartPtr<KaDbFilerController> self(this);
  KaDbDatabasePtr pKeepDb(pDb);
  UndoRecordingOff undoOff(pDb);

  // What the steps after the release need is read while the controller is sure to be alive.
  const bool partiallyOpened = m_partiallyOpened;
  const bool useMT = m_useMTEngine;
  endDbLoading();

  const KaDbDatabaseFiling filing(pDb);
  // The block table is tidied (unless loaded on threads: the workers' end did it); unreferenced anonymous
  // blocks go only after DWG files past R12. A block table that does not open leaves the load open.
  if (const KaDbObjectId tableId = pDb->getBlockTableId(); !tableId.isNull())
  {
    KaDbObjectPtr pTable = tableId.safeOpenObject(KaDb::kForWrite);
    const bool eraseUnreferenced = pDb->originalFileType() == KaDb::kDwg && pDb->originalFileVersion() > KaDb::kDHL_R12;
    kadbSymbolTableAccessFor(L"the end of a load").endOfLoad(pTable.get(), !useMT, eraseUnreferenced);
  }

  filing.dropFilerController();
  self = nullptr; // when that was the last reference the controller ends here: members are off limits

  if (partiallyOpened)
  {
    filing.recomposeSet().clear();
    KaDbObjectPtr pNod = pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForWrite);
    if (KaSmartPtr<KaDbDictionary> pDict = KaDbDictionary::cast(pNod.get()); !pDict.isNull())
      if (pDict->has(KaString(L"AcDsDecomposeData")))
        pDict->remove(KaString(L"AcDsDecomposeData"));
    filing.dsRecordsSet().clear();
  }
}

KaSmartPtr<KaDbFilerController> KaDbFilerController::createFilerController(KaStreamBuf* pStream, bool flag)
{
  return KaDbIOModule::load()->createFilerController(pStream, flag);
}

void kaDbGetPreviewBitmap(KaStreamBuf* pStream, KaThumbnailImage* pThumbnail)
{
  KaSmartPtr<KaDbFilerController> pController = KaDbFilerController::createFilerController(pStream, false);
  if (pController.isNull())
    throw KaError(eNullObjectPointer, KaString(L"filer controller"));
  pController->getPreviewImg(pThumbnail);
}

// Multi-threaded load

namespace
{
// The application-id table and its records, locked in memory while workers read extended data that
// names them. Unlocks what it locked on every way out.
class RegAppLock
{
public:
  RegAppLock() = default;
  ~RegAppLock() { unlock(); }
  RegAppLock(const RegAppLock&) = delete;
  RegAppLock& operator=(const RegAppLock&) = delete;

  void lock(KaDbDatabase* pDb)
  {
    const KaDbObjectId tableId = pDb->getRegAppTableId();
    if (tableId.isNull())
      return; // no table: nothing for the workers to share
    // Each record that is not erased is locked too and its name read once, so that workers never
    // load a record or compose its name side by side.
    std::vector<KaDbObjectId> records;
    {
      KaDbObjectPtr pTable = tableId.safeOpenObject(KaDb::kForRead);
      const KaDbSymbolTable* pSymbols = kadbSymbolTableIn(pTable.get(), L"KaDbRegAppTable records");
      const KaDbSymbolTableAccess* pAccess = kadbSymbolTableAccess();
      const int count = pAccess->itemCount(pSymbols);
      for (int i = 0; i < count; ++i)
        if (const KaDbObjectId id = pAccess->recordAtIndex(pSymbols, i); !id.isNull() && !id.isErased())
          records.push_back(id);
    }
    lockOne(tableId);
    for (const KaDbObjectId& id : records)
    {
      lockOne(id);
      (void)kadbSymbolTableAccess()->recordName(id);
    }
  }

  void unlock() noexcept
  {
    for (auto it = m_locked.rbegin(); it != m_locked.rend(); ++it)
    {
      try
      {
        (*it)->unlockObject();
      }
      catch (...)
      {
        // The close that follows an unlock completes whatever it meets.
      }
    }
    m_locked.clear();
  }

private:
  void lockOne(const KaDbObjectId& id)
  {
    // Opened and closed first: a lock taken while the object is open would keep it open.
    id.safeOpenObject(KaDb::kForRead);
    KaDbStub* pStub = id;
    if (pStub->isObjectLocked())
      return; // someone else's lock: not ours to undo
    pStub->lockObject();
    if (pStub->isObjectLocked())
      m_locked.push_back(pStub);
  }

  std::vector<KaDbStub*> m_locked;
};

void openAndClose(const KaDbObjectId& id)
{
  id.safeOpenObject(KaDb::kForRead);
}

// What every worker needs, loaded on the calling thread before they start. A table the drawing does not
// have has nothing to load.
void loadSharedObjects(KaDbDatabase* pDb, RegAppLock& regApps)
{
  if (!pDb->getLayerTableId().isNull())
    openAndClose(pDb->getLayerZeroId());
  regApps.lock(pDb);
  if (!pDb->getBlockTableId().isNull())
    openAndClose(pDb->getModelSpaceId());
  if (!pDb->getLinetypeTableId().isNull())
  {
    openAndClose(pDb->getLinetypeByBlockId());
    openAndClose(pDb->getLinetypeByLayerId());
    openAndClose(pDb->getLinetypeContinuousId());
  }
  if (!pDb->getTextStyleTableId().isNull())
    openAndClose(pDb->getTextStyleTableId());
}
// Every block record not erased, opened for write, finishes what the workers left of it (its block
// begin's owner and name).
void endBlocksMT(KaDbDatabase* pDb, KaDb::DwgVersion version)
{
  const KaDbSymbolTableAccess& tables = kadbSymbolTableAccessFor(L"the end of a load on worker threads");
  const KaDbMTLoadEnd* pEnd = kadbMTLoadEnd();
  if (!pEnd)
    throw KaError(eNotImplementedYet, KaString(L"the blocks' end of a load on worker threads"));
  std::vector<KaDbObjectId> records;
  {
    KaDbObjectPtr pObject = pDb->getBlockTableId().safeOpenObject(KaDb::kForRead);
    // The two spaces are kept beside the table's index.
    records.push_back(tables.modelSpaceOf(pObject.get()));
    records.push_back(tables.paperSpaceOf(pObject.get()));
    if (const KaDbSymbolTable* pTable = tables.asTable(pObject.get()))
      for (int i = 0, n = tables.itemCount(pTable); i < n; ++i)
        records.push_back(tables.recordAtIndex(pTable, i));
  }
  for (std::size_t i = 0; i < records.size(); ++i)
  {
    const KaDbObjectId& id = records[i];
    // An index that lists a space too finishes it once.
    if (id.isNull() || id.isErased() || (i >= 2 && (id == records[0] || id == records[1])) || (i == 1 && id == records[0]))
      continue;
    KaDbObjectPtr pRecord = id.safeOpenObject(KaDb::kForWrite);
    pEnd->endBlock(pRecord.get(), KaDb::kDwg, version);
  }
}
} // namespace

void KaDbFilerController::loadDrawingMT(KaDbObjectIterator* pIterator, KaMTLoadReactor* pReactor)
{
  KaDbDatabase* pDb = m_pDb;
  if (!pDb)
    throw KaError(eNoDatabase);
  if (m_useMTEngine)
  {
    readClassMtAwareness();
    RegAppLock regApps;
    loadSharedObjects(pDb, regApps);

    KaSmartPtr<KaRxWorkerPoolService> pPool = KaRxWorkerPoolService::load();
    KaRxObjectPtr pUnit = beginMTLoading(m_numThreads, pIterator, pReactor);
    try
    {
      KaSmartPtr<KaApcAtom> pAtom(pUnit);
      if (pAtom.isNull())
        throw KaError(eNullObjectPointer, KaString(L"work unit of the multi-threaded load"));
      // Leaving this block joins the queue's threads: nothing runs any more when endMTLoading does.
      KaSmartPtr<KaApcQueue> pQueue =
          pPool->createQueue(KaRxWorkerPoolService::kQueueWaitable, m_numThreads, KaRxWorkerPoolService::kThreadDefault);
      for (KaUInt32 i = 0; i < m_numThreads; ++i)
        pQueue->addWork(pAtom.get(), i);
      pQueue->waitAll();
    }
    catch (...)
    {
      try
      {
        endMTLoading();
      }
      catch (...)
      {
        // The failure of the work is the one to report.
      }
      throw;
    }
    endMTLoading();

    for (const KaDbObjectId& id : m_idsToTurnBack)
    {
      KaDbObjectPtr pObject = id.safeOpenObject(KaDb::kForWrite, true);
      turnToOriginalObject(pObject.get());
    }
    m_idsToTurnBack.clear();
    regApps.unlock();

    // The blocks finish what the workers deferred.
    KaDbHostAppServices* pHost = pDb->appServices();
    if (!(pHost && pHost->getPartialViewingMode()) && !pDb->getBlockTableId().isNull())
      endBlocksMT(pDb, m_dwgVersion);
  }

  // Whatever the workers or the file module left queued is read now.
  for (KaDbTypedId next = m_refList.getNextReference(); !next.id.isNull(); next = m_refList.getNextReference())
  {
    if (!next.id->isSet(kStubLeftOnDisk))
      continue;
    KaDbObjectPtr pObject;
    next.id.openObject(pObject, KaDb::kForRead, true); // reading it queues the ids it owns
  }
  if (!m_partiallyOpened)
    pmStop();
  KaDbDatabaseFiling(pDb).auditDefaultObjects(m_pAuditInfo, true);
}
