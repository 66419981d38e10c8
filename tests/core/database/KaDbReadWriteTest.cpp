#include "KaDbAuditInfo.h"
#include "KaInProcessModule.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbDictionary.h"
#include "KaDbEntitiesModule.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbKey.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryStreamImpl.h"
#include "KaRecordingIOModule.h"
#include "KaResultOf.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaSecurityParams.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Formats the two audit messages as real text so that a test can compare printed lines word for
// word, and logs each request to open a file.
class CatalogueServices : public KaRxSystemServices
{
public:
  KaString formatMessage(unsigned int code, va_list* pArgs) override
  {
    // Code 518 reads one int from the argument list and 519 reads two. A null list falls through
    // to the generic text instead of being dereferenced.
    if (code == 518 && pArgs)
      return KaString().formatV(L"%d objects audited", *pArgs);
    if (code == 519 && pArgs)
      return KaString().formatV(L"Total errors found during audit %d, fixed %d", *pArgs);
    return KaString().format(L"Message %u", code);
  }
  // Streams only for the files the test names; no stream stands for services without files.
  KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32 access, KaUInt32 share,
                                     KaUInt32 creation) override
  {
    // Logged before the path is compared, so a request that ends without a stream is in the list
    // too.
    requests.push_back({path, access, share, creation});
    return path == streamPath ? pStream : KaSmartPtr<KaStreamBuf>();
  }
  struct Request
  {
    KaString path;
    KaUInt32 access, share, creation;
  };
  std::vector<Request> requests;
  // The match is exact. Once pStream has been released, even a matching path gets a null pointer.
  KaString streamPath;
  KaSmartPtr<KaStreamBuf> pStream;
};

// The program's header filer: records what the core hands it.
class RecordingKey : public KaDbKey
{
public:
  // Hands back a result the test chooses, so the test can see the header filer's code come out of
  // the database's own dwgInFields.
  KaResult KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                        KaDbHeaderLoadInfo* pLoadInfo) const override
  {
    calls.push_back({pDbImpl, nullptr, pFiler, pLoadInfo != nullptr});
    return result;
  }
  void KaDbDatabase_dwgOutFields(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler) const override
  {
    calls.push_back({nullptr, pDb, pFiler, false});
  }
  // Reads fill pImpl and writes fill pDb, with the other left null, so an entry also tells which
  // direction it came from.
  struct Call
  {
    KaDbDatabaseImpl* pImpl;
    const KaDbDatabase* pDb;
    KaDbDwgFiler* pFiler;
    bool hasLoadInfo;
  };
  // Mutable because both overrides are const and still have to record.
  mutable std::vector<Call> calls;
  KaResult result = eOk;
};

class GoodbyeReactor : public KaDbDatabaseReactor
{
public:
  // Counting does nothing because the reactor is a member of TestHost; its lifetime is the host's,
  // whatever references the databases take or drop.
  void addRef() override {}
  void release() override {}
  // Keeps the address for comparison. The database is on its way out, so the pointer must not be
  // followed afterwards.
  void goodbye(const KaDbDatabase* pDb) override { gone.push_back(pDb); }
  std::vector<const KaDbDatabase*> gone;
};

// A host that sees every database made for it, and hears when one goes.
class TestHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return &headerKey; }
  // The base class reaches this override when the host reads or recovers a file, so databases made
  // inside those calls are recorded and watched as well.
  KaSmartPtr<KaDbDatabase> createDatabase(bool createDefault, KaDb::MeasurementValue measurement) override
  {
    created.push_back({createDefault, static_cast<int>(measurement)});
    // The qualified name runs the base implementation; an unqualified call would come back here
    // and recurse without end.
    KaSmartPtr<KaDbDatabase> pDb = KaDbHostAppServices::createDatabase(createDefault, measurement);
    pDb->addReactor(&goodbyes);
    // A plain address that owns nothing. After a failed read it refers to a destroyed database and
    // serves for comparison alone.
    lastCreated = pDb.get();
    return pDb;
  }
  std::vector<std::pair<bool, int>> created;
  KaDbDatabase* lastCreated = nullptr;
  RecordingKey headerKey;
  KaStaticRxObject<GoodbyeReactor> goodbyes;
};

