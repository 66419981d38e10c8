/*
 * Saving a drawing back into the file it came from is tested here without a real file being
 * written. A file module registered under the DWG module's name records each write request, and a
 * set of system services hands out in-memory streams by path. The fixture starts with a database
 * for which a save is incremental, and the tests then change one condition at a time and compare
 * the decision, the recorded write and the flags left afterwards. The module is made by the loader
 * through a factory, so tests reach it through static members, which have to be reset for each
 * case.
 */
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbIncrementalSave.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaIdleIOModule.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxDynamicLinker.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace IncSaveNamespace;

namespace
{
using Stream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

// The stream is rewound after filling, so a reader starts at the first byte; an empty string skips
// the write and gives a stream of length 0.
KaSmartPtr<KaStreamBuf> streamOf(const std::string& bytes)
{
  KaSmartPtr<KaStreamBuf> p = Stream::createObject();
  if (!bytes.empty())
    p->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  p->seek(0, KaDb::kSeekFromStart);
  return p;
}

// Reads the whole stream from the start whatever its position was, and leaves the position moved,
// so a caller that cares about the position must set it again.
std::string contentOf(KaStreamBuf* pStream)
{
  std::string bytes(static_cast<std::size_t>(pStream->length()), '\0');
  pStream->seek(0, KaDb::kSeekFromStart);
  if (!bytes.empty())
    pStream->getBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  return bytes;
}

// 6 bytes of version tag and 100 of filler make 106 bytes; the size cases below cut this string
// with substr.
const std::string kDwgFile = "AC1032" + std::string(100, '\x01');

KaTimeStamp stampOf(KaInt32 julianDay)
{
  KaTimeStamp stamp;
  // The time of day is 3600000 ms, one hour past midnight, so a case that sets 7200000 on the same
  // day is one hour later.
  stamp.setJulianDate(julianDay, 3600000);
  return stamp;
}

// The file module as a save sees it: the file's time stamp, and what the database said while it
// was being written.
class SaveWatcher : public KaIdleIOModule
{
public:
  // One call of writeFile as it arrived. The stream pointer holds no reference and serves only for
  // comparison.
  struct Write
  {
    KaStreamBuf* pStream;
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    bool thumbnail;
    int precision;
    bool incremental;
    bool saving;
  };
  void writeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::SaveType type, KaDb::DwgVersion version,
                 bool thumbnail, int precision) override
  {
    const KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
    // The two flags are copied while the write is running, because save clears them before it
    // returns and a test could not see them later. The entry is added before the throw below, so a
    // failed write is recorded too.
    writes.push_back({pStream, type, version, thumbnail, precision, pImpl->m_bIncrementalSave, pImpl->m_bSaving});
    if (writeError != eOk)
      throw KaError(writeError, KaString(L"DWG writing"));
  }
  // The position is moved before the possible throw, so a caller has to restore it on the failing
  // path as well.
  KaTimeStamp lastModTime(KaStreamBuf* pStream) override
  {
    pStream->seek(3, KaDb::kSeekFromStart); // a module may leave the position anywhere
    if (stampUnreadable)
      throw KaError(eNotImplementedYet, KaString(L"reading DWG files"));
    return fileStamp;
  }

  static inline std::vector<Write> writes;
  static inline KaResult writeError = eOk;
  static inline bool stampUnreadable = false;
  static inline KaTimeStamp fileStamp;
};

KaRxModule* makeSaveWatcher(void*, const KaString&)
{
  return new SaveWatcher;
}

// Files by path; a path that is not there gives no stream, as it would on disk with "open existing".
class Files : public KaRxSystemServices
{
public:
  KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32 access, KaUInt32 share,
                                     KaUInt32 creation) override
  {
    // Recorded before the lookup, so a request for a path that is not there is seen too.
    requests.push_back({path, access, share, creation});
    auto it = files.find(path.str());
    // Opening a path twice gives the same stream object, with its contents and position shared;
    // nothing is cut, whatever the creation mode.
    if (it != files.end())
      return it->second;
    // Other creation modes add an empty file to the map, so a save that created one would show in
    // the map's size.
    return creation == Zev::kOpenExisting || creation == Zev::kTruncateExisting ? KaSmartPtr<KaStreamBuf>()
                                                                                : (files[path.str()] = streamOf(""));
  }
  struct Request
  {
    KaString path;
    KaUInt32 access, share, creation;
  };
  std::vector<Request> requests;
  std::map<std::wstring, KaSmartPtr<KaStreamBuf>> files;
};

