#include "KaDbFilerControllerTest.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbAuditInfo.h"
#include "KaCmColor.h"
#include "KaDwgStream.h"
#include "KaStaticRxObject.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDwgClassMap.h"
#include "KaDbIOModule.h"
#include "KaDbStub.h"
#include "KaIdleIOModule.h"
#include "KaRxDynamicLinker.h"
#include "KaProxyClass.h"
#include "KaResultOf.h"

namespace
{
// A module a drawing's class record may name, presented by the test itself.
class DemandModule : public KaInProcessModule<KaRxModule>
{
public:
  KaString moduleName() const override { return L"KaDemandTestModule"; }
};

KaRxModule* makeDemandModule(void*, const KaString&)
{
  return new DemandModule;
}

// A controller whose preview is a mark; a file module that hands it out.
class PreviewController : public KaTestFilerController
{
public:
  void getPreviewImg(KaThumbnailImage* pThumbnail) override { pAsked = pThumbnail; }
  static inline KaThumbnailImage* pAsked = nullptr;
};

class PreviewLoader : public KaIdleIOModule
{
public:
  KaSmartPtr<KaDbFilerController> createFilerController(KaStreamBuf* pStream, bool flag) override
  {
    if (flag)
      throw KaError(eInvalidInput);
    KaSmartPtr<KaDbFilerController> p = KaRxObjectImpl<PreviewController, KaDbFilerController>::createObject();
    p->openR(pStream);
    return p;
  }
};

KaRxModule* makePreviewLoader(void*, const KaString&)
{
  return new PreviewLoader;
}

class FilerController : public KaFilingTestCore
{
protected:
  void SetUp() override
  {
    KaFilingTestCore::SetUp();
    KaTestFilerController::s_destroyed = 0;
    m_pController = KaTestFilerController::create();
    m_filer.setController(m_pController.get());
  }
  void TearDown() override
  {
    m_pController = nullptr;
    KaFilingTestCore::TearDown();
  }

  static KaSmartPtr<KaProxyClass> record(const wchar_t* name, const wchar_t* appName = L"App")
  {
    KaSmartPtr<KaProxyClass> p(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    p->set(name, name, appName, 0, 0, 0, 499);
    return p;
  }
  // Attaches the controller as a loader does, keeping no reference of the test's own.
  void attach()
  {
    m_pController->openR(nullptr);
    m_pController->startDbLoading(m_pDb, nullptr);
    m_pController = nullptr;
  }
  KaTestFilerController* attached() const
  {
    return static_cast<KaTestFilerController*>(KaDbDatabaseImpl::getImpl(m_pDb)->m_pFilerController.get());
  }

  KaSmartPtr<KaTestFilerController> m_pController;
  KaControlledFiler m_filer;
};
} // namespace

TEST_F(FilerController, FilersAnswerThroughTheirController)
{
  KaDbAuditInfo audit;
  m_pController->setVersion(KaDb::kDHL_2004, KaDb::kMRelease0);
  m_pController->setAuditInfo(&audit);
  m_pController->setDatabase(m_pDb);
  KaDb::MaintReleaseVer maint = KaDb::kMReleaseCurrent;
  EXPECT_EQ(m_filer.dwgVersion(&maint), KaDb::kDHL_2004);
  EXPECT_EQ(maint, KaDb::kMRelease0);
  EXPECT_EQ(m_filer.database(), m_pDb.get());
  EXPECT_EQ(m_filer.getAuditInfo(), &audit);
  EXPECT_EQ(kaResultOf([&] { m_pController->turnToOriginalObject(nullptr); }), eNotImplementedYet);
  KaDbObjectPtr pObject;
  EXPECT_EQ(m_pController->loadObject(pObject, nullptr, 0), eUnsupportedMethod);
  EXPECT_TRUE(m_pController->supportsPartialLoading());
  EXPECT_TRUE(m_pController->beginMTLoading(2, nullptr, nullptr).isNull());
  EXPECT_EQ(m_pController->castToDxfLoader(), nullptr);
}

// A bad colour index met while recovering is an audit finding, fixed to ByLayer, not a failure.
TEST_F(FilerController, BadColourIndexWithAnAuditContextIsReportedAndFixed)
{
  KaDbAuditInfo audit;
  audit.setHostAppServices(m_pDb->appServices());
  m_pController->setAuditInfo(&audit);
  m_pController->setDatabase(m_pDb);
  KaInt16 index = 300;
  fixColorIndex(index, &m_filer, nullptr);
  EXPECT_EQ(index, KaInt16(KaCmEntityColor::kACIbyLayer));
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 1);
  KaDbBaseHostAppServices* pHost = m_pDb->appServices();
  EXPECT_EQ(audit.getLastInfo().strValue, pHost->formatMessage(587, 300));
  EXPECT_EQ(audit.getLastInfo().strValidation, pHost->formatMessage(589)); // "Not 1..255, ByBlock, or ByLayer"
  EXPECT_EQ(audit.getLastInfo().strDefaultValue, pHost->formatMessage(615)); // "Set to ByLayer"
}

