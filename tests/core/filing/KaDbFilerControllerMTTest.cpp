#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaApcAtom.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockBeginImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbFilerControllerTest.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppProgressMeter.h"
#include "KaDbStub.h"
#include "KaFilingTestCore.h"
#include "KaObjLoadResolver.h"
#include "KaRxDynamicLinker.h"
#include "KaRxObjectImpl.h"
#include "KaRxWorkerPoolService.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
class MTLoadController;

// The file module's work unit: each thread index runs it once.
class WorkUnitBase : public KaApcAtom
{
public:
  void run(KaUInt32 threadIndex) override;

  MTLoadController* pController = nullptr;
  std::mutex mutex;
  std::multiset<KaUInt32> indexes;
  bool sawMTModeOff = false;
  KaUInt32 failAt = 0xFFFFFFFFu;
};
using WorkUnit = KaRxObjectImpl<WorkUnitBase, KaApcAtom>;

// A loader as the file module derives one. Objects are dictionaries; reading the one of a key reports
// the ids it owns, as its filing would.
class MTLoadController : public KaDbFilerController
{
public:
  KaSmartPtr<KaDbObject> loadObject(KaUInt64 key) override
  {
    loadedKeys.push_back(key);
    for (const KaDbObjectId& owned : owns[key])
      addReference(owned, KaDb::kHardOwnershipRef);
    return KaDbDictionary::createObject();
  }
  using KaDbFilerController::loadObject;

  KaRxObjectPtr beginMTLoading(KaUInt32 numThreads, KaDbObjectIterator*, KaMTLoadReactor*) override
  {
    events.push_back("begin " + std::to_string(numThreads));
    setMTMode(true);
    return pUnit;
  }
  void endMTLoading() override
  {
    events.push_back("end");
    setMTMode(false);
  }
  void turnToOriginalObject(KaDbObject* pObject) override { turnedBack.push_back(pObject->objectId()); }

  void useMT(bool on, KaUInt32 threads)
  {
    m_useMTEngine = on;
    m_numThreads = threads;
  }
  void setPartiallyOpened(bool on) { m_partiallyOpened = on; }
  std::vector<KaDbObjectId>& idsToTurnBack() { return m_idsToTurnBack; }

  std::map<KaUInt64, std::vector<KaDbObjectId>> owns;
  std::vector<KaUInt64> loadedKeys;
  std::vector<std::string> events;
  std::vector<KaDbObjectId> turnedBack;
  KaRxObjectPtr pUnit;
};

void WorkUnitBase::run(KaUInt32 threadIndex)
{
  std::lock_guard<std::mutex> lock(mutex);
  indexes.insert(threadIndex);
  sawMTModeOff = sawMTModeOff || !pController->isMTMode();
  if (threadIndex == failAt)
    throw KaError(eDwgObjectImproperlyRead, KaString(L"worker"));
}

class LoadDrawingMT : public KaFilingTestCore
{
protected:
  void SetUp() override
  {
    KaFilingTestCore::SetUp();
    if (m_standardDrawing)
      m_pDb = m_host.createDatabase(true);
    karxSetModuleFolder(KaString(KA_PROGRAM_MODULE_FOLDER));
    KaSmartPtr<MTLoadController> p = KaRxObjectImpl<MTLoadController>::createObject();
    m_pController = p.get();
    m_pUnit = KaSmartPtr<WorkUnitBase>(static_cast<WorkUnitBase*>(new WorkUnit), kKaRxObjAttach);
    m_pUnit->pController = m_pController;
    m_pController->pUnit = m_pUnit.get();
    p->openR(nullptr);
    m_meter.start(KaString(L"Loading"));
    p->startDbLoading(m_pDb, &m_meter); // the database holds the controller from here on
  }
  void TearDown() override
  {
    m_pController->pUnit.release();
    m_pUnit = nullptr;
    m_pDb = nullptr;
    karxSetModuleFolder(KaString());
    KaFilingTestCore::TearDown();
  }

  // A stub still on disk behind its load resolver.
  KaDbObjectId onDisk(KaUInt64 handle)
  {
    KaDbObjectId id = idOf(handle);
    KaDbStub* pStub = id;
    pStub->setObject(KaRxObjectImpl<KaObjLoadResolver>::createObject(id, static_cast<KaUInt32>(handle)).get());
    pStub->setFlags(kStubLeftOnDisk, true);
    return id;
  }
  KaDbObjectId addDictionary() { return m_pDb->addKaDbObject(KaDbDictionary::createObject()); }
  KaDbDatabaseImpl* impl() const { return KaDbDatabaseImpl::getImpl(m_pDb.get()); }