// Collects printed lines in order and counts its living instances, which lets a test see whether
// an audit info made by the module was destroyed.
class CountedAuditInfo : public KaDbAuditInfo
{
public:
  CountedAuditInfo() { ++s_alive; }
  ~CountedAuditInfo() override { --s_alive; }
  void printInfo(const KaString& info) override { lines.push_back(info); }
  std::vector<KaString> lines;
  // Shared by all tests in the process, so a test compares it with an earlier reading instead of
  // with zero.
  static int s_alive;
};
int CountedAuditInfo::s_alive = 0;

// The entity module, presented in-process under its name.
class RecordingEntities : public KaInProcessModule<KaDbEntitiesModule>
{
public:
  KaString moduleName() const override { return kModuleName; }
  // The order matters to the tests: print and count first, then sample the transactions, then
  // repair, then fail. A staged failure therefore leaves one printed line and a finished repair
  // behind it.
  void auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo) override
  {
    audited.push_back({pDb, pAuditInfo});
    pAuditInfo->printInfo(L"module line");
    // Two found and one fixed are different on purpose of the check: the summary must read "audit
    // 2, fixed 1", so swapped counters would show.
    pAuditInfo->errorsFound(2);
    pAuditInfo->errorsFixed(1);
    // Sampled while the audit is still running; after it returns the count is back to 0 and would
    // tell nothing. The initial -1 means no audit has run.
    activeTransactions = pDb->numActiveTransactions();
    if (repair)
      repair(pDb);
    if (failWith != eOk)
      throw KaError(failWith);
  }
  // The caller takes over the new object and has to destroy it; the recovery test checks this
  // through s_alive.
  KaDbAuditInfo* newAuditInfo() override
  {
    ++auditInfosMade;
    return new CountedAuditInfo;
  }
  std::vector<std::pair<KaDbDatabase*, KaDbAuditInfo*>> audited;
  int auditInfosMade = 0;
  // Static, like repair, because the module object does not exist until the linker loads it, and a
  // test has to choose the outcome before that.
  static inline KaResult failWith = eOk;
  static inline std::function<void(KaDbDatabase*)> repair;
  int activeTransactions = -1;
};

// Does not own the module. It is null until the factory below has run, so tests look at it only
// after an audit or a recovery.
RecordingEntities* g_pEntities = nullptr;
KaRxModule* makeEntities(void*, const KaString&)
{
  return g_pEntities = new RecordingEntities;
}

using Stream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

class ReadWrite : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The services are a fixture member, so they exist before this call and still exist when
    // TearDown shuts the runtime down.
    kaInitializeViVeza(&m_system);
    karxSetModuleFolder(KaString(KA_TEST_MODULE_FOLDER));
    // Cleared together with the static switches: values left by the previous test would point to
    // its module or make the next audit throw.
    g_pEntities = nullptr;
    RecordingEntities::failWith = eOk;
    RecordingEntities::repair = nullptr;
    m_pStream = Stream::createObject();
  }
  void TearDown() override
  {
    // Dropped while the runtime is still up. Left to the member's destructor, the reference would
    // go after kaUninitializeViVeza.
    m_pStream.release();
    kaUninitializeViVeza();
    // Done after each test, also one that never presented the module, so that the missing-module
    // tests do not depend on the order of running.
    karxUnregisterLinkedModule(KaDbEntitiesModule::kModuleName);
    karxSetModuleFolder(KaString());
  }
  // The cast is unchecked. It holds as long as the folder set in SetUp supplies the recording
  // module under the IO module's name.
  static KaRecordingIOModule* ioModule() { return static_cast<KaRecordingIOModule*>(KaDbIOModule::load()); }
  static void presentEntities() { karxRegisterLinkedModule(KaDbEntitiesModule::kModuleName, &makeEntities); }
  // Goes through TestHost's override, so the database is listed in created and carries the goodbye
  // reactor.
  KaDbDatabasePtr newHostDatabase() { return m_host.createDatabase(false, KaDb::kEnglish); }

  // Declared first and so destroyed last, after the host and the stream.
  CatalogueServices m_system;
  KaStaticRxObject<TestHost> m_host;
  KaSmartPtr<KaStreamBuf> m_pStream;
};
} // namespace