namespace
{
// A bit stream of a load, answering through its controller as the file module's streams do.
class ControlledStreamBase : public KaDwgStream
{
public:
  KaDbFilerController* controller() const override { return m_pController; }
  void setController(KaDbFilerController* pController) override { m_pController = pController; }

private:
  KaDbFilerController* m_pController = nullptr;
};
using ControlledStream = KaStaticRxObject<ControlledStreamBase>;
} // namespace

// Files written with 64-bit integers of 7 bytes read through the controller's setting; the repair is counted.
TEST_F(FilerController, SevenByteIntegersOfTheOldFormReadWhenTheControllerSaysSo)
{
  KaDbAuditInfo audit;
  m_pController->setAuditInfo(&audit);
  const KaUInt8 seven[7] = {1, 2, 3, 4, 5, 6, 7};
  KaBinaryData data;
  {
    ControlledStream out;
    out.openW(&data);
    out.wr3B(7);
    out.wrBytes(seven, 7);
    out.close();
  }
  for (const bool oldForm : {true, false})
  {
    SCOPED_TRACE(oldForm);
    m_pController->setOldInt64(oldForm);
    ControlledStream in;
    in.openR(&data);
    in.setController(m_pController.get());
    const int before = audit.numErrors();
    if (oldForm)
    {
      EXPECT_EQ(in.rdInt64(), KaInt64(0x07060504030201));
      EXPECT_EQ(audit.numErrors(), before + 1);
      EXPECT_EQ(audit.numFixes(), 1);
    }
    else // the new form wants 8 bytes, which are not there
      EXPECT_NE(kaResultOf([&] { in.rdInt64(); }), eOk);
  }
}