  // The code loadDrawingMT ends with; 0 when it returns.
  int run()
  {
    try
    {
      m_pController->loadDrawingMT(nullptr, nullptr);
      return 0;
    }
    catch (const KaError& e)
    {
      return e.code();
    }
  }

  bool m_standardDrawing = false;
  MTLoadController* m_pController = nullptr;
  KaSmartPtr<WorkUnitBase> m_pUnit;
  KaDbHostAppProgressMeter m_meter;
};
} // namespace

TEST_F(LoadDrawingMT, WithoutTheEngineOnlyTheReferenceListIsDrainedAndTheDefaultsAudited)
{
  for (bool partially : {false, true})
  {
    m_meter.start(KaString(L"Loading"));
    m_pController->setPartiallyOpened(partially);
    const KaUInt64 base = partially ? 0x200 : 0x100;
    const KaDbObjectId owner = onDisk(base), owned = onDisk(base + 1), loose = onDisk(base + 2);
    const KaDbObjectId inMemory = addDictionary();
    m_pController->owns[base] = {owned};
    m_pController->addReference(owner, KaDb::kHardOwnershipRef);
    m_pController->addReference(inMemory, KaDb::kSoftOwnershipRef);
    m_pController->loadedKeys.clear();

    // The drawing has no tables yet: the audit of the default objects says so, once all is loaded.
    EXPECT_EQ(run(), eMissingSymbolTable);
    EXPECT_TRUE(m_pController->getIdList().isEmpty());
    EXPECT_EQ(m_pController->loadedKeys, (std::vector<KaUInt64>{base, base + 1})); // owned one reached through its owner
    EXPECT_FALSE(owner.objectLeftOnDisk());
    EXPECT_FALSE(owned.objectLeftOnDisk());
    EXPECT_TRUE(loose.objectLeftOnDisk()); // nothing refers to it
    EXPECT_EQ(m_meter.isRunning(), partially);
    EXPECT_TRUE(m_pController->events.empty()); // no workers
    EXPECT_EQ(karxGetLoadedModule(KaRxWorkerPoolService::kModuleName), nullptr);
  }
  // With a block table, the audit of the default objects runs and repairs what it can.
  impl()->m_tableIds[KaDbDatabaseImpl::kBlockTable] = addDictionary();
  EXPECT_EQ(run(), eOk);
}

TEST_F(LoadDrawingMT, WorkersRunTheUnitOncePerThreadThenObjectsAreTurnedBack)
{
  for (KaUInt32 threads : {1u, 4u})
  {
    m_pUnit->indexes.clear();
    m_pController->events.clear();
    m_pController->turnedBack.clear();
    m_pController->useMT(true, threads);
    const KaDbObjectId proxy = addDictionary();
    m_pController->idsToTurnBack() = {proxy};

    EXPECT_EQ(run(), eMissingSymbolTable); // the audit at the end: no tables
    std::multiset<KaUInt32> expected;
    for (KaUInt32 i = 0; i < threads; ++i)
      expected.insert(i);
    EXPECT_EQ(m_pUnit->indexes, expected);
    EXPECT_FALSE(m_pUnit->sawMTModeOff);
    EXPECT_EQ(m_pController->events, (std::vector<std::string>{"begin " + std::to_string(threads), "end"}));
    EXPECT_EQ(m_pController->turnedBack, (std::vector<KaDbObjectId>{proxy}));
    EXPECT_TRUE(m_pController->idsToTurnBack().empty());
    EXPECT_FALSE(m_pController->isMTMode());
  }
}