TEST_F(ReadWrite, ReadHandsTheModuleItsArgumentsInOrder)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  CountedAuditInfo audit;
  // The third case has partial true and allowCP false, so exchanging the two flags would be
  // noticed; in the first two cases they are equal.
  const struct
  {
    bool partial;
    KaDbAuditInfo* pAudit;
    const wchar_t* password;
    bool allowCP;
  } cases[] = {{false, nullptr, L"", false}, {true, &audit, L"secret", true}, {true, nullptr, L"", false}};
  for (const auto& c : cases)
  {
    pDb->readFile(m_pStream.get(), c.partial, c.pAudit, c.password, c.allowCP);
    const KaIOModuleCall& call = ioModule()->calls.back();
    EXPECT_EQ(call.kind, KaIOModuleCall::kRead);
    EXPECT_EQ(call.pDb, pDb.get());
    EXPECT_EQ(call.pStream, m_pStream.get());
    EXPECT_EQ(call.partialLoad, c.partial);
    EXPECT_EQ(call.pAuditInfo, c.pAudit);
    EXPECT_EQ(call.password, KaString(c.password));
    EXPECT_EQ(call.allowCPConversion, c.allowCP);
  }
  // One module call for each read, with no retry or extra probing.
  EXPECT_EQ(ioModule()->calls.size(), 3u);
}

TEST_F(ReadWrite, WriteHandsTheModuleItsArgumentsInOrder)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  // The last case asks for precision 0, which must arrive as 0 and not be taken for "unspecified"
  // and turned into the default 16.
  const struct
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    bool thumbnail;
    int precision;
  } cases[] = {{KaDb::kDwg, KaDb::kDHL_2018, true, 16}, {KaDb::kDxf, KaDb::kDHL_R12, false, 6},
               {KaDb::kDxb, KaDb::kDHL_2004, true, 0}};
  for (const auto& c : cases)
  {
    pDb->writeFile(m_pStream.get(), c.type, c.version, c.thumbnail, c.precision);
    const KaIOModuleCall& call = ioModule()->calls.back();
    EXPECT_EQ(call.kind, KaIOModuleCall::kWrite);
    EXPECT_EQ(call.pDb, pDb.get());
    EXPECT_EQ(call.pStream, m_pStream.get());
    EXPECT_EQ(call.saveType, c.type);
    EXPECT_EQ(call.version, c.version);
    EXPECT_EQ(call.saveThumbnail, c.thumbnail);
    EXPECT_EQ(call.dxfPrecision, c.precision);
  }
  // What the program writes with when it says nothing more.
  pDb->writeFile(m_pStream.get(), KaDb::kDwg, KaDb::kDHL_2018);
  EXPECT_TRUE(ioModule()->calls.back().saveThumbnail);
  EXPECT_EQ(ioModule()->calls.back().dxfPrecision, 16);
}

TEST_F(ReadWrite, ModuleErrorsPassThroughAndBadInputIsRefused)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  ioModule()->failWith = eInvalidFileVersion;
  EXPECT_EQ(kaResultOf([&] { pDb->readFile(m_pStream.get()); }), eInvalidFileVersion);
  EXPECT_EQ(kaResultOf([&] { pDb->writeFile(m_pStream.get(), KaDb::kDwg, KaDb::kDHL_2018); }), eInvalidFileVersion);
  // Both failing calls are in the list: the module was reached and its own code came back
  // unchanged.
  EXPECT_EQ(ioModule()->calls.size(), 2u);

  // Null streams are refused before the module is called, which the unchanged count of 2 below
  // confirms.
  EXPECT_EQ(kaResultOf([&] { pDb->readFile(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { pDb->writeFile(nullptr, KaDb::kDwg, KaDb::kDHL_2018); }), eNullObjectPointer);
  EXPECT_EQ(ioModule()->calls.size(), 2u);
}

TEST_F(ReadWrite, AMissingModuleIsAnErrorWithItsName)
{
  // Replaces the folder from SetUp before anything is loaded, and the entity module is not
  // presented, so neither module can be found.
  karxSetModuleFolder(L"/nonexistent-module-folder");
  KaDbDatabasePtr pDb = newHostDatabase();
  CountedAuditInfo audit;
  const std::function<void()> calls[] = {
      [&] { pDb->readFile(m_pStream.get()); },
      [&] { pDb->writeFile(m_pStream.get(), KaDb::kDwg, KaDb::kDHL_2018); },
      [&] { pDb->auditDatabase(&audit); },
  };
  const wchar_t* names[] = {L"XV_DbIO", L"XV_DbIO", L"XV_DbEntities"};
  for (int i = 0; i < 3; ++i)
  {
    // Caught by hand because the error's detail, the module's name, is checked as well as its
    // code.
    try
    {
      calls[i]();
      // Without this a call that returned normally would pass unnoticed.
      ADD_FAILURE() << "call " << i << " did not fail";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eFileNotFound) << i;
      EXPECT_EQ(e.detail(), KaString(names[i])) << i;
    }
  }
  // The failure comes before the summary, so not even the two closing lines are printed.
  EXPECT_TRUE(audit.lines.empty());
}

