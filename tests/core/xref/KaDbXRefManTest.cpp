/*
 * Drives the loading, unloading, detaching and binding of external references against a host that
 * never parses a file: it records the path and hands back a new drawing or throws a chosen error.
 * The base fixture lays out a temporary folder of one-byte files and a host drawing in it, and
 * xref() adds reference blocks to that drawing. The tests then compare the result code, the
 * block's status, the paths read and the warning lines. Later fixtures build on it with inserts
 * and dependent layers, or with a text class and module of their own for the placeholder shown
 * when a drawing is missing.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbEntitiesModule.h"
#include "KaDbEntity.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectIterator.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaDbUndoRecording.h"
#include "KaDbStub.h"
#include "KaDbXrefObjectId.h"
#include "KaXrefNoticeRecorder.h"
#include "KaRxEventImpl.h"
#include "KaInProcessModule.h"
#include "KaRxDynamicLinker.h"
#include "KaDbSymbolTable.h"
#include "KaDbXRefMan.h"
#include "KaDbXrefIdMapping.h"
#include "KaStaticRxObject.h"
#include "KaXrefTestDrawings.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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
  // The using line above keeps the base's other overloads visible, which this override would
  // otherwise hide. Only the text is kept, in the order it arrives.
  void warning(const char*, const KaString& text) override { lines.push_back(text); }
  // Each name but ACAD gives an empty string, so the environment of the machine running the tests
  // cannot add search folders.
  KaString getEnv(const KaString& name) override { return name == KaString(L"ACAD") ? acad : KaString(); }
  KaSmartPtr<KaDbDatabase> readFile(const KaString& path, bool, bool, int, const KaString&) override
  {
    // Recorded before the possible throw, so a failed read counts as an attempt too.
    read.push_back(path);
    if (failRead != eOk)
      throw KaError(failRead, KaString(L"damaged"));
    KaSmartPtr<KaDbDatabase> pDb = createDatabase(false);
    // The load is expected to carry this insertion base over to the block's origin, so it must
    // differ from the default point.
    pDb->setINSBASE(KaGePoint3d(1, 2, 3));
    // Runs before the load gets the drawing, so a test can fill it first or look at the host's
    // state in mid-load.
    if (onRead)
      onRead(pDb.get());
    return pDb;
  }
  std::vector<KaString> lines;
  std::vector<KaString> read;
  std::function<void(KaDbDatabase*)> onRead;
  KaString acad;
  KaResult failRead = eOk;
};

class XrefLoad : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's folder; what
    // an earlier run left under the same name is removed first.
    m_dir = fs::temp_directory_path() / ("ka-xref-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "sub");
    fs::create_directories(m_dir / "lib");
    touch("sub/near.dwg");
    touch("beside.dwg");
    touch("lib/far.dxf");
    touch("host.dwg");
    // The folder and the pipe below both exist under a drawing's name, yet neither is a regular
    // file. Opening a pipe that has no writer would block the test, so the load has to turn it
    // down before reading.
    fs::create_directories(m_dir / "folder.dwg");
    ::mkfifo((m_dir / "pipe.dwg").c_str(), 0600);
    m_pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(m_pDb.get());
    // Gives the relative paths their starting folder and lets the load recognise a reference to
    // the host itself.
    m_pDb->setFilename(KaString((m_dir / "host.dwg").c_str()));
  }
  void TearDown() override
  {
    m_pDb.release();
    fs::remove_all(m_dir);
    KaCoreTest::TearDown();
  }
  // The content is a single byte, since readFile above never looks into the file.
  void touch(const char* name) { std::ofstream(m_dir / name) << "x"; }
  KaString at(const char* name) const { return KaString((m_dir / name).c_str()); }
  // Builds a reference block by hand, without loading it. The names run X1, X2 and so on within a
  // test, so two blocks never meet in the table. The table is closed on return, but the block is
  // still open in the caller's pointer.
  KaDbBlockTableRecordPtr xref(const KaString& path)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(L"X") + KaString().format(L"%d", ++m_count));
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
  // A list parted by colons: a relative entry, an empty one and the lib folder. Only the last
  // holds far.dxf, so the two before it must not end the search.
  m_host.acad = KaString(L"relative/ignored::") + at("lib");
  struct Case
  {
    const char* what;
    KaString path;
    KaResult result;
    KaString opened; // empty: nothing opened
  };
  // Backslashes count as separators, and a path that leads nowhere is tried again by its last
  // part: C:\work\beside.dwg gives beside.dwg next to the host, and elsewhere/far.dxf gives
  // far.dxf in lib. A path with no extension gets .dwg. The file /etc/passwd is refused for its
  // name, whether or not it exists.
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
    // The host is shared by the cases, so what the previous one recorded has to go before anything
    // is counted.
    m_host.read.clear();
    m_host.lines.clear();
    KaDbBlockTableRecordPtr p = xref(c.path);
    EXPECT_EQ(KaDbXRefMan::load(p.get()), c.result);
    if (c.opened.isEmpty())
    {
      // The host was never asked to read, so the refusal came from the search for the file alone.
      EXPECT_TRUE(m_host.read.empty());
      EXPECT_EQ(p->xrefDatabase(), nullptr);
      ASSERT_EQ(m_host.lines.size(), 1u);
      // find gives an index, which is negative when the text is missing.
      EXPECT_GE(m_host.lines[0].find(L"BLOCK_RECORD handle "), 0);
      EXPECT_GE(m_host.lines[0].find(L"left unresolved"), 0);
      // Not inserted anywhere: unreferenced rather than unresolved.
      EXPECT_EQ(p->xrefStatus(), c.result == eFileNotFound ? KaDbBlockTableRecord::kXrfFileNotFound
                                                            : KaDbBlockTableRecord::kXrfUnreferenced);
      // Tried once: a block marked so is not loaded again on sight.
      KaDbBlockTableRecordImpl::verifyBlock(p.get());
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
      // The mark belongs to the loaded drawing; loading must not put it on the host as well.
      EXPECT_TRUE(KaDbXrefIdMapping::isXref(p->xrefDatabase()));
      EXPECT_FALSE(KaDbXrefIdMapping::isXref(m_pDb.get()));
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
  // The read's own error is the answer; a file gone by the time it is read is not found.
  m_host.failRead = eFileNotFound;
  KaDbBlockTableRecordPtr pGoneNow = xref(KaString(L"beside.dwg"));
  // The file is on disk and passes the search; it is the read that reports it as gone.
  EXPECT_EQ(KaDbXRefMan::load(pGoneNow.get()), eFileNotFound);
  EXPECT_EQ(pGoneNow->xrefStatus(), KaDbBlockTableRecord::kXrfFileNotFound);
  pGoneNow.release();
  m_host.lines.clear();
  m_host.failRead = eInvalidInput;
  KaDbBlockTableRecordPtr p = xref(KaString(L"beside.dwg"));
  EXPECT_EQ(KaDbXRefMan::load(p.get()), eInvalidInput);
  ASSERT_EQ(m_host.lines.size(), 1u);
  EXPECT_GE(m_host.lines[0].find(L"damaged), left unresolved"), 0);
  // Only eFileNotFound marks the block as not found. After another read error it stays merely
  // unreferenced, because nothing inserts it.
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfUnreferenced);

  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::createObject();
  // The block was never added to a database, and that is the answer, although it is no reference
  // block either.
  EXPECT_EQ(KaDbXRefMan::load(pPlain.get()), eNoDatabase);
  KaDbBlockTableRecordPtr pUnloaded = xref(KaString(L"beside.dwg"));
  pUnloaded->setIsUnloaded(true);
  // Emptied here so that the next check sees only what verifyBlock does.
  m_host.read.clear();
  m_host.failRead = eOk;
  // Drawing an unloaded block does not load it; loading it does.
  EXPECT_EQ(KaDbBlockTableRecordImpl::verifyBlock(pUnloaded.get()), eOk);
  EXPECT_TRUE(m_host.read.empty());
  EXPECT_EQ(KaDbXRefMan::load(pUnloaded.get()), eOk);
  EXPECT_EQ(m_host.read.size(), 1u);
  EXPECT_EQ(pUnloaded->xrefStatus(), KaDbBlockTableRecord::kXrfResolved);
  // The whole drawing: only the blocks it inserts; the one never tried links, the one that failed is
  // tried again, the last failure is the answer.
  const KaDbObjectId failed = p->objectId();
  // The blocks are let go and only their ids kept, so no pointer of the test holds them open while
  // loadAll walks the table.
  p.release();
  pUnloaded.release();
  KaDbBlockTableRecordPtr pNear = xref(KaString(L"sub/near.dwg"));
  KaDbBlockTableRecordPtr pGone = xref(KaString(L"gone.dwg"));
  // An id in the reference list is what makes a block count as inserted. The layer table's id
  // serves, so no real insert has to be built.
  for (KaDbBlockTableRecord* pBlock : {pNear.get(), pGone.get()})
    KaDbBlockTableRecordImpl::getImpl(pBlock)->addReferenceId(m_pDb->getLayerTableId());
  const KaDbObjectId nearId = pNear->objectId();
  pNear.release();
  pGone.release();
  // One block links and the other has no file, so the success of the first must not hide the
  // failure of the second.
  EXPECT_EQ(KaDbXRefMan::loadAll(m_pDb.get()), eFileNotFound);
  KaDbBlockTableRecordPtr pLinked = KaDbBlockTableRecord::cast(nearId.safeOpenObject().get());
  EXPECT_EQ(pLinked->xrefStatus(), KaDbBlockTableRecord::kXrfResolved);
  KaDbBlockTableRecordPtr pFailed = KaDbBlockTableRecord::cast(failed.safeOpenObject().get());
  // Its file exists and failRead is eOk again, so it would have linked had it been tried. It was
  // passed over because nothing inserts it.
  EXPECT_EQ(pFailed->xrefDatabase(), nullptr);
}
} // namespace

namespace
{
TEST_F(XrefLoad, LoadingAllOnlyNeverTriedStillWalksTheReferencesNestedInLoadedBlocks)
{
  using Impl = KaDbBlockTableRecordImpl;
  KaDbBlockTableRecordPtr pOuter = xref(KaString(L"sub/near.dwg"));
  Impl::getImpl(pOuter.get())->addReferenceId(m_pDb->getLayerTableId());
  // Loaded beforehand, so the later loadAll has no reason to read it again and can only pass
  // through it to the nested block.
  ASSERT_EQ(KaDbXRefMan::load(pOuter.get()), eOk);
  // Nested in the loaded block only, inserted nowhere in the host: the table walk alone never finds it.
  KaDbBlockTableRecordPtr pNested = xref(KaString(L"beside.dwg"));
  Impl::addNestedXrefId(pOuter.get(), pNested->objectId());
  // A block nested in itself is walked once.
  Impl::addNestedXrefId(pOuter.get(), pOuter->objectId());
  const KaDbObjectId outerId = pOuter->objectId(), nestedId = pNested->objectId();
  pOuter.release();
  pNested.release();
  // Drops the read of the outer block, so the one read counted below is the nested block's.
  m_host.read.clear();
  EXPECT_EQ(KaDbXRefMan::loadAll(m_pDb.get(), true), eOk);
  ASSERT_EQ(m_host.read.size(), 1u);
  EXPECT_EQ(m_host.read[0], at("beside.dwg"));
  EXPECT_EQ(KaDbBlockTableRecord::cast(nestedId.safeOpenObject().get())->xrefStatus(),
            KaDbBlockTableRecord::kXrfResolved);
  // Being nested in itself must leave no kXrefReentered flag behind on the block once the walk is
  // over.
  EXPECT_EQ(Impl::getImpl(KaDbBlockTableRecord::cast(outerId.safeOpenObject().get()).get())->getFlags(
                Impl::kXrefReentered),
            0);
}

TEST_F(XrefLoad, ABlockWithoutAPathIsLookedForUnderItsName)
{
  KaDbBlockTableRecordPtr p = xref(KaString());
  // Replaces the X1 given by xref(). The name has no extension, so the search is for beside.dwg.
  p->setName(KaString(L"beside"));
  EXPECT_EQ(KaDbXRefMan::load(p.get()), eOk);
  ASSERT_EQ(m_host.read.size(), 1u);
  EXPECT_EQ(m_host.read[0], at("beside.dwg"));
}

TEST_F(XrefLoad, AnUnloadedBlockIsNotReadAgainWhenDrawn)
{
  KaDbBlockTableRecordPtr p = xref(KaString(L"beside.dwg"));
  EXPECT_EQ(KaDbXRefMan::load(p.get()), eOk);
  KaDbXRefMan::unload(p.get());
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfUnloaded);
  m_host.read.clear();
  // The answer is eOk although nothing is linked: an unloaded block is a wanted state, not a
  // failure.
  EXPECT_EQ(KaDbBlockTableRecordImpl::verifyBlock(p.get()), eOk);
  EXPECT_TRUE(m_host.read.empty());
  EXPECT_EQ(p->xrefDatabase(), nullptr);
  // Reloading asks for it by name again.
  p->setIsUnloaded(false);
  EXPECT_EQ(KaDbBlockTableRecordImpl::verifyBlock(p.get()), eOk);
  EXPECT_EQ(m_host.read.size(), 1u);
  KaDbBlockTableRecordPtr pLoose = KaDbBlockTableRecord::createObject();
  // unload reports a block outside a database by throwing, where load returns a code.
  EXPECT_THROW(KaDbXRefMan::unload(pLoose.get()), KaError);
}
} // namespace

#include "KaDbBlockReference.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbUndoRecording.h"

namespace
{
using Impl = KaDbBlockTableRecordImpl;

// The helpers hand out ids rather than open records, so nothing stays open between the steps of a
// test and each operation can open what it needs.
class XrefOperations : public XrefLoad
{
protected:
  // Puts an insert of the block into a block named HOLDER, which is made on first use and shared
  // by later inserts. The reference joins the database before it is pointed at the block, so it
  // already has an id when the link is made.
  KaDbObjectId insert(const KaDbObjectId& blockId)
  {
    if (m_holder.isNull())
    {
      KaDbBlockTablePtr pTable =
          KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
      KaDbBlockTableRecordPtr pHolder = KaDbBlockTableRecord::createObject();
      pHolder->setName(KaString(L"HOLDER"));
      m_holder = pTable->add(pHolder.get());
    }
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(m_holder.safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbBlockReference> pReference = KaDbBlockReference::createObject();
    const KaDbObjectId id = pModel->appendKaDbEntity(pReference.get());
    pReference->setBlockTableRecord(blockId);
    return id;
  }
  KaDbObjectId named(const wchar_t* path)
  {
    KaDbBlockTableRecordPtr p = xref(KaString(path));
    return p->objectId();
  }
  // Opens for write. In a call such as detach(open(x).get()) the temporary pointer keeps the
  // record open until the whole expression ends.
  static KaDbBlockTableRecordPtr open(const KaDbObjectId& id)
  {
    return KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
  }
  // The bar in the name is not relied on to tie the layer to its block; setXrefBlockIdOf records
  // the block's id on it explicitly.
  KaDbObjectId dependentLayer(const KaDbObjectId& blockId, const wchar_t* name)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbLayerTableRecord> pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    const KaDbObjectId id = pTable->add(pLayer.get());
    KaDbSymbolTableRecordImpl::setXrefBlockIdOf(pLayer.get(), blockId);
    return id;
  }
  KaDbObjectId m_holder;
};

TEST_F(XrefOperations, DetachTakesTheBlockItsInsertsItsRecordsAndTheNestedOnesOnlyItUsed)
{
  // X nests N (used only through X) and M (also inserted in the host); Y is nested in X and inserted only
  // by another drawing, so it cannot be detached on its own.
  const KaDbObjectId x = named(L"beside.dwg"), n = named(L"n.dwg"), m = named(L"m.dwg"), y = named(L"y.dwg");
  // The declarations run from left to right, so x is the block named X1, the name that the
  // dependent layer below starts with.
  const KaDbObjectId xInsert = insert(x);
  insert(m);
  const KaDbObjectId layer = dependentLayer(x, L"X1|WALLS");
  // Lends an id from another database, which makes that drawing the only one to insert Y.
  KaDbDatabasePtr pOther = m_host.createDatabase(false);
  kadbCreateStandardTables(pOther.get());
  {
    KaDbBlockTableRecordPtr pX = open(x);
    Impl::getImpl(pX.get())->m_nestedXrefs = {n, m, y};
    KaDbBlockTableRecordPtr pY = open(y);
    Impl::getImpl(pY.get())->setFlag(Impl::kResolved, true);
    Impl::getImpl(pY.get())->addReferenceId(pOther->getLayerTableId());
  }
  // The refusal must leave the block as it was, hence the check that it is not erased.
  EXPECT_EQ(KaDbXRefMan::detach(open(y).get()), static_cast<KaResult>(107));
  EXPECT_FALSE(y.isErased());
  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::createObject();
  pPlain->setName(KaString(L"PLAIN"));
  EXPECT_EQ(KaDbXRefMan::detach(pPlain.get()), static_cast<KaResult>(105));

  EXPECT_EQ(KaDbXRefMan::detach(open(x).get()), eOk);
  struct Case
  {
    const char* what;
    KaDbObjectId id;
    bool erased;
  };
  // Detaching X follows its nested list. N and Y go with it, Y even though its own detach was
  // refused above, because the host does not insert them. M has an insert in the host and stays.
  const Case cases[] = {{"the block", x, true},     {"its insert", xInsert, true}, {"its layer", layer, true},
                        {"nested only in it", n, true}, {"also inserted", m, false}, {"also used elsewhere", y, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.id.isErased(), c.erased);
  }
}

TEST_F(XrefOperations, BindSetOverlaidAndTraceModeRefusals)
{
  // Both cases use this one block and depend on their order: the first needs it never loaded, the
  // second loads and unloads it.
  const KaDbObjectId x = named(L"beside.dwg");
  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::createObject();
  struct Case
  {
    const char* what;
    bool load;
    bool unload;
    KaResult result;
    const wchar_t* warning;
  };
  // The host's message catalogue words 695 (not found) and 696 (unloaded); the tests' has only the numbers.
  const Case cases[] = {
      {"never loaded", false, false, eFileNotFound, L"695"},
      {"unloaded", true, true, eFileNotFound, L"696"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbBlockTableRecordPtr p = open(x);
    if (c.load)
      EXPECT_EQ(KaDbXRefMan::load(p.get()), eOk);
    if (c.unload)
      KaDbXRefMan::unload(p.get());
    m_host.lines.clear();
    EXPECT_EQ(KaDbXRefMan::bind(p.get(), false), c.result);
    ASSERT_EQ(m_host.lines.size(), 1u);
    EXPECT_GE(m_host.lines[0].find(c.warning), 0) << kaWideToUtf8(m_host.lines[0].c_str());
    // A failed bind must leave the block a reference, not half turned into an ordinary block.
    EXPECT_TRUE(p->isFromExternalReference());
  }
  {
    KaDbBlockTableRecordPtr p = open(x);
    // Set and cleared again, so the block is back to a plain attachment for what follows.
    KaDbXRefMan::setOverlaid(p.get(), true);
    EXPECT_TRUE(p->isFromOverlayReference());
    KaDbXRefMan::setOverlaid(p.get(), false);
    EXPECT_FALSE(p->isFromOverlayReference());
    EXPECT_THROW(KaDbXRefMan::setOverlaid(pPlain.get(), true), KaError);
  }
  // From here on each operation is refused, so this has to come last. load, detach and bind return
  // 225, while unload throws.
  KaDbDatabaseFiling(m_pDb.get()).header().setTRACEMODE(2);
  KaDbBlockTableRecordPtr p = open(x);
  EXPECT_EQ(KaDbXRefMan::load(p.get()), static_cast<KaResult>(225));
  EXPECT_EQ(KaDbXRefMan::detach(p.get()), static_cast<KaResult>(225));
  EXPECT_EQ(KaDbXRefMan::bind(p.get(), true), static_cast<KaResult>(225));
  EXPECT_THROW(KaDbXRefMan::unload(p.get()), KaError);
  EXPECT_FALSE(x.isErased());
}
} // namespace

namespace
{
TEST_F(XrefLoad, AReloadOfAnUnchangedFileTakesTheDrawingKeptForUndoInsteadOfReadingIt)
{
  // Rewrites the file at the same length of 2000 bytes with only the byte at index 10 changed, so
  // its size cannot give the change away.
  auto write = [&](char first) {
    std::string bytes(2000, 'x');
    bytes[10] = first;
    std::ofstream(m_dir / "big.dwg", std::ios::binary) << bytes;
  };
  write('a');
  struct Case
  {
    const char* what;
    bool undo;
    bool change;
    // One read means that the second load took the kept drawing, two that it went back to the
    // file.
    std::size_t reads; // after load, unload, (change), load
  };
  const Case cases[] = {
      {"undo kept it, file unchanged", true, false, 1},
      {"undo kept it, one of the first 1024 bytes changed", true, true, 2},
      {"no undo: nothing kept", false, false, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    m_pDb->disableUndoRecording(!c.undo);
    if (c.undo)
      m_pDb->startUndoRecord();
    // Makes sure that undo really is in the state the case needs; passing false asks for the filer
    // without having one made.
    ASSERT_EQ(KaDbUndoRecording(m_pDb.get()).filer(false) != nullptr, c.undo);
    m_host.read.clear();
    // Each case gets a new block for the same file. The blocks of earlier cases stay loaded, and
    // the expected counts show that their drawings are not shared.
    KaDbBlockTableRecordPtr p = xref(KaString(L"big.dwg"));
    ASSERT_EQ(KaDbXRefMan::load(p.get()), eOk);
    // Holding the first drawing keeps its address from being used again, so the pointer comparison
    // at the end cannot match by chance.
    const KaDbDatabasePtr pFirst(p->xrefDatabase());
    KaDbXRefMan::unload(p.get());
    // Turns the a at index 10 into a b. The case after it starts from that file and still needs
    // two reads, because without undo nothing was kept.
    if (c.change)
      write('b');
    ASSERT_EQ(KaDbXRefMan::load(p.get()), eOk);
    EXPECT_EQ(m_host.read.size(), c.reads);
    EXPECT_EQ(p->xrefDatabase() == pFirst.get(), c.reads == 1);
  }
}

TEST_F(XrefLoad, UndoIsOffWhileADrawingLoadsIntoAHostWithoutIt)
{
  // A drawing made without its contents records no undo until told.
  m_pDb->disableUndoRecording(false);
  for (const bool undo : {false, true})
  {
    SCOPED_TRACE(undo);
    if (undo)
      m_pDb->startUndoRecord();
    ASSERT_EQ(KaDbUndoRecording(m_pDb.get()).filer(false) != nullptr, undo);
    // Asked to make one, the host hands out a filer only when it had one.
    bool filerDuringLoad = !undo;
    m_host.onRead = [&](KaDbDatabase*) { filerDuringLoad = KaDbUndoRecording(m_pDb.get()).filer(true) != nullptr; };
    KaDbBlockTableRecordPtr p = xref(KaString(L"beside.dwg"));
    ASSERT_EQ(KaDbXRefMan::load(p.get()), eOk);
    EXPECT_EQ(filerDuringLoad, undo);
    EXPECT_EQ(KaDbUndoRecording(m_pDb.get()).existingFiler() != nullptr, undo);
    // On again afterwards.
    m_host.onRead = nullptr;
    // Asking for a filer gives one again, so the load has not left recording switched off.
    EXPECT_NE(KaDbUndoRecording(m_pDb.get()).filer(true), nullptr);
  }
}

// A text class and entity module of the test's own under the module's names: what the load asks of them.
class KaPlaceholderText : public KaDbEntity
{
public:
  // Null until registerText runs, and static, so it outlives the test; the fixture's teardown
  // relies on both.
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    // Attaching hands the new object's first reference to the pointer. Adding another one would
    // leave the object alive for good.
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaPlaceholderText), kKaRxObjAttach);
  }
  // The three members keep what setTextContent was given, for the test to read back.
  KaString text;
  KaDbObjectId style;
  double height = 0.0;
};

// What the block showed before.
class KaShownShape : public KaDbEntity
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new KaShownShape), kKaRxObjAttach); }
};

// Registered under the module's own name, so the load reaches this one when it asks for the entity
// module.
class PlaceholderEntities : public KaInProcessModule<KaDbEntitiesModule>
{
public:
  KaString moduleName() const override { return kModuleName; }
  void auditDatabase(KaDbDatabase*, KaDbAuditInfo*) override {}
  KaDbAuditInfo* newAuditInfo() override { return nullptr; }
  KaResult setTextContent(KaDbEntity* pEntity, const KaString& text, const KaDbObjectId& styleId, double height) override
  {
    // The cast holds because registerText puts this very class under the name AcDbText.
    auto* pText = static_cast<KaPlaceholderText*>(pEntity);
    pText->assertWriteEnabled();
    pText->text = text;
    pText->style = styleId;
    pText->height = height;
    return eOk;
  }
};

// Sets up the module and the shape class but not the text class. A test that wants a placeholder
// calls registerText itself, and one that does not sees the load do without it.
class XrefPlaceholder : public XrefLoad
{
protected:
  void SetUp() override
  {
    XrefLoad::SetUp();
    KaShownShape::g_pDesc = newKaRxClass(L"KaShownShape", KaDbEntity::desc(), &KaShownShape::pseudoConstructor, 0, 0,
                                         0, L"KASHOWNSHAPE", L"Tests");
    // The factory has to be registered before the load by name on the next statement, which finds
    // the module through it.
    karxRegisterLinkedModule(KaDbEntitiesModule::kModuleName,
                             [](void*, const KaString&) -> KaRxModule* { return new PlaceholderEntities; });
    ASSERT_NE(karxSafeLoadApp(KaDbEntitiesModule::kModuleName), nullptr);
  }
  void TearDown() override
  {
    // The database goes first, because it holds entities whose class descriptors are deleted
    // below. The module is likewise unloaded before its registration is taken away.
    m_pDb.release();
    karxUnloadApp(KaDbEntitiesModule::kModuleName);
    karxUnregisterLinkedModule(KaDbEntitiesModule::kModuleName);
    if (KaPlaceholderText::g_pDesc)
      deleteKaRxClass(KaPlaceholderText::g_pDesc);
    // Without this the next test that skips registerText would find the old pointer and delete the
    // descriptor a second time.
    KaPlaceholderText::g_pDesc = nullptr;
    deleteKaRxClass(KaShownShape::g_pDesc);
    XrefLoad::TearDown();
  }
  static void registerText()
  {
    KaPlaceholderText::g_pDesc = newKaRxClass(L"AcDbText", KaDbEntity::desc(), &KaPlaceholderText::pseudoConstructor,
                                              0, 0, 0, L"TEXT", L"Tests");
  }
  // A missing drawing's block, showing one shape (its id in shown).
  KaDbBlockTableRecordPtr missing(const KaString& path, KaDbObjectId& shown)
  {
    KaDbBlockTableRecordPtr p = xref(path);
    KaDbEntityPtr pShape(KaShownShape::g_pDesc->create());
    // The id is passed out so that a test can tell whether the shape was erased or kept.
    shown = p->appendKaDbEntity(pShape.get());
    return p;
  }
  static std::vector<KaDbObjectId> content(const KaDbBlockTableRecord* p)
  {
    std::vector<KaDbObjectId> ids;
    for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
};

TEST_F(XrefPlaceholder, AMissingDrawingShowsItsPathInTheHostsCurrentTextStyle)
{
  registerText();
  const KaDbObjectId styleId = xreftest::addRecord(
      m_pDb->getTextStyleTableId(), KaSmartPtr<KaDbSymbolTableRecord>(KaDbTextStyleTableRecord::createObject().get()), L"Notes");
  // Made current so that the style found on the placeholder can be traced to this setting.
  m_pDb->setTEXTSTYLE(styleId);
  struct Case
  {
    const char* what;
    KaString path;
    // Used as the text height when it is above the tolerance: 2.5 stays 2.5, while 1e-11 and 0
    // both count as no size and give 1.
    double priorSize;
    const wchar_t* text; // null: "Xref " and the block's name
    double height;
  };
  const Case cases[] = {
      {"the stored path", KaString(L"sub\\gone.dwg"), 2.5, L"Xref sub\\gone.dwg", 2.5},
      {"no prior size: height 1", KaString(L"gone.dwg"), 1e-11, L"Xref gone.dwg", 1.0},
      {"no path: the block's name", KaString(), 0.0, nullptr, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // As a file may hold it: the setter takes no size of 0.
    KaDbTextStyleTableRecordImpl::getImpl(
        KaDbTextStyleTableRecord::cast(styleId.safeOpenObject(KaDb::kForWrite).get()).get())->m_priorSize = c.priorSize;
    KaDbObjectId shown;
    KaDbBlockTableRecordPtr p = missing(c.path, shown);
    EXPECT_EQ(KaDbXRefMan::load(p.get()), eFileNotFound);
    EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfFileNotFound);
    // The old content is replaced, not added to: the shape is erased and the text is the only
    // entity left.
    EXPECT_TRUE(shown.isErased());
    const std::vector<KaDbObjectId> ids = content(p.get());
    ASSERT_EQ(ids.size(), 1u);
    KaDbObjectPtr pText = ids[0].safeOpenObject(KaDb::kForRead);
    // Checked before the static_cast below, which would not notice an entity of another class.
    ASSERT_EQ(pText->isA(), KaPlaceholderText::g_pDesc);
    const auto* pPlaceholder = static_cast<const KaPlaceholderText*>(pText.get());
    // For the case without a path the block is the third one made, so the text is Xref X3.
    EXPECT_EQ(pPlaceholder->text, c.text ? KaString(c.text) : KaString(L"Xref ") + p->getName());
    EXPECT_EQ(pPlaceholder->style, styleId);
    EXPECT_DOUBLE_EQ(pPlaceholder->height, c.height);
    EXPECT_EQ(pPlaceholder->layerId(), m_pDb->getCLAYER());
  }
}

TEST_F(XrefPlaceholder, WithoutTheTextClassTheBlockKeepsWhatItShowed)
{
  KaDbObjectId shown;
  KaDbBlockTableRecordPtr p = missing(KaString(L"gone.dwg"), shown);
  // registerText was not called, so no text can be made. The missing file is still reported as
  // usual, and the block is not emptied for a placeholder that cannot come.
  EXPECT_EQ(KaDbXRefMan::load(p.get()), eFileNotFound);
  EXPECT_EQ(content(p.get()), std::vector<KaDbObjectId>{shown});
}

// What an application hears of a load: the sub-command around it, the attach once the file is read and the
// mapping as a deep clone into the host.
class LoadListener : public KaXrefNoticeRecorder
{
public:
  // These go into the same list as the recorder's own notices, so a single sequence shows how the
  // deep clone and the attach interleave.
  void beginDeepClone(KaDbDatabase*, KaDbIdMapping&) override { seen.push_back("beginDeepClone"); }
  void beginDeepCloneXlation(KaDbIdMapping&) override { seen.push_back("beginDeepCloneXlation"); }
  void abortDeepClone(KaDbIdMapping&) override { seen.push_back("abortDeepClone"); }
  void endDeepClone(KaDbIdMapping&) override { seen.push_back("endDeepClone"); }
};

TEST_F(XrefLoad, ALoadAnnouncesItsMappingAsADeepCloneInsideTheAttach)
{
  LoadListener listener;
  kaEventSource()->addReactor(&listener);
  KaDbBlockTableRecordPtr pFound = xref(KaString(L"beside.dwg"));
  EXPECT_EQ(KaDbXRefMan::load(pFound.get()), eOk);
  KaDbBlockTableRecordPtr pMissing = xref(KaString(L"gone.dwg"));
  EXPECT_EQ(KaDbXRefMan::load(pMissing.get()), eFileNotFound);
  // The listener lives on the stack and has to be taken off the event source before it goes out of
  // scope.
  kaEventSource()->removeReactor(&listener);
  using Seen = std::vector<std::string>;
  // The first eight notices come from the file that was found, with the mapping finished before
  // otherAttach. The missing file gives only the last two: its sub-command starts and is aborted,
  // and no attach is announced.
  EXPECT_EQ(listener.seen, (Seen{"start 0", "beginAttach", "beginDeepClone", "beginDeepCloneXlation", "endDeepClone",
                                 "otherAttach", "endAttach", "end 0", "start 0", "aborted 0"}));
}

TEST_F(XrefLoad, TheDrawingsTextStylesCountNoChangeFromTheLoad)
{
  KaDbObjectId style;
  // readFile hands over a bare drawing, so its tables, named objects dictionary and two layout
  // blocks are made here, before the load maps it into the host.
  m_host.onRead = [&](KaDbDatabase* pXref) {
    kadbCreateStandardTables(pXref);
    KaDbDatabaseFiling(pXref).namedObjectsDictionaryId() = pXref->addKaDbObject(KaDbDictionary::createObject());
    xreftest::addBlock(pXref, L"*Model_Space");
    xreftest::addBlock(pXref, L"*Paper_Space");
    style = xreftest::addRecord(pXref->getTextStyleTableId(),
                                KaSmartPtr<KaDbSymbolTableRecord>(KaDbTextStyleTableRecord::createObject().get()), L"Notes");
    KaDbTextStyleTableRecord::cast(style.safeOpenObject(KaDb::kForWrite).get())->setPriorSize(3.0);
    KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(style.safeOpenObject(KaDb::kForRead).get());
    // Shows that there is a count to clear; without it the final check for 0 would prove nothing.
    // A failing assertion leaves only this lambda, not the test.
    ASSERT_GT(KaDbTextStyleTableRecordImpl::getImpl(pStyle.get())->m_changeCount, 0);
  };
  KaDbBlockTableRecordPtr p = xref(KaString(L"beside.dwg"));
  ASSERT_EQ(KaDbXRefMan::load(p.get()), eOk);
  ASSERT_FALSE(style.isNull());
  KaDbStub* pStub = static_cast<KaDbStub*>(style);
  // The drawing's own record, not the host's it stands for.
  const bool forwarded = pStub->isSet(kStubRedirected);
  // With the redirect flag set the id opens the host's record, so it is cleared for one open and
  // then put back as it was, since the drawing is still linked.
  pStub->setFlags(kStubRedirected, false);
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(style.safeOpenObject(KaDb::kForRead).get());
  pStub->setFlags(kStubRedirected, forwarded);
  // Confirms that the flag did its work and the record opened is the one inside the loaded
  // drawing.
  EXPECT_EQ(pStyle->database(), p->xrefDatabase());
  EXPECT_EQ(KaDbTextStyleTableRecordImpl::getImpl(pStyle.get())->m_changeCount, 0);
}

TEST_F(XrefLoad, AnIdInsideADrawingNeverTriedLoadsItAndOneInsideAnUnloadedDrawingIsNull)
{
  KaDbBlockTableRecordPtr p = xref(KaString(L"beside.dwg"));
  const KaDbHandle inside(0x42);
  // Pairs the block's id with a handle inside its drawing, so it can be made before that drawing
  // is loaded.
  const KaDbXrefObjectId id(p->objectId(), inside);
  // Resolving is what loads the drawing; the test itself never calls load.
  const KaDbObjectId resolved = id.resolveObjectId();
  EXPECT_EQ(m_host.read.size(), 1u);
  ASSERT_NE(p->xrefDatabase(), nullptr);
  EXPECT_EQ(resolved, p->xrefDatabase()->getKaDbObjectId(inside, false));
  KaDbXRefMan::unload(p.get());
  EXPECT_TRUE(id.resolveObjectId().isNull());
  // Still the one read from before: resolving an id must not undo a deliberate unload.
  EXPECT_EQ(m_host.read.size(), 1u);
}
} // namespace