// A drawing read from a version 33 file whose pages the file module kept, not saved since, with the
// file's time stamp as its TDUPDATE.
class IncrementalSave : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The services are passed by address, so m_files must live until kaUninitializeViVeza in
    // TearDown.
    kaInitializeViVeza(&m_files);
    karxRegisterLinkedModule(KaDbIOModule::kModuleName, &makeSaveWatcher);
    fresh();
  }
  // A new drawing and module state for each case.
  void fresh()
  {
    SaveWatcher::writes.clear();
    SaveWatcher::writeError = eOk;
    SaveWatcher::stampUnreadable = false;
    SaveWatcher::fileStamp = stampOf(2460000);
    m_pDb = KaDbDatabasePtr(KaDbDatabase::desc()->create());
    m_pImpl = KaDbDatabaseImpl::getImpl(m_pDb.get());
    // With no saves counted, this version is the one that decides; after a save,
    // m_lastSavedAsVersion takes its place, as the 2013 and 2018 cases below show.
    m_pImpl->m_originalFileVersion = KaDb::kDHL_2018;
    m_pImpl->m_numberOfSaves = 0;
    // The same stamp as fileStamp above; a difference in either one makes the save a full one.
    m_pImpl->setTDUUPDATE(KaDbDate(stampOf(2460000)));
    m_pImpl->m_pIncrementalInfo = KaSharedPtr<KaDwgR18IncrementalInfo>(new KaDwgR18IncrementalInfo);
    m_pDb->setFilename(L"/drawings/a.dwg");
  }
  void TearDown() override
  {
    // The raw pointer goes first, then the database that owns what it points to, and only then the
    // module and services that were in place while the database lived.
    m_pImpl = nullptr;
    m_pDb.release();
    m_files.files.clear();
    karxUnloadApp(KaDbIOModule::kModuleName);
    karxUnregisterLinkedModule(KaDbIOModule::kModuleName);
    kaUninitializeViVeza();
  }

  Files m_files;
  KaDbDatabasePtr m_pDb;
  KaDbDatabaseImpl* m_pImpl = nullptr;
};
} // namespace