TEST_F(ReadWrite, ChecksumFieldsWrittenPerVersion)
{
  // The fields grow with the version number: none for R13, four shorts at 20 and 2000, and two
  // longs and a bool more at 24 and 2018. The casts reach versions 20 and 24 by number.
  const struct
  {
    KaDb::DwgVersion version;
    std::vector<std::string> written;
  } cases[] = {
      {KaDb::kDHL_R13, {}},
      {static_cast<KaDb::DwgVersion>(20), {"wrInt16", "wrInt16", "wrInt16", "wrInt16"}},
      {KaDb::kDHL_2000, {"wrInt16", "wrInt16", "wrInt16", "wrInt16"}},
      {static_cast<KaDb::DwgVersion>(24),
       {"wrInt16", "wrInt16", "wrInt16", "wrInt16", "wrInt32", "wrInt32", "wrBool"}},
      {KaDb::kDHL_2018, {"wrInt16", "wrInt16", "wrInt16", "wrInt16", "wrInt32", "wrInt32", "wrBool"}},
  };
  for (const auto& c : cases)
  {
    KaMemoryDwgFiler filer;
    filer.setVersion(c.version);
    KaDbDatabaseImpl::dwgOutChecksum(&filer);
    std::vector<std::string> log(filer.log.begin(), filer.log.end());
    EXPECT_EQ(log, c.written) << c.version;
    filer.rewind();
    // The position tells the type and value: indexes 0 to 3 are shorts of -1, 4 and 5 are longs of
    // 0, and 6 is a false bool.
    for (std::size_t i = 0; i < c.written.size(); ++i)
    {
      if (i < 4)
        EXPECT_EQ(filer.rdInt16(), -1);
      else if (i < 6)
        EXPECT_EQ(filer.rdInt32(), 0);
      else
        EXPECT_FALSE(filer.rdBool());
    }
    EXPECT_TRUE(kaResultOf([&] { filer.rdInt8(); }) == eEndOfFile) << c.version; // all of it was read back
  }
}

TEST_F(ReadWrite, ChecksumReadingConsumesItsFieldsAndNeverFails)
{
  const struct
  {
    KaDb::DwgVersion version;
    int shortsPresent; // data in the section after the header
    bool longsPresent;
    // Counted in bytes: four shorts make 8, two longs and a bool bring it to 8 + 8 + 1 = 17, and a
    // section cut after two shorts stops at 4.
    std::size_t consumed;
  } cases[] = {
      {KaDb::kDHL_R13, 4, true, 0},  // nothing below 20
      {KaDb::kDHL_2000, 4, true, 8}, // the longs belong to what follows
      {KaDb::kDHL_2018, 4, true, 17},
      {KaDb::kDHL_2018, 0, false, 0}, // the stream ends after the header
      {KaDb::kDHL_2018, 2, false, 4}, // a cut section ends the reading
  };
  for (const auto& c : cases)
  {
    KaMemoryDwgFiler filer;
    filer.setVersion(c.version);
    for (int i = 0; i < c.shortsPresent; ++i)
      filer.wrInt16(-1);
    if (c.longsPresent)
    {
      filer.wrInt32(0);
      filer.wrInt32(0);
      filer.wrBool(false);
    }
    filer.rewind();
    // Running out of data must end the reading quietly, since a file may stop after its header or
    // in the middle of this section.
    EXPECT_NO_THROW(KaDbDatabaseImpl::dwgInChecksum(&filer)) << c.version;
    EXPECT_EQ(filer.tell(), c.consumed) << c.version << " " << c.shortsPresent;
  }
}