TEST_F(FilerController, ReferencesMarkStubsAndQueueOwnedObjectsOnce)
{
  m_pController->setDatabase(m_pDb);
  KaDbObjectId owned = idOf(0x100), hard = idOf(0x101), soft = idOf(0x102), erased = idOf(0x103);
  erased->setFlags(kStubErased, true);
  KaDbDatabasePtr pOther = m_host.createDatabase(false);
  KaDbObjectId foreign = pOther->getKaDbObjectId(KaDbHandle(0x100), true);

  m_filer.addReference(owned, KaDb::kHardOwnershipRef);
  m_filer.addReference(owned, KaDb::kSoftOwnershipRef); // queued once only
  m_filer.addReference(hard, KaDb::kHardPointerRef);
  m_filer.addReference(soft, KaDb::kSoftPointerRef);
  m_filer.addReference(erased, KaDb::kHardOwnershipRef);
  m_filer.addReference(foreign, KaDb::kHardOwnershipRef);
  m_filer.addReference(KaDbObjectId::kNull, KaDb::kHardOwnershipRef);

  EXPECT_TRUE(owned->isSet(kStubOwnershipChecked));
  EXPECT_FALSE(owned->isSet(kStubHardReferenced));
  EXPECT_TRUE(hard->isSet(kStubHardReferenced));
  EXPECT_EQ(soft->flags(), 0u);
  EXPECT_FALSE(erased->isSet(kStubOwnershipChecked));
  EXPECT_EQ(foreign->flags(), 0u);
  KaDbObjectIdRefList& list = m_pController->getIdList();
  ASSERT_EQ(list.size(), 1u);
  const KaDbTypedId first = list.getNextReference();
  EXPECT_EQ(first.id, owned);
  EXPECT_EQ(first.type, KaDb::kHardOwnershipRef);
  EXPECT_TRUE(list.getNextReference().id.isNull());

  // Worker threads never touch the queue: the mark is set, nothing is queued.
  m_pController->setMTMode(true);
  EXPECT_TRUE(KaDbDatabaseImpl::getImpl(m_pDb)->isMultiThreadedLoading());
  m_filer.addReference(soft, KaDb::kSoftOwnershipRef);
  EXPECT_TRUE(soft->isSet(kStubOwnershipChecked));
  EXPECT_TRUE(list.isEmpty());
  m_pController->setMTMode(false);

  // The marks go with the controller; an object no one owns is no longer taken as unchanged.
  soft->setFlags(kStubSameOnDisk, true);
  KaDbObjectId loose = idOf(0x104);
  loose->setFlags(kStubSameOnDisk, true);
  m_pController = nullptr;
  EXPECT_EQ(owned->flags() & kKaDbOwnershipCheckFlags, 0u);
  EXPECT_EQ(hard->flags() & kKaDbOwnershipCheckFlags, 0u);
  EXPECT_TRUE(soft->isSet(kStubSameOnDisk));
  EXPECT_FALSE(loose->isSet(kStubSameOnDisk));
}

// A save marks what is owned as a load does and queues none of it: nothing reads a save's queue, which for a
// model space of entities was a list of them all at the save's peak. After the save a load's queue fills again.
TEST_F(FilerController, ASaveMarksOwnedObjectsAndQueuesNone)
{
  KaDbObjectId owned = idOf(0x100), later = idOf(0x101);
  m_pController->startDbSaving(m_pDb);
  m_filer.addReference(owned, KaDb::kHardOwnershipRef);
  EXPECT_TRUE(owned->isSet(kStubOwnershipChecked));
  EXPECT_TRUE(m_pController->getIdList().isEmpty());
  m_pController->endDbSaving();
  m_filer.addReference(later, KaDb::kSoftOwnershipRef);
  EXPECT_TRUE(later->isSet(kStubOwnershipChecked));
  ASSERT_EQ(m_pController->getIdList().size(), 1u);
  EXPECT_EQ(m_pController->getIdList().getNextReference().id, later);
}

TEST_F(FilerController, FindOwnerStopsWhenTheQueueIsEmpty)
{
  m_pController->setDatabase(m_pDb);
  KaDbObjectId a = idOf(0x100), b = idOf(0x101);
  m_pController->addReference(a, KaDb::kHardOwnershipRef);
  m_pController->addReference(b, KaDb::kHardOwnershipRef);
  m_pController->findOwner(KaDbObjectId::kNull);
  EXPECT_EQ(m_pController->getIdList().size(), 2u);
  m_pController->findOwner(b); // nothing is on disk and nothing gives b an owner: the queue runs dry
  EXPECT_TRUE(m_pController->getIdList().isEmpty());
}