TEST_F(IncrementalSave, WhenASaveIsIncremental)
{
  const struct
  {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing: they change the database through
    // the parameter or the module through its statics.
    void (*change)(KaDbDatabaseImpl*);
    std::size_t fileSize;
    bool incremental;
  } cases[] = {
      {"read from 2018, unchanged file", [](KaDbDatabaseImpl*) {}, 106, true},
      {"one byte more than a file header", [](KaDbDatabaseImpl*) {}, 25, true},
      {"a file header only", [](KaDbDatabaseImpl*) {}, 24, false},
      {"nothing kept of the file", [](KaDbDatabaseImpl* p) { p->m_pIncrementalInfo = {}; }, 106, false},
      {"read from 2013", [](KaDbDatabaseImpl* p) { p->m_originalFileVersion = KaDb::kDHL_2013; }, 106, false},
      {"saved since as 2013",
       [](KaDbDatabaseImpl* p) {
         p->m_numberOfSaves = 1;
         p->m_lastSavedAsVersion = KaDb::kDHL_2013;
       },
       106, false},
      {"read from 2013, saved since as 2018",
       [](KaDbDatabaseImpl* p) {
         p->m_originalFileVersion = KaDb::kDHL_2013;
         p->m_numberOfSaves = 2;
         p->m_lastSavedAsVersion = KaDb::kDHL_2018;
       },
       106, true},
      {"password", [](KaDbDatabaseImpl* p) { p->m_securityParams.nFlags = 0x1; }, 106, false},
      {"signature", [](KaDbDatabaseImpl* p) { p->m_securityParams.nFlags = 0x2; }, 106, false},
      {"other security flags", [](KaDbDatabaseImpl* p) { p->m_securityParams.nFlags = 0x4; }, 106, true},
      {"TDUPDATE changed in the file", [](KaDbDatabaseImpl*) { SaveWatcher::fileStamp = stampOf(2460001); }, 106,
       false},
      {"time stamp one hour later",
       [](KaDbDatabaseImpl*) { SaveWatcher::fileStamp.setMsecsPastMidnight(7200000); }, 106, false},
      {"time stamp unreadable", [](KaDbDatabaseImpl*) { SaveWatcher::stampUnreadable = true; }, 106, false},
  };
  for (const auto& c : cases)
  {
    // Each case starts anew, so the change of the one before, such as an unreadable stamp, does
    // not carry over.
    fresh();
    c.change(m_pImpl);
    KaSmartPtr<KaStreamBuf> pStream = streamOf(kDwgFile.substr(0, c.fileSize));
    // lastModTime moves the stream to 3, so finding 10 again afterwards shows that the check puts
    // the position back, also when the stamp cannot be read.
    pStream->seek(10, KaDb::kSeekFromStart);
    EXPECT_EQ(isIncrementalSave(m_pDb.get(), pStream.get()), c.incremental) << c.name;
    EXPECT_EQ(pStream->tell(), 10u) << c.name;
    m_pDb->save(pStream.get(), false);
    ASSERT_EQ(SaveWatcher::writes.size(), 1u) << c.name;
    EXPECT_EQ(SaveWatcher::writes[0].incremental, c.incremental) << c.name;
    EXPECT_TRUE(SaveWatcher::writes[0].saving) << c.name;
    EXPECT_FALSE(m_pImpl->m_bIncrementalSave) << c.name;
    EXPECT_FALSE(m_pImpl->m_bSaving) << c.name;
  }
}

TEST_F(IncrementalSave, WritesA2018DwgAndClearsTheFlagsAlsoOnFailure)
{
  KaSmartPtr<KaStreamBuf> pStream = streamOf(kDwgFile);
  m_pDb->save(pStream.get(), true);
  ASSERT_EQ(SaveWatcher::writes.size(), 1u);
  // Valid only until the next save, since another entry may make the vector move its elements.
  const SaveWatcher::Write& w = SaveWatcher::writes[0];
  EXPECT_EQ(w.pStream, pStream.get());
  EXPECT_EQ(w.type, KaDb::kDwg);
  EXPECT_EQ(w.version, KaDb::kDHL_2018);
  EXPECT_TRUE(w.thumbnail);
  EXPECT_EQ(w.precision, 16);
  EXPECT_TRUE(w.incremental);

  SaveWatcher::writeError = eNotImplementedYet;
  try
  {
    m_pDb->save(pStream.get(), true);
    FAIL() << "a failed write was reported as saved";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet);
    EXPECT_EQ(e.detail(), KaString(L"DWG writing"));
  }
  // The failed write is the second entry, so back() is used; it was incremental during the write,
  // and the flags are down again after the exception.
  EXPECT_TRUE(SaveWatcher::writes.back().incremental);
  EXPECT_FALSE(m_pImpl->m_bIncrementalSave);
  EXPECT_FALSE(m_pImpl->m_bSaving);
  // The cast selects the overload that takes a stream rather than a path.
  EXPECT_THROW(m_pDb->save(static_cast<KaStreamBuf*>(nullptr)), KaError);
}