TEST_F(ReadWrite, HeaderSectionGoesThroughTheHostsHeaderFiler)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  KaMemoryDwgFiler filer;
  // The code is returned by dwgInFields, not thrown, so the next line compares it directly without
  // kaResultOf.
  m_host.headerKey.result = eInvalidInput;
  EXPECT_EQ(pDb->dwgInFields(&filer), eInvalidInput);
  pDb->dwgOutFields(&filer);
  // A reference, not a copy, so the size check at the end of the test also sees calls made later.
  const auto& calls = m_host.headerKey.calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].pImpl, KaDbDatabaseImpl::getImpl(pDb.get()));
  EXPECT_EQ(calls[0].pFiler, &filer);
  EXPECT_TRUE(calls[0].hasLoadInfo);
  EXPECT_EQ(calls[1].pDb, pDb.get());
  EXPECT_EQ(calls[1].pFiler, &filer);

  // A database without host services has no header filer to ask.
  KaDbDatabasePtr pBare(KaDbDatabase::desc()->create());
  EXPECT_EQ(kaResultOf([&] { pBare->dwgInFields(&filer); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { pBare->dwgOutFields(&filer); }), eNullObjectPointer);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ReadWrite, AuditRunsTheEntityModuleThenPrintsTwoLines)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  // The entity module is not presented yet, so getting eNullObjectPointer and not eFileNotFound
  // shows that the argument is checked before the module is loaded.
  EXPECT_EQ(kaResultOf([&] { pDb->auditDatabase(nullptr); }), eNullObjectPointer);

  presentEntities();
  CountedAuditInfo audit;
  pDb->audit(&audit);
  ASSERT_NE(g_pEntities, nullptr);
  ASSERT_EQ(g_pEntities->audited.size(), 1u);
  EXPECT_EQ(g_pEntities->audited[0].first, pDb.get());
  EXPECT_EQ(g_pEntities->audited[0].second, &audit);
  // Counted after the audit; it matches the printed figure because this module, with no repair
  // set, adds no objects.
  const KaString audited = KaString().format(L"%d objects audited", static_cast<int>(pDb->approxNumObjects()));
  const std::vector<KaString> expected{L"module line", audited, L"Total errors found during audit 2, fixed 1"};
  EXPECT_EQ(audit.lines, expected);

  // A failing module's error passes on and nothing more is printed.
  RecordingEntities::failWith = eInvalidInput;
  CountedAuditInfo failed;
  EXPECT_EQ(kaResultOf([&] { pDb->auditDatabase(&failed); }), eInvalidInput);
  // The module printed its line before throwing. The count and the total belong to the steps that
  // follow it and are missing.
  EXPECT_EQ(failed.lines, std::vector<KaString>{L"module line"});
}

TEST_F(ReadWrite, AuditRunsInATransactionTakenBackWhenTheModuleFails)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  // Added before undo recording begins, so the dictionary itself is not part of what a failed
  // audit takes back.
  KaDbObjectId dictId = pDb->addKaDbObject(KaDbDictionary::createObject());
  // Without undo recording a transaction keeps what was done in it, aborted or not.
  pDb->disableUndoRecording(false);
  pDb->startUndoRecord();
  // Captures the id and opens the object inside the call, so the change is made within the audit's
  // transaction and the object is closed again when the function returns.
  RecordingEntities::repair = [dictId](KaDbDatabase*) {
    KaDbDictionaryPtr pDict = dictId.safeOpenObject(KaDb::kForWrite);
    pDict->setAt(L"REPAIRED", KaDbDictionary::createObject());
  };
  // Opens the dictionary afresh each time, so the count is the state after the transaction has
  // ended.
  auto entries = [&] {
    KaDbDictionaryPtr pDict = dictId.safeOpenObject(KaDb::kForRead);
    return pDict->numEntries();
  };
  presentEntities();

  RecordingEntities::failWith = eInvalidInput;
  CountedAuditInfo failed;
  EXPECT_EQ(kaResultOf([&] { pDb->auditDatabase(&failed); }), eInvalidInput);
  // One transaction was open while the module ran and none is left afterwards, although the module
  // threw.
  EXPECT_EQ(g_pEntities->activeTransactions, 1);
  EXPECT_EQ(pDb->numActiveTransactions(), 0);
  EXPECT_EQ(entries(), 0) << "a repair of a failed audit is taken back";

  RecordingEntities::failWith = eOk;
  CountedAuditInfo audit;
  pDb->auditDatabase(&audit);
  EXPECT_EQ(pDb->numActiveTransactions(), 0);
  EXPECT_EQ(entries(), 1) << "a finished audit keeps its repairs";
}