TEST_F(FilerController, ClassNumbersGiveClasses)
{
  m_pController->setDatabase(m_pDb);
  kaDbAppendClass(m_pDb, 500, record(L"First"));
  kaDbAppendClass(m_pDb, 503, record(L"Fourth"));
  struct Case
  {
    KaUInt16 number;
    KaDb::DwgVersion version;
    KaDb::MaintReleaseVer maint;
    KaResult result;
    const wchar_t* name;
  };
  const Case cases[] = {
      {0, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eInvalidInput, nullptr},
      {42, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eOk, L"AcDbDictionary"},
      {83, KaDb::kDHL_2004, KaDb::kMRelease0, eOk, L"AcDbColor"},
      {83, KaDb::kDHL_2004, KaDb::kMReleaseCurrent, eDwgNeedsRecovery, nullptr},
      {83, KaDb::kDHL_2018, KaDb::kMRelease0, eDwgNeedsRecovery, nullptr},
      {84, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eDwgNeedsRecovery, nullptr},
      {497, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eDwgNeedsRecovery, nullptr},
      {500, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eOk, L"First"},
      {501, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eDwgNeedsRecovery, nullptr}, // a skipped number
      {503, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eOk, L"Fourth"},
      {504, KaDb::kDHL_2018, KaDb::kMReleaseCurrent, eDwgNeedsRecovery, nullptr},
  };
  for (const Case& c : cases)
  {
    m_pController->setVersion(c.version, c.maint);
    KaRxClass* pClass = nullptr;
    EXPECT_EQ(kaResultOf([&] { pClass = m_pController->getObjectClass(c.number); }), c.result) << c.number;
    if (c.name)
    {
      ASSERT_NE(pClass, nullptr) << c.number;
      EXPECT_EQ(pClass->name(), KaString(c.name)) << c.number;
    }
  }
  // Proxies are not registered yet: objects of their numbers cannot be made.
  EXPECT_EQ(kaResultOf([&] { m_pController->getObjectClass(498); }), eDwgNeedsRecovery);

  EXPECT_EQ(m_pController->getClass(503)->name(), KaString(L"Fourth"));
  EXPECT_EQ(m_pController->getClass(499), nullptr);
  EXPECT_EQ(m_pController->getClass(KaString(L"first")), m_pController->getClass(500));
  EXPECT_EQ(m_pController->getClassId(record(L"Fourth")), 503);
  EXPECT_EQ(kaResultOf([&] { m_pController->getClassId(record(L"Missing")); }), eInvalidKey);

  EXPECT_TRUE(m_pController->isClassMTAware(42));  // custom flags 387
  EXPECT_FALSE(m_pController->isClassMTAware(82)); // the layout's 259
  EXPECT_FALSE(m_pController->isClassMTAware(0));
  EXPECT_FALSE(m_pController->isClassMTAware(600));
  // From 500 the entries follow the registered classes of the list's names.
  kaDbAppendClass(m_pDb, 504, record(L"AcDbDictionaryWithDefault")); // custom flags 384
  m_pController->readClassMtAwareness();
  EXPECT_FALSE(m_pController->isClassMTAware(500)); // not registered
  EXPECT_FALSE(m_pController->isClassMTAware(501)); // a skipped number
  EXPECT_TRUE(m_pController->isClassMTAware(504));
}

TEST_F(FilerController, DemandLoadNamesAreBareModuleNames)
{
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"\"AcMod|Description of it\"", L"AcMod"},
      {L"AcMod", L"AcMod"},
      {L"\"\" Spaced Mod |x", L"Spaced Mod"},
      {L"\"\"\"", L""},
      {L"|only a description", L""},
  };
  for (const auto& [appName, expected] : cases)
    EXPECT_EQ(KaDbFilerController::demandLoadName(appName), KaString(expected)) << appName;
}

TEST_F(FilerController, AddClassRefusesModulePathsAndPlacesTheRecord)
{
  m_pController->setDatabase(m_pDb);
  // A class the process lacks, whose objects are in the drawing: its module is asked for by name.
  m_pController->addClass(record(L"Unknown1", L"\"../../tmp/evil|An application\""), 500);
  m_pController->addClass(record(L"Unknown2", L"NoSuchModuleHere"), 501);
  ASSERT_EQ(m_host.warnings.size(), 1u);
  EXPECT_EQ(m_host.warnings[0], KaString(L"Module name refused: ../../tmp/evil"));
  EXPECT_EQ(m_pController->getClass(501)->name(), KaString(L"Unknown2"));
  // A negative number appends at the end; the file's numbers stay within 500..32767.
  m_pController->addClass(record(L"Unknown3"), -1);
  EXPECT_EQ(m_pController->getClass(502)->name(), KaString(L"Unknown3"));
  EXPECT_EQ(kaResultOf([&] { m_pController->addClass(record(L"Far"), 40000); }), eOutOfRange);
  EXPECT_EQ(kaResultOf([&] { m_pController->addClass(nullptr, 503); }), eNullObjectPointer);
}