TEST_F(IncrementalSave, SavingToAPathChecksTheFileFirst)
{
  m_files.files[L"/drawings/a.dwg"] = streamOf(kDwgFile);
  // Same bytes as a.dwg, so only the path, which differs from the database's file name, can be the
  // reason for refusing it.
  m_files.files[L"/drawings/b.dwg"] = streamOf(kDwgFile);
  m_files.files[L"/drawings/header-only.dwg"] = streamOf(kDwgFile.substr(0, 24));
  m_files.files[L"/drawings/a.dxf"] = streamOf("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n");
  const struct
  {
    const wchar_t* path;
    KaResult code;
    const wchar_t* message;
  } cases[] = {
      {L"/drawings/missing.dwg", eCantOpenFile, L"/drawings/missing.dwg"},
      {L"/drawings/header-only.dwg", eInvalidInput, L"Can't save incrementally to an empty stream!"},
      {L"/drawings/a.dxf", eInvalidInput, L"Can't save incrementally to a non-dwg stream!"},
      {L"/drawings/b.dwg", eInvalidInput, L"Can't save incrementally using the specified path!"},
  };
  for (const auto& c : cases)
  {
    // A copy of the contents by path, taken before the save, to compare with afterwards.
    std::map<std::wstring, std::string> before;
    for (const auto& [path, pStream] : m_files.files)
      before[path] = contentOf(pStream.get());
    try
    {
      m_pDb->save(KaString(c.path), true);
      ADD_FAILURE() << "saved to " << c.path;
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.detail(), KaString(c.message));
    }
    EXPECT_TRUE(SaveWatcher::writes.empty());
    // Nothing created, nothing changed.
    EXPECT_EQ(m_files.files.size(), before.size());
    for (const auto& [path, pStream] : m_files.files)
      EXPECT_EQ(contentOf(pStream.get()), before[path]);
    ASSERT_FALSE(m_files.requests.empty());
    // Checked on the request itself, because these services do not empty a file on
    // kTruncateExisting and the contents alone would not show it.
    EXPECT_EQ(m_files.requests.back().creation, static_cast<KaUInt32>(Zev::kOpenExisting));
  }
}

TEST_F(IncrementalSave, SavingToTheDrawingsOwnFile)
{
  m_files.files[L"/drawings/a.dwg"] = streamOf(kDwgFile);
  m_pDb->save(KaString(L"/drawings/a.dwg"), false);
  ASSERT_EQ(m_files.requests.size(), 1u);
  EXPECT_EQ(m_files.requests[0].access, static_cast<KaUInt32>(Zev::kFileRead | Zev::kFileWrite));
  EXPECT_EQ(m_files.requests[0].share, static_cast<KaUInt32>(Zev::kShareDenyReadWrite));
  ASSERT_EQ(SaveWatcher::writes.size(), 1u);
  EXPECT_EQ(SaveWatcher::writes[0].pStream, m_files.files[L"/drawings/a.dwg"].get());
  EXPECT_TRUE(SaveWatcher::writes[0].incremental);
  EXPECT_FALSE(SaveWatcher::writes[0].thumbnail);
}

TEST_F(IncrementalSave, GapsAmountComesFromTheKeptFileHeader)
{
  EXPECT_EQ(getGapsAmount(m_pDb.get()), 0u);
  m_pImpl->m_pIncrementalInfo->fileHeader.gapsAmount = 12;
  EXPECT_EQ(getGapsAmount(m_pDb.get()), 12u);
  m_pImpl->m_pIncrementalInfo = KaSharedPtr<KaDwgR18IncrementalInfo>();
  EXPECT_EQ(getGapsAmount(m_pDb.get()), 0u);
  // No database gives 0, just like a database with nothing kept of its file.
  EXPECT_EQ(getGapsAmount(nullptr), 0u);
}

TEST_F(IncrementalSave, TheStreamTimeIsComparedWithTDUPDATE)
{
  KaSmartPtr<KaStreamBuf> pStream = streamOf(kDwgFile);
  EXPECT_EQ(getLastModTimeFromStream(pStream.get()), stampOf(2460000));
  EXPECT_TRUE(streamTimeIsEqualToDbTime(pStream.get(), m_pImpl));
  m_pImpl->setTDUUPDATE(KaDbDate(stampOf(2460002)));
  EXPECT_FALSE(streamTimeIsEqualToDbTime(pStream.get(), m_pImpl));
  SaveWatcher::stampUnreadable = true;
  EXPECT_THROW(getLastModTimeFromStream(pStream.get()), KaError);
  // The stamp could not be read, yet the position is back at 0 from the 3 where lastModTime left
  // it.
  EXPECT_EQ(pStream->tell(), 0u);
}
