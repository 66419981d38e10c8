/*
 * Replaces the library's system services with a fake file system and checks which paths findFile
 * tries for each kind of file, in which order, and where it stops. SetUp hands the fake to the
 * library before a database is made, and TearDown releases the database before the library is
 * uninitialised. The tests run tables of cases: clear the log, search once, then compare the paths
 * asked for, or their number, with the expected ones.
 */
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaRxInit.h"
#include "KaStaticRxObject.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <set>
#include <string>
#include <vector>

namespace
{
// Answers file tests from a set of existing paths and logs every path asked for, in order.
class FileSystem : public KaRxSystemServices
{
public:
  bool accessFile(const KaString& path, int accessMode) override
  {
    // Logged before the answer is known, so a path that is found counts among those asked for.
    asked.push_back(path.toUtf8());
    modes.insert(accessMode);
    return existing.count(path.toUtf8()) != 0;
  }
  std::vector<std::string> asked;
  std::set<std::string> existing;
  std::set<int> modes;
};

class SearchHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  // Variables other than ACAD read as empty, so the machine's own environment cannot add folders
  // to the search.
  KaString getEnv(const KaString& name) override { return name == KaString(L"ACAD") ? acad : KaString(); }
  KaString acad;
};

// Where the core library lies: the last place searched.
std::string coreFolder()
{
  Dl_info info{};
  EXPECT_NE(::dladdr(reinterpret_cast<void*>(&kaInitializeViVeza), &info), 0);
  std::string path = info.dli_fname ? info.dli_fname : "";
  // The last slash is kept, so a file name can be appended directly. Without a slash rfind gives
  // npos, npos + 1 wraps to 0 and the folder is empty.
  return path.substr(0, path.rfind('/') + 1);
}

class FileSearch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kaInitializeViVeza(&m_files);
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pDb->setFilename(L"C:\\dw\\plan.dwg");
  }
  void TearDown() override
  {
    m_pDb.release();
    kaUninitializeViVeza();
  }
  FileSystem m_files;
  KaStaticRxObject<SearchHost> m_host;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(FileSearch, EachHintSearchesItsPlacesInOrder)
{
  m_pDb->setFilename(L"/dw/plan.dwg");
  // One folder without a closing slash and one with it: both must yield exactly one slash before
  // the file name.
  m_host.acad = L"/a:/b/";
  const std::string lib = coreFolder();
  const struct
  {
    const wchar_t* name;
    int hint;
    bool withDb;
    std::vector<std::string> asked;
  } cases[] = {
      {L"C:\\fonts\\romans", 2, true,
       {"/fonts/romans.shx", "romans.shx", "/a/romans.shx", "/b/romans.shx", "/dw/romans.shx", lib + "romans.shx"}},
      // A TrueType file is not looked for beside the drawing.
      {L"arial.ttf", 1, true, {"arial.ttf", "arial.ttf", "/a/arial.ttf", "/b/arial.ttf", lib + "arial.ttf"}},
      {L"romans", 1, true, {"romans", "romans", "/a/romans.shx", "/b/romans.shx", "/dw/romans.shx", lib + "romans.shx"}},
      {L"hatch.PAT", 6, false, {"hatch.PAT", "hatch.PAT", "/a/hatch.PAT", "/b/hatch.PAT", lib + "hatch.PAT"}},
      {L"gulim", 3, true, {"gulim.ttf", "gulim.ttf", "/a/gulim.ttf", "/b/gulim.ttf", lib + "gulim.ttf"}},
      // External references: beside the drawing only.
      {L"sub/plan", 5, true, {"sub/plan", "plan", "/dw/sub/plan", "/dw/sub/plan.dwg", "/dw/plan", "/dw/plan.dwg"}},
      {L"../x/./img.png", 4, true, {"../x/./img.png", "img.png", "/x/img.png", "/dw/img.png"}},
      {L"img.png", 0, false, {"img.png", "img.png", lib + "img.png"}},
      {L"D:\\p\\table.ctb", 7, true, {"/p/table.ctb", "table.ctb", lib + "table.ctb"}},
  };
  for (const auto& c : cases)
  {
    m_files.asked.clear();
    // Nothing exists here, so each search fails and runs through all its places.
    EXPECT_TRUE(m_host.findFile(c.name, c.withDb ? m_pDb.get() : nullptr, c.hint).isEmpty());
    EXPECT_EQ(m_files.asked, c.asked) << KaString(c.name).toUtf8() << " hint " << c.hint;
  }
  // The set gathers the modes of all cases, so a single element means that every file test used
  // the same mode.
  EXPECT_EQ(m_files.modes, std::set<int>{static_cast<int>(0x80000000u)});
}

TEST_F(FileSearch, TheFirstExistingPlaceIsAnswered)
{
  m_host.acad = L"/a::/b";
  const struct
  {
    const wchar_t* name;
    int hint;
    const char* existing;
    std::size_t asked;
  } cases[] = {
      {L"C:\\fonts\\romans.shx", 2, "/fonts/romans.shx", 1},
      {L"C:\\fonts\\romans.shx", 2, "romans.shx", 2},
      {L"romans.shx", 2, "/b/romans.shx", 4}, // the empty entry names no folder
      {L"romans.shx", 2, "C:/dw/romans.shx", 5},
      {L"sub\\plan", 5, "C:/dw/plan.dwg", 6},
  };
  for (const auto& c : cases)
  {
    m_files.asked.clear();
    // Exactly one path exists per case, so the count below tells at which step the search stopped.
    // For /b/romans.shx these are the bare name twice, /a and /b: 4.
    m_files.existing = {c.existing};
    EXPECT_EQ(m_host.findFile(c.name, m_pDb.get(), c.hint), KaString(c.existing)) << c.existing;
    EXPECT_EQ(m_files.asked.size(), c.asked) << c.existing;
  }
}

TEST_F(FileSearch, FontServicesOfTheBase)
{
  m_host.setFONTALT(L"txt.shx");
  EXPECT_TRUE(m_host.getFontMapFileName().isEmpty());
  std::vector<KaString> folders;
  EXPECT_EQ(m_host.getSystemFontFolders(folders), 0);
  EXPECT_TRUE(folders.empty());
  EXPECT_EQ(m_host.getSubstituteFont(L"GDT.SHX", 1), KaString());
  EXPECT_EQ(m_host.getSubstituteFont(L"GDT.SHX", 2), KaString(L"txt.shx"));
}