TEST_F(FilerController, DemandLoadAsksForTheNamedModuleOnlyWhenItIsNeeded)
{
  karxRegisterLinkedModule(L"KaDemandTestModule", &makeDemandModule);
  m_pController->setDatabase(m_pDb);
  KaSmartPtr<KaProxyClass> pNoObjects = record(L"Unknown0", L"\"KaDemandTestModule|A module\"");
  pNoObjects->setNumObjects(0);
  m_pController->addClass(pNoObjects, 500);
  EXPECT_EQ(karxGetLoadedModule(L"KaDemandTestModule"), nullptr);
  m_host.setDEMANDLOAD(2);
  m_pController->addClass(record(L"Unknown1", L"\"KaDemandTestModule|A module\""), 501);
  EXPECT_EQ(karxGetLoadedModule(L"KaDemandTestModule"), nullptr);
  m_host.setDEMANDLOAD(1);
  m_pController->addClass(record(L"Unknown2", L"\"KaDemandTestModule|A module\""), 502);
  EXPECT_NE(karxGetLoadedModule(L"KaDemandTestModule"), nullptr);
  EXPECT_TRUE(m_host.warnings.empty());
  karxUnloadApp(L"KaDemandTestModule");
  karxUnregisterLinkedModule(L"KaDemandTestModule");
}

TEST_F(FilerController, PreviewThroughTheFileModulesController)
{
  auto* pThumbnail = reinterpret_cast<KaThumbnailImage*>(&m_filer); // only compared
  // The program folder holds the real module; a folder without one shows the failure.
  karxSetModuleFolder(KaString(L"/nonexistent-module-folder"));
  EXPECT_EQ(kaResultOf([&] { kaDbGetPreviewBitmap(nullptr, pThumbnail); }), eFileNotFound);
  karxSetModuleFolder(KaString());
  karxRegisterLinkedModule(KaDbIOModule::kModuleName, &makePreviewLoader);
  kaDbGetPreviewBitmap(nullptr, pThumbnail);
  EXPECT_EQ(PreviewController::pAsked, pThumbnail);
  karxUnloadApp(KaDbIOModule::kModuleName);
  karxUnregisterLinkedModule(KaDbIOModule::kModuleName);
}

TEST_F(FilerController, CloseInputEndsTheLoadAndReleasesTheController)
{
  // A partial load's decompose data goes with the end of the load.
  KaSmartPtr<KaDbDictionary> pNod = KaDbDictionary::createObject();
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
  pImpl->m_namedObjectsDictId = m_pDb->addKaDbObject(pNod);
  pNod->setAt(KaString(L"AcDsDecomposeData"), KaDbDictionary::createObject());
  pNod = nullptr;
  pImpl->recomposeSet().add(idOf(0x200));
  pImpl->dsRecordsSet().addFileRecord(1, KaDbHandle(0x200), {pImpl->dsRecordsSet().addDataBlock({1, 2, 3}), 0, 3});

  m_pController->setPartiallyOpened(true);
  attach();
  EXPECT_TRUE(m_pDb->isPerObjectConverting());
  EXPECT_TRUE(m_pDb->isPartiallyOpened());
  EXPECT_EQ(KaTestFilerController::s_destroyed, 0);
  const bool undoOffBefore = pImpl->isUndoRecordingDisabled();

  m_pDb->closeInput();
  EXPECT_FALSE(m_pDb->isPerObjectConverting());
  EXPECT_FALSE(m_pDb->isPartiallyOpened());
  EXPECT_EQ(KaTestFilerController::s_destroyed, 1);
  EXPECT_EQ(pImpl->isUndoRecordingDisabled(), undoOffBefore);
  EXPECT_TRUE(pImpl->recomposeSet().isEmpty());
  EXPECT_TRUE(pImpl->dsRecordsSet().isEmpty());
  pNod = KaDbDictionary::cast(pImpl->m_namedObjectsDictId.openObject().get());
  EXPECT_FALSE(pNod->has(KaString(L"AcDsDecomposeData")));
  m_pDb->closeInput(); // nothing attached: nothing to do
}