TEST_F(LoadDrawingMT, AFailingWorkerEndsTheLoadingBeforeTheFailureGoesOn)
{
  m_pController->useMT(true, 3);
  m_pUnit->failAt = 1;
  m_pController->idsToTurnBack() = {addDictionary()};
  EXPECT_EQ(run(), eDwgObjectImproperlyRead);
  EXPECT_EQ(m_pUnit->indexes.size(), 3u); // the other workers still ran
  EXPECT_EQ(m_pController->events, (std::vector<std::string>{"begin 3", "end"}));
  EXPECT_TRUE(m_pController->turnedBack.empty());
  EXPECT_TRUE(m_meter.isRunning()); // the load did not finish

  // No work unit, or no threads: ended the same way.
  struct Case
  {
    KaUInt32 threads;
    bool withUnit;
    int code;
  } cases[] = {{2, false, eNullObjectPointer}, {0, true, eInvalidInput}};
  for (const Case& c : cases)
  {
    m_pController->events.clear();
    m_pController->useMT(true, c.threads);
    m_pController->pUnit = c.withUnit ? KaRxObjectPtr(m_pUnit.get()) : KaRxObjectPtr();
    EXPECT_EQ(run(), c.code);
    EXPECT_EQ(m_pController->events, (std::vector<std::string>{"begin " + std::to_string(c.threads), "end"}));
  }
}

TEST_F(LoadDrawingMT, AMissingWorkerModuleFailsBeforeAnyWork)
{
  karxSetModuleFolder(KaString(L"/nonexistent-module-folder"));
  m_pController->useMT(true, 2);
  EXPECT_EQ(run(), eFileNotFound);
  EXPECT_TRUE(m_pController->events.empty());
  EXPECT_TRUE(m_pUnit->indexes.empty());
}

// The objects every worker shares are loaded first; an object of another class in a table's place stops the
// load before the workers, and the application-id table is unlocked again on the way out.
TEST_F(LoadDrawingMT, SharedObjectsOfTablesNotBuiltYetStopTheLoadBeforeTheWorkers)
{
  const KaDbDatabaseImpl::TableSlot slots[] = {KaDbDatabaseImpl::kLayerTable, KaDbDatabaseImpl::kRegAppTable,
                                               KaDbDatabaseImpl::kBlockTable, KaDbDatabaseImpl::kLinetypeTable};
  m_pController->useMT(true, 2);
  for (KaDbDatabaseImpl::TableSlot slot : slots)
  {
    const KaDbObjectId table = addDictionary();
    impl()->m_tableIds[slot] = table;
    EXPECT_EQ(run(), eNotThatKindOfClass) << slot;
    EXPECT_FALSE(static_cast<KaDbStub*>(table)->isObjectLocked()) << slot;
    EXPECT_TRUE(m_pController->events.empty()) << slot;
    EXPECT_EQ(karxGetLoadedModule(KaRxWorkerPoolService::kModuleName), nullptr);
    impl()->m_tableIds[slot] = KaDbObjectId::kNull;
  }
  // A built application table passes: it and its records are locked while the load goes on, and
  // unlocked again when it stops at the next table that is none.
  KaDbRegAppTablePtr pRegApps = KaDbRegAppTable::createObject();
  const KaDbObjectId regApps = m_pDb->addKaDbObject(pRegApps.get());
  KaDbRegAppTableRecordPtr pAcad = KaDbRegAppTableRecord::createObject();
  pAcad->setName(L"ACAD");
  const KaDbObjectId acad = pRegApps->add(pAcad.get());
  pAcad.release();
  pRegApps.release();
  impl()->m_tableIds[KaDbDatabaseImpl::kRegAppTable] = regApps;
  impl()->m_tableIds[KaDbDatabaseImpl::kBlockTable] = addDictionary();
  EXPECT_EQ(run(), eNotThatKindOfClass);
  EXPECT_FALSE(static_cast<KaDbStub*>(regApps)->isObjectLocked());
  EXPECT_FALSE(static_cast<KaDbStub*>(acad)->isObjectLocked());
  impl()->m_tableIds[KaDbDatabaseImpl::kBlockTable] = KaDbObjectId::kNull;
  // Without the engine, none of that is touched.
  impl()->m_tableIds[KaDbDatabaseImpl::kRegAppTable] = addDictionary();
  m_pController->useMT(false, 2);
  EXPECT_EQ(run(), eMissingSymbolTable);
}