TEST_F(ReadWrite, HostReadsIntoAnEmptyDatabaseOfItsOwn)
{
  KaDbDatabasePtr pDb = m_host.readFile(m_pStream.get(), true, true, L"pw");
  ASSERT_FALSE(pDb.isNull());
  // One database was asked for, with createDefault false: the file's contents must not meet
  // default objects.
  EXPECT_EQ(m_host.created, (std::vector<std::pair<bool, int>>{{false, 0}}));
  EXPECT_EQ(pDb.get(), m_host.lastCreated);
  EXPECT_EQ(pDb->appServices(), &m_host);
  const KaIOModuleCall& call = ioModule()->calls.back();
  EXPECT_EQ(call.pDb, pDb.get());
  EXPECT_EQ(call.pStream, m_pStream.get());
  EXPECT_TRUE(call.partialLoad);
  EXPECT_EQ(call.pAuditInfo, nullptr);
  EXPECT_EQ(call.password, KaString(L"pw"));
  EXPECT_TRUE(call.allowCPConversion);
  EXPECT_TRUE(m_host.goodbyes.gone.empty());
}

TEST_F(ReadWrite, AFailedHostReadDestroysTheNewDatabase)
{
  ioModule()->failWith = eInvalidInput;
  EXPECT_EQ(kaResultOf([&] { m_host.readFile(m_pStream.get()); }), eInvalidInput);
  // The database was already made when the read failed. Its goodbye shows that the host dropped
  // the last reference before passing the error on.
  EXPECT_EQ(m_host.goodbyes.gone, std::vector<const KaDbDatabase*>{m_host.lastCreated});
  // The IO module is still set to fail with eInvalidInput. A different code here shows that the
  // audit info is fetched from the entity module before the reading starts.
  EXPECT_EQ(kaResultOf([&] { m_host.recoverFile(m_pStream.get(), nullptr); }), eFileNotFound); // no entity module
  EXPECT_EQ(m_host.goodbyes.gone.size(), 2u);
}

TEST_F(ReadWrite, RecoveryFixesErrorsWithTheCallersOrTheModulesAuditInfo)
{
  CountedAuditInfo callers;
  KaDbDatabasePtr pDb = m_host.recoverFile(m_pStream.get(), &callers, L"pw");
  EXPECT_TRUE(callers.fixErrors());
  // A copy, because the variable is assigned again for the second recovery.
  KaIOModuleCall call = ioModule()->calls.back();
  EXPECT_EQ(call.pDb, pDb.get());
  EXPECT_EQ(call.pAuditInfo, &callers);
  EXPECT_TRUE(call.fixErrors);
  EXPECT_FALSE(call.partialLoad);
  EXPECT_FALSE(call.allowCPConversion);
  EXPECT_EQ(call.password, KaString(L"pw"));

  presentEntities();
  // Taken while the caller's own info is alive, so it is the baseline to return to, not zero.
  const int aliveBefore = CountedAuditInfo::s_alive;
  KaDbDatabasePtr pRecovered = m_host.recoverFile(m_pStream.get());
  call = ioModule()->calls.back();
  ASSERT_NE(g_pEntities, nullptr);
  EXPECT_EQ(g_pEntities->auditInfosMade, 1);
  // Only compared with null: the object is destroyed by now. The fixErrors value below was
  // recorded during the call.
  EXPECT_NE(call.pAuditInfo, nullptr);
  EXPECT_TRUE(call.fixErrors);
  EXPECT_EQ(CountedAuditInfo::s_alive, aliveBefore); // gone with the call
  EXPECT_EQ(m_host.created.size(), 2u);
}