TEST_F(FilerController, CloseInputTidiesTheBlockTable)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
  // A block table that does not open: the load is not finished and the controller stays.
  pImpl->m_tableIds[KaDbDatabaseImpl::kBlockTable] = idOf(0x300);
  attach();
  const bool undoOffBefore = pImpl->isUndoRecordingDisabled();
  EXPECT_NE(kaResultOf([&] { m_pDb->closeInput(); }), eOk);
  EXPECT_TRUE(m_pDb->isPerObjectConverting());
  EXPECT_EQ(pImpl->isUndoRecordingDisabled(), undoOffBefore);
  EXPECT_EQ(KaTestFilerController::s_destroyed, 0);
  EXPECT_NE(attached(), nullptr);

  // A block table: its holes go and the load ends.
  KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
  pImpl->m_tableIds[KaDbDatabaseImpl::kBlockTable] = m_pDb->addKaDbObject(pTable);
  KaDbBlockTableImpl::getImpl(pTable.get())->pushBack(KaDbObjectId());
  pTable.release();
  m_pDb->closeInput();
  EXPECT_EQ(KaTestFilerController::s_destroyed, 1);
  pTable = KaDbBlockTable::cast(pImpl->m_tableIds[KaDbDatabaseImpl::kBlockTable].openObject().get());
  EXPECT_TRUE(KaDbBlockTableImpl::getImpl(pTable.get())->items().empty());
}

TEST_F(FilerController, ProgressMeterRunsWhileSaving)
{
  KaDbHostAppProgressMeter meter;
  m_pController->startDbLoading(m_pDb, &meter);
  m_pController->pmMeterProgress();
  EXPECT_EQ(meter.progress(), 1);
  m_pController->endProgressMeter();
  EXPECT_FALSE(meter.isRunning());
  m_pController->pmMeterProgress(); // forgotten
  EXPECT_EQ(meter.progress(), 1);
  KaDbDatabaseImpl::getImpl(m_pDb)->m_pFilerController = nullptr;

  // A save takes its version from the database and a meter from the host, with message 886.
  KaDbObjectId owned = idOf(0x100);
  owned->setFlags(kStubOwnershipChecked | kStubHardReferenced, true);
  m_pController->startDbSaving(m_pDb);
  EXPECT_EQ(owned->flags() & kKaDbOwnershipCheckFlags, 0u);
  EXPECT_EQ(m_pController->getDwgVer(), m_pDb->version());
  KaDbHostAppProgressMeter* pHostMeter = m_host.newProgressMeter();
  EXPECT_TRUE(pHostMeter->isRunning());
  EXPECT_EQ(pHostMeter->displayString(), KaString(L"Message 886"));
  m_pController->endDbSaving();
  EXPECT_FALSE(pHostMeter->isRunning());
}

TEST_F(FilerController, DatabaseGoneBeforeTheController)
{
  KaSmartPtr<KaTestFilerController> pKept = m_pController;
  attach();
  m_pDb = nullptr; // the database lets go of the controller and tells it so
  EXPECT_EQ(pKept->database(), nullptr);
  pKept = nullptr;
  EXPECT_EQ(KaTestFilerController::s_destroyed, 1);
}

// A load that read everything keeps what it gathered.
TEST_F(FilerController, CloseInputOfAWholeLoadKeepsTheDataStorageRecords)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
  pImpl->recomposeSet().add(idOf(0x200));
  const std::size_t block = pImpl->dsRecordsSet().addDataBlock({1, 2, 3});
  pImpl->dsRecordsSet().addFileRecord(1, KaDbHandle(0x200), {block, 0, 3});
  attach();
  m_pDb->closeInput();
  EXPECT_FALSE(pImpl->recomposeSet().isEmpty());
  EXPECT_TRUE(pImpl->dsRecordsSet().hasDsRecords(1, KaDbHandle(0x200)));
}