namespace
{
// A drawing with its tables, loaded on worker threads: its blocks finish the load.
class LoadDrawingMTBlocks : public LoadDrawingMT
{
protected:
  void SetUp() override
  {
    m_standardDrawing = true;
    LoadDrawingMT::SetUp();
  }
  KaDbObjectId addBlock(const wchar_t* name)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
    pRecord->setName(KaString(name));
    const KaDbObjectId id = pTable->add(pRecord.get());
    pRecord->openBlockBegin(); // made with its block
    return id;
  }
  static KaDbBlockTableRecordImpl* recordOf(const KaDbObjectId& id, KaDbObjectPtr& pHold)
  {
    pHold = id.safeOpenObject(KaDb::kForRead, true);
    return KaDbBlockTableRecordImpl::getImpl(KaDbBlockTableRecord::cast(pHold.get()).get());
  }
  KaDbObjectId beginOf(const KaDbObjectId& record)
  {
    KaDbObjectPtr pHold;
    return recordOf(record, pHold)->m_blockBeginId;
  }
  // The block begin's DWG data as a file gives it, naming its block `name`, read back as a load does.
  KaResult readBegin(const KaDbObjectId& record, const wchar_t* name)
  {
    KaDbObjectPtr pHold;
    KaDbBlockTableRecordImpl* pRecord = recordOf(record, pHold);
    const KaString kept = pRecord->m_nameWithIndex;
    pRecord->m_nameWithIndex = KaString(name);
    KaControlledFiler filer;
    filer.setController(m_pController);
    filer.setFilerType(KaDb::kFileFiler);
    filer.setDatabase(m_pDb.get());
    KaDbObjectPtr pBegin = pRecord->m_blockBeginId.safeOpenObject(KaDb::kForWrite);
    pBegin->dwgOutFields(&filer);
    pRecord->m_nameWithIndex = kept;
    pHold = nullptr;
    filer.rewind();
    return pBegin->dwgInFields(&filer);
  }
  KaString nameOf(const KaDbObjectId& record)
  {
    KaDbObjectPtr pHold;
    return recordOf(record, pHold)->getName();
  }
};
} // namespace

TEST_F(LoadDrawingMTBlocks, BlockBeginsReadOnWorkersNameTheirBlocksWhenTheLoadEnds)
{
  const KaDbObjectId named = addBlock(L"DOOR"), anonymous = addBlock(L"*D"), plain = addBlock(L"WINDOW"),
                     erased = addBlock(L"GONE");
  m_pController->useMT(true, 2);
  // Read on workers, the names are kept back: the blocks are not opened.
  EXPECT_EQ(readBegin(named, L"*U7"), eOk);
  EXPECT_EQ(readBegin(anonymous, L"*D9"), eOk);
  EXPECT_EQ(readBegin(plain, L"TABLE"), eOk); // no '*': nothing to take
  EXPECT_EQ(readBegin(erased, L"*U3"), eOk);
  EXPECT_EQ(nameOf(named), L"DOOR");
  EXPECT_TRUE(m_host.warnings.empty());
  // A block begin a worker filed under another owner.
  const KaDbObjectId begin = beginOf(plain);
  static_cast<KaDbStub*>(begin)->setOwner(m_pDb->getModelSpaceId());
  erased.safeOpenObject(KaDb::kForWrite)->erase();

  EXPECT_EQ(run(), eOk); // the erased block is left alone: opened for write it would fail the load
  EXPECT_EQ(nameOf(named), L"*U7"); // a stored name without '*' takes the whole name
  KaDbObjectPtr pHold;
  EXPECT_EQ(recordOf(anonymous, pHold)->m_name, L"*D"); // an anonymous one only its name with index
  EXPECT_EQ(nameOf(anonymous), L"*D9");
  EXPECT_EQ(nameOf(plain), L"WINDOW");
  EXPECT_EQ(static_cast<KaDbStub*>(begin)->owner(), static_cast<KaDbStub*>(plain));
  EXPECT_TRUE(m_host.warnings.empty());
  KaDbObjectPtr pBegin = beginOf(named).safeOpenObject(KaDb::kForRead);
  EXPECT_TRUE(KaDbBlockBeginImpl::getImpl(KaDbBlockBegin::cast(pBegin.get()).get())->m_pendingName.isEmpty());
}

TEST_F(LoadDrawingMTBlocks, WithoutTheEngineABlockBeginNamesItsBlockAtOnce)
{
  const KaDbObjectId named = addBlock(L"DOOR");
  EXPECT_EQ(readBegin(named, L"*U7"), eOk);
  EXPECT_EQ(nameOf(named), L"*U7");
  EXPECT_EQ(m_host.warnings.size(), 1u); // "Invalid BlockTableRecord name"
}