TEST_F(ReadWrite, HistoryFileAndPathReading)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  const std::string base = std::string(::testing::TempDir()) + "ka_history_test.dwg";
  pDb->setFilename(KaString(base.c_str()));
  EXPECT_EQ(pDb->getFilename(), KaString(base.c_str()));
  // A file left by an interrupted earlier run would make the next check fail.
  std::remove((base + ".history").c_str());
  EXPECT_TRUE(m_host.getHistoryFile(pDb.get()).isNull());
  {
    // The inner block closes the new, empty file before the host looks for it.
    std::ofstream history(base + ".history");
  }
  // An existing history file is opened for reading and writing through the system services.
  const KaString history((base + ".history").c_str());
  m_system.streamPath = history;
  m_system.pStream = m_pStream;
  EXPECT_EQ(m_host.getHistoryFile(pDb.get()).get(), m_pStream.get());
  // One request after two calls: while the file was missing, the services were not asked at all.
  ASSERT_EQ(m_system.requests.size(), 1u);
  EXPECT_EQ(m_system.requests[0].path, history);
  // 0xC0000000 is 0x80000000, used alone below for reading, combined with 0x40000000 for writing.
  EXPECT_EQ(m_system.requests[0].access, 0xC0000000u);
  EXPECT_EQ(m_system.requests[0].share, 0x20u);
  EXPECT_EQ(m_system.requests[0].creation, 3u);
  std::remove((base + ".history").c_str());

  // Reading by path opens the file for reading (open existing) and reads through that stream.
  m_system.streamPath = L"drawing.dwg";
  KaDbDatabasePtr pRead = m_host.readFile(KaString(L"drawing.dwg"), true, false, 0x40, KaString(L"pw"));
  EXPECT_EQ(m_system.requests.back().access, 0x80000000u);
  EXPECT_EQ(m_system.requests.back().share, 0x40u);
  EXPECT_EQ(m_system.requests.back().creation, 3u);
  EXPECT_EQ(ioModule()->calls.back().pStream, m_pStream.get());
  EXPECT_EQ(ioModule()->calls.back().pDb, pRead.get());
  EXPECT_TRUE(ioModule()->calls.back().allowCPConversion);
  // Services without a stream for the file: it cannot be opened.
  EXPECT_EQ(kaResultOf([&] { m_host.readFile(KaString(base.c_str()), false, false, 0, KaString()); }),
            eCantOpenFile);
  // From here no path gets a stream.
  m_system.pStream.release();
  // The linetype file too: 48 before its table is looked at.
  EXPECT_EQ(kaResultOf([&] { pDb->loadLineTypeFile(L"*", L"acad.lin"); }), eCantOpenFile);
}

TEST_F(ReadWrite, SecurityParamsProtectOnlyWithFlagsAndPassword)
{
  KaDbDatabasePtr pDb = newHostDatabase();
  KaSecurityParams params;
  EXPECT_FALSE(pDb->securityParams(params));
  EXPECT_EQ(params.nAlgId, 0x6801u);
  EXPECT_EQ(params.nKeyLength, 40u);
  // Protection needs both a nonzero flag and a password: flags 1 with "pw" is the one case that
  // answers true.
  const struct
  {
    KaUInt32 flags;
    const wchar_t* password;
    bool protectedDrawing;
  } cases[] = {{0, L"pw", false}, {1, L"", false}, {1, L"pw", true}, {0, L"", false}};
  for (const auto& c : cases)
  {
    KaSecurityParams in;
    in.nFlags = c.flags;
    in.password = c.password;
    in.sComment = L"note";
    pDb->setSecurityParams(in);
    // A new object, so the password and comment checked below come from the database. They are
    // filled in even when the answer is false.
    KaSecurityParams out;
    EXPECT_EQ(pDb->securityParams(out), c.protectedDrawing) << c.flags;
    EXPECT_EQ(out.password, KaString(c.password));
    EXPECT_EQ(out.sComment, KaString(L"note"));
  }
  EXPECT_FALSE(pDb->isPerObjectConverting());
  EXPECT_FALSE(pDb->isPartiallyOpened());
}
