/*
 * Loads external reference blocks against a host that records each path it is asked to read and
 * returns a new database without parsing a file. The fixture lays out a small folder tree, names
 * the drawing host.dwg inside it, and xref() adds a block that refers to a given path. The tests
 * then compare the result code, the recorded paths, the warning lines and the state of the block.
 * The recorded lists keep growing, so they are cleared before a step that is measured after an
 * earlier one.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDbXRefMan.h"
#include "KaStaticRxObject.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

// Loading the drawings of external references: which files are tried, which are never opened, and that
// a file that cannot be had is one warning line, never an error.
namespace
{
namespace fs = std::filesystem;

// Host services whose reading of a file gives a new drawing (or the error asked for) and keeps the paths.
class XrefHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  using KaDbHostAppServices::warning;
  // An override hides the base overloads of the same name, so the using-declaration above keeps
  // the other forms of warning callable.
  void warning(const char*, const KaString& text) override { lines.push_back(text); }
  KaString getEnv(const KaString& name) override { return name == KaString(L"ACAD") ? acad : KaString(); }
  KaSmartPtr<KaDbDatabase> readFile(const KaString& path, bool, bool, int, const KaString&) override
  {
    // Recorded before the failure below is thrown, so a read that fails still counts as an
    // attempt.
    read.push_back(path);
    if (failRead)
      throw KaError(eInvalidInput, KaString(L"damaged"));
    KaSmartPtr<KaDbDatabase> pDb = createDatabase(false);
    // A base point away from the origin lets the tests see that a linked block takes its origin
    // from the drawing that was read.
    pDb->setINSBASE(KaGePoint3d(1, 2, 3));
    return pDb;
  }
  std::vector<KaString> lines;
  std::vector<KaString> read;
  KaString acad;
  bool failRead = false;
};

class XrefLoad : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's folders;
    // anything left under that name is removed first.
    m_dir = fs::temp_directory_path() / ("ka-xref-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "sub");
    fs::create_directories(m_dir / "lib");
    touch("sub/near.dwg");
    touch("beside.dwg");
    touch("lib/far.dxf");
    touch("host.dwg");
    // This folder and the pipe after it both carry the extension of a drawing, so their names
    // alone cannot rule them out. Opening a pipe that has no writer would block the test.
    fs::create_directories(m_dir / "folder.dwg");
    ::mkfifo((m_dir / "pipe.dwg").c_str(), 0600);
    m_pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(m_pDb.get());
    // The drawing's own path matters twice: relative names are looked up beside it, and a
    // reference that leads back to it is refused.
    m_pDb->setFilename(KaString((m_dir / "host.dwg").c_str()));
  }
  void TearDown() override
  {
    // Released by hand because members are destroyed only after TearDown has run, and the base
    // fixture would be gone by then.
    m_pDb.release();
    fs::remove_all(m_dir);
    KaCoreTest::TearDown();
  }
  // One byte of content is enough, as the host's readFile never looks into the file.
  void touch(const char* name) { std::ofstream(m_dir / name) << "x"; }
  KaString at(const char* name) const { return KaString((m_dir / name).c_str()); }
  KaDbBlockTableRecordPtr xref(const KaString& path)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(L"X") + KaString().format(L"%d", ++m_count));
    // Without this flag load answers eNotApplicable, as it does for the plain record further down.
    KaDbBlockTableRecordImpl::getImpl(p.get())->setFlag(KaDbBlockTableRecordImpl::kXref, true);
    p->setPathName(path);
    pTable->add(p.get());
    return p;
  }

  KaStaticRxObject<XrefHost> m_host;
  KaDbDatabasePtr m_pDb;
  fs::path m_dir;
  int m_count = 0;
};

TEST_F(XrefLoad, OnlyThePathTheDrawingNamesBesideItOrInTheSearchFoldersIsOpened)
{
  // Three entries parted by colons: a relative folder, an empty entry and the lib folder. The file
  // far.dxf is found through the third, so the first two must not end the search.
  m_host.acad = KaString(L"relative/ignored::") + at("lib");
  struct Case
  {
    const char* what;
    KaString path;
    KaResult result;
    KaString opened; // empty: nothing opened
  };
  // Where the path itself leads nowhere, its last part is tried: C:\work\beside.dwg is found as
  // beside.dwg next to the host, elsewhere/far.dxf as far.dxf in lib. The host's own file does
  // exist, so that case gives eInvalidInput rather than eFileNotFound.
  const Case cases[] = {
      {"relative to the host", KaString(L"sub\\near.dwg"), eOk, at("sub/near.dwg")},
      {"absolute", at("sub/near.dwg"), eOk, at("sub/near.dwg")},
      {"a drive's path, found by its name beside the host", KaString(L"C:\\work\\beside.dwg"), eOk, at("beside.dwg")},
      {"no extension: a DWG file", KaString(L"beside"), eOk, at("beside.dwg")},
      {"in a search folder", KaString(L"elsewhere/far.dxf"), eOk, at("lib/far.dxf")},
      {"missing", KaString(L"gone.dwg"), eFileNotFound, KaString()},
      {"not a drawing's name", KaString(L"/etc/passwd"), eFileNotFound, KaString()},
      {"a folder", KaString(L"folder.dwg"), eFileNotFound, KaString()},
      {"a pipe", KaString(L"pipe.dwg"), eFileNotFound, KaString()},
      {"the host itself", KaString(L"host.dwg"), eInvalidInput, KaString()},
      {"empty", KaString(), eFileNotFound, KaString()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    m_host.read.clear();
    m_host.lines.clear();
    KaDbBlockTableRecordPtr p = xref(c.path);
    EXPECT_EQ(KaDbXRefMan::load(p.get()), c.result);
    // An empty expected path stands for every failing case: no read, no database, and exactly one
    // warning that names the block record.
    if (c.opened.isEmpty())
    {
      EXPECT_TRUE(m_host.read.empty());
      EXPECT_EQ(p->xrefDatabase(), nullptr);
      ASSERT_EQ(m_host.lines.size(), 1u);
      EXPECT_GE(m_host.lines[0].find(L"BLOCK_RECORD handle "), 0);
      EXPECT_GE(m_host.lines[0].find(L"left unresolved"), 0);
      // Not inserted anywhere: unreferenced rather than unresolved.
      EXPECT_EQ(p->xrefStatus(), c.result == eFileNotFound ? KaDbBlockTableRecord::kXrfFileNotFound
                                                            : KaDbBlockTableRecord::kXrfUnreferenced);
      // Tried once: a block marked so is not loaded again on sight.
      KaDbXRefMan::verifyBlock(p.get());
      EXPECT_TRUE(m_host.read.empty());
    }
    else
    {
      ASSERT_EQ(m_host.read.size(), 1u);
      EXPECT_EQ(m_host.read[0], c.opened);
      EXPECT_TRUE(m_host.lines.empty());
      ASSERT_NE(p->xrefDatabase(), nullptr);
      EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfResolved);
      EXPECT_EQ(p->origin(), KaGePoint3d(1, 2, 3));
      // Linked once: loading again reads nothing.
      EXPECT_EQ(KaDbXRefMan::load(p.get()), eOk);
      EXPECT_EQ(m_host.read.size(), 1u);
      KaDbXRefMan::unload(p.get());
      EXPECT_EQ(p->xrefDatabase(), nullptr);
    }
  }
}

TEST_F(XrefLoad, AFileThatCannotBeReadIsAWarningAndOtherBlocksAreLeftAlone)
{
  m_host.failRead = true;
  KaDbBlockTableRecordPtr p = xref(KaString(L"beside.dwg"));
  EXPECT_EQ(KaDbXRefMan::load(p.get()), eInvalidInput);
  ASSERT_EQ(m_host.lines.size(), 1u);
  // The text of the thrown error is carried into the warning, in parentheses just before the
  // closing words.
  EXPECT_GE(m_host.lines[0].find(L"damaged), left unresolved"), 0);
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfUnreferenced);

  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::createObject();
  EXPECT_EQ(KaDbXRefMan::load(pPlain.get()), eNotApplicable);
  KaDbBlockTableRecordPtr pUnloaded = xref(KaString(L"beside.dwg"));
  pUnloaded->setIsUnloaded(true);
  m_host.read.clear();
  EXPECT_EQ(KaDbXRefMan::load(pUnloaded.get()), eNotApplicable);
  EXPECT_TRUE(m_host.read.empty());
  // Both records are let go before loadAll goes through the drawing, so the test no longer holds
  // them open.
  p.release();
  pUnloaded.release();
  m_host.failRead = false;
  // The whole drawing: the unloaded one stays, the two others link.
  xref(KaString(L"sub/near.dwg")).release();
  // Counts the blocks that link: the first one, whose earlier read failed and is now tried again,
  // and the one for sub/near.dwg. The unloaded block is passed over.
  EXPECT_EQ(KaDbXRefMan::loadAll(m_pDb.get()), 2);
}
} // namespace

namespace
{
TEST_F(XrefLoad, AnUnloadedBlockIsNotReadAgainWhenDrawn)
{
  KaDbBlockTableRecordPtr p = xref(KaString(L"beside.dwg"));
  EXPECT_EQ(KaDbXRefMan::load(p.get()), eOk);
  KaDbXRefMan::unload(p.get());
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfUnloaded);
  m_host.read.clear();
  // A block unloaded on purpose is no failure here: verifyBlock answers eOk and leaves it without
  // a database, whereas load gives eNotApplicable for an unloaded block.
  EXPECT_EQ(KaDbXRefMan::verifyBlock(p.get()), eOk);
  EXPECT_TRUE(m_host.read.empty());
  EXPECT_EQ(p->xrefDatabase(), nullptr);
  // Reloading asks for it by name again.
  p->setIsUnloaded(false);
  EXPECT_EQ(KaDbXRefMan::verifyBlock(p.get()), eOk);
  EXPECT_EQ(m_host.read.size(), 1u);
  KaDbBlockTableRecordPtr pLoose = KaDbBlockTableRecord::createObject();
  // For a record that is no external reference, unload throws, while load only returns a code.
  EXPECT_THROW(KaDbXRefMan::unload(pLoose.get()), KaError);
}
} // namespace
