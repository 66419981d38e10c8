/*
 * Checks how the references inside an attached drawing are carried into its host, first by running
 * the nested-reference step on its own and then through whole loads, unloads, detaches and binds.
 * The fixture keeps the host and x.dwg as databases in memory, with block X in the host and block
 * Y in x.dwg. One group of tests calls runPhase and reads back the id mapping, the nested list of
 * X and the lines the host was sent. The other group first enters the drawings in m_host.drawings
 * and then goes through KaDbXRefMan.
 */
#include "KaCoreFixture.h"
#include "KaXrefTestDrawings.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbSymbolTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbXRefMan.h"
#include "KaDbXRefManExt.h"
#include "KaDbXrefDeadEnd.h"
#include "KaDbXrefNestedXrefs.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The references nested in a loaded drawing become external-reference blocks of the host, and references
// that lead back into the host or that nothing can load map onto the host's empty dead-end block.
namespace
{
namespace fs = std::filesystem;
using Impl = KaDbBlockTableRecordImpl;

using NestingHost = KaXrefTestHost;
using xreftest::addBlock;
using xreftest::addInsert;
using xreftest::addRecord;
using xreftest::table;

KaDbBlockTableRecordPtr block(const KaDbObjectId& id)
{
  return KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
}

// Starting state of each test: host.dwg attaches x.dwg as X, and x.dwg attaches y.dwg as Y, each
// with one insert. Host and x.dwg each have ids of their own for what they hold, so a test must
// keep track of which drawing an id comes from.
class XrefNested : public KaCoreTest
{
protected:
  KaDbDatabasePtr newDrawing(const char* file)
  {
    KaDbDatabasePtr pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(pDb.get());
    KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
    addBlock(pDb.get(), L"*Model_Space");
    addBlock(pDb.get(), L"*Paper_Space");
    // The full path matters: relative reference paths are worked out from the folders of these
    // names.
    pDb->setFilename(KaString((m_dir / file).c_str()));
    return pDb;
  }
  // An external-reference block of the drawing, inserted in its model space unless told otherwise.
  static KaDbObjectId addXref(KaDbDatabase* pDb, const wchar_t* path, const wchar_t* name, bool overlay = false,
                              bool inserted = true)
  {
    KaDbBlockTableRecordPtr pBlock =
        KaDbXRefManExt::addNewXRefDefBlock(pDb, KaString(path), KaString(name), overlay);
    const KaDbObjectId id = pBlock->objectId();
    // The record is let go before an insert of it is made; only its id is carried on.
    pBlock.release();
    // The insert is what fills the block's m_references. With inserted set to false the drawing
    // has the reference but nothing shows it.
    if (inserted)
      addInsert(pDb->getModelSpaceId(), id);
    return id;
  }
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The process id keeps test runs that go on at the same time apart, and the folder is cleared
    // first in case an earlier process left one of that name.
    m_dir = fs::temp_directory_path() / ("ka-xref-nested-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // These files hold one letter and no drawing. They are there to be found by path; the drawings
    // themselves are the databases in memory.
    for (const char* name : {"host.dwg", "x.dwg", "y.dwg"})
      std::ofstream(m_dir / name) << "x";
    m_pHost = newDrawing("host.dwg");
    m_pX = newDrawing("x.dwg");
    m_x = addXref(m_pHost.get(), L"x.dwg", L"X");
    m_xY = addXref(m_pX.get(), L"y.dwg", L"Y");
    // An insert that lives in x.dwg, not in the host. at(0) throws if the insert was not recorded,
    // so a broken setup shows here.
    m_yInsert = Impl::getImpl(block(m_xY).get())->m_references.at(0);
  }
  void TearDown() override
  {
    // The map shares ownership of the drawings, so emptying the two pointers alone would not let
    // them go before the base class tears down.
    m_host.drawings.clear();
    m_pX.release();
    m_pHost.release();
    fs::remove_all(m_dir);
    KaCoreTest::TearDown();
  }
  // Runs the nested-reference step without a load, on a mapping from x.dwg to the host set up by
  // hand. The block set in the mapping and the one passed to the call are the same host record, X.
  // The mapping stays in m_pMapping so that mapped() can question it afterwards.
  void runPhase()
  {
    m_pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    m_pMapping->setOrigDb(m_pX.get());
    m_pMapping->setDestDb(m_pHost.get());
    m_pMapping->setDeepCloneContext(KaDb::kDcSymTableMerge);
    m_pMapping->setDuplicateRecordCloning(KaDb::kDrcIgnore);
    m_pMapping->setInsertingXrefBlockId(m_x);
    KaDbXrefNestedXrefs::xrefNestedXrefBlocks(*m_pMapping, block(m_x).get());
  }
  // Gives the host id that an id of x.dwg was mapped to, or a null id when the mapping has no pair
  // for it.
  KaDbObjectId mapped(const KaDbObjectId& id)
  {
    KaDbIdPair pair(id, KaDbObjectId(), false);
    return m_pMapping->compute(pair) ? pair.value() : KaDbObjectId();
  }
  // Returns a copy, so the list can be compared after the record is closed.
  std::vector<KaDbObjectId> nestedOf(const KaDbObjectId& id)
  {
    return Impl::getImpl(block(id).get())->m_nestedXrefs;
  }
  KaDbObjectId hostBlock(const wchar_t* name) { return table(m_pHost->getBlockTableId())->getAt(KaString(name)); }

  // Declared first and so destroyed last, after the databases it created.
  KaStaticRxObject<NestingHost> m_host;
  fs::path m_dir;
  KaDbDatabasePtr m_pHost, m_pX;
  KaSmartPtr<KaDbIdMappingImpl> m_pMapping;
  KaDbObjectId m_x, m_xY, m_yInsert;
};
} // namespace

TEST_F(XrefNested, ANestedReferenceBecomesAHostBlockNestedInTheLoadingOne)
{
  runPhase();
  const KaDbObjectId y = hostBlock(L"Y");
  ASSERT_FALSE(y.isNull());
  EXPECT_EQ(mapped(m_xY), y);
  KaDbBlockTableRecordPtr pY = block(y);
  EXPECT_TRUE(pY->isFromExternalReference());
  // No drawing was loaded for Y here, yet its new block does not count as unloaded.
  EXPECT_FALSE(pY->isUnloaded());
  EXPECT_EQ(pY->pathName(), KaString(L"y.dwg"));
  EXPECT_EQ(Impl::getImpl(pY.get())->m_xrefCount, 1u);
  // The host's Y lists the insert that sits in x.dwg, so this list can hold ids of another
  // drawing.
  EXPECT_EQ(Impl::getImpl(pY.get())->m_references, std::vector<KaDbObjectId>{m_yInsert});
  pY.release();
  EXPECT_EQ(nestedOf(m_x), std::vector<KaDbObjectId>{y});
  EXPECT_TRUE(m_host.lines.empty());
}

TEST_F(XrefNested, WhatCannotOrMustNotBeFollowedMapsOntoTheDeadEnd)
{
  // Three references join the Y of the setup: an overlay, one that nothing inserts, and one whose
  // path is the host's own file.
  const KaDbObjectId overlay = addXref(m_pX.get(), L"y.dwg", L"OV", true);
  const KaDbObjectId unused = addXref(m_pX.get(), L"y.dwg", L"UNUSED", false, false);
  const KaDbObjectId back = addXref(m_pX.get(), L"host.dwg", L"BACK");
  runPhase();
  const KaDbObjectId deadEnd = KaDbXrefDeadEnd::blockOf(m_pHost.get());
  EXPECT_EQ(mapped(overlay), deadEnd);
  EXPECT_EQ(mapped(unused), deadEnd);
  EXPECT_EQ(mapped(back), deadEnd);
  for (const wchar_t* name : {L"OV", L"UNUSED", L"BACK"})
    EXPECT_TRUE(hostBlock(name).isNull()) << kaWideToUtf8(name);
  EXPECT_EQ(nestedOf(m_x), std::vector<KaDbObjectId>{hostBlock(L"Y")});
  // Three references end at the dead end but only one line is written, with the same number the
  // cycle in the next test gives.
  ASSERT_EQ(m_host.lines.size(), 1u);
  EXPECT_NE(m_host.lines[0].str().find(L"694"), std::wstring::npos);
}

TEST_F(XrefNested, AnExistingHostReferenceIsSharedAndACycleThroughItIsBroken)
{
  // The host attaches y.dwg itself; a later load of it found x.dwg nested there.
  const KaDbObjectId y = addXref(m_pHost.get(), L"y.dwg", L"Y");
  // Y already has X nested in it, so nesting Y in X as well would close the loop X, Y, X.
  KaDbXRefManExt::addNestedXRefId(block(y).get(), m_x);
  const KaUInt32 count = Impl::getImpl(block(y).get())->m_xrefCount;
  runPhase();
  // The existing host block is counted once more even though the link to it is cut and x.dwg's Y
  // goes to the dead end.
  EXPECT_EQ(Impl::getImpl(block(y).get())->m_xrefCount, count + 1);
  EXPECT_EQ(mapped(m_xY), KaDbXrefDeadEnd::blockOf(m_pHost.get()));
  EXPECT_TRUE(nestedOf(m_x).empty());
  ASSERT_EQ(m_host.lines.size(), 1u);
  EXPECT_NE(m_host.lines[0].str().find(L"694"), std::wstring::npos);
}

TEST_F(XrefNested, ABlockNestedBeforeAndNoLongerGoesWhenNothingInsertsIt)
{
  // Both blocks were nested in X earlier, but x.dwg now names only Y. They differ in one thing:
  // the host has an insert of KEPT and none of GONE. Both leave the list of X, and only GONE is
  // erased.
  const KaDbObjectId stale = addXref(m_pHost.get(), L"gone.dwg", L"GONE", false, false);
  const KaDbObjectId kept = addXref(m_pHost.get(), L"kept.dwg", L"KEPT");
  KaDbXRefManExt::addNestedXRefId(block(m_x).get(), stale);
  KaDbXRefManExt::addNestedXRefId(block(m_x).get(), kept);
  runPhase();
  EXPECT_TRUE(stale.isErased());
  EXPECT_FALSE(kept.isErased());
  EXPECT_EQ(nestedOf(m_x), std::vector<KaDbObjectId>{hostBlock(L"Y")});
}

TEST_F(XrefNested, ARelativePathIsMadeRelativeToTheHost)
{
  fs::create_directories(m_dir / "sub");
  std::ofstream(m_dir / "sub" / "z.dwg") << "x";
  m_pX->setFilename(KaString((m_dir / "sub" / "x.dwg").c_str()));
  // x.dwg now sits in sub while the host stays one folder up. z.dwg is found beside x.dwg, so seen
  // from the host it becomes sub/z.dwg. A file that is not found and an absolute path stay as they
  // were.
  const struct
  {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {L"z.dwg", L"sub/z.dwg"},
      {L"missing.dwg", L"missing.dwg"},
      {(m_dir / "sub" / "z.dwg").wstring(), (m_dir / "sub" / "z.dwg").wstring()},
  };
  for (const auto& c : cases)
  {
    KaString path(c.path.c_str());
    KaString found;
    // The path is rewritten in place, so each case needs its own copy.
    KaDbXrefNestedXrefs::findNestedXref(path, found, m_pX.get(), m_pHost.get());
    EXPECT_EQ(path.str(), c.expected) << kaWideToUtf8(c.path.c_str());
  }
}

TEST_F(XrefNested, LoadingGivesTheHostItsOwnLoadedBlockForTheNestedReference)
{
  KaDbDatabasePtr pY = newDrawing("y.dwg");
  KaDbLayerTableRecordPtr pPipes = KaDbLayerTableRecord::createObject();
  pPipes->setName(KaString(L"PIPES"));
  table(pY->getLayerTableId())->add(pPipes.get());
  pPipes.release();
  // A layer and an inserted block give y.dwg something to bring along; in the host they appear
  // behind the name of the nested block, as Y|PIPES and Y|VALVE.
  addInsert(pY->getModelSpaceId(), addBlock(pY.get(), L"VALVE"));
  m_host.drawings["x.dwg"] = m_pX;
  m_host.drawings["y.dwg"] = pY;

  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  const KaDbObjectId y = hostBlock(L"Y");
  ASSERT_FALSE(y.isNull());
  EXPECT_EQ(nestedOf(m_x), std::vector<KaDbObjectId>{y});
  // The nested block holds the very database that was registered for y.dwg, not one belonging to
  // X.
  EXPECT_EQ(block(y)->xrefDatabase(), pY.get());
  EXPECT_EQ(block(y)->xrefStatus(), KaDbBlockTableRecord::kXrfResolved);
  EXPECT_TRUE(table(m_pHost->getLayerTableId())->has(KaString(L"Y|PIPES")));
  EXPECT_TRUE(table(m_pHost->getBlockTableId())->has(KaString(L"Y|VALVE")));
  // The drawing's own block of the nested reference now opens as the host's.
  EXPECT_EQ(m_xY, y);

  // A reload shares the same block; a detach takes it along, as nothing else in the host uses it.
  KaDbXRefMan::unload(block(m_x).get());
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  EXPECT_EQ(hostBlock(L"Y"), y);
  EXPECT_EQ(nestedOf(m_x), std::vector<KaDbObjectId>{y});
  ASSERT_EQ(KaDbXRefMan::detach(block(m_x).get()), eOk);
  EXPECT_TRUE(y.isErased());
  EXPECT_FALSE(table(m_pHost->getLayerTableId())->has(KaString(L"Y|PIPES")));
}

// The host block of a nested reference lists the drawing's inserts of it while the drawing is loaded; once
// the loading block lets the drawing go (which may free it), no host block may still list them.
namespace
{
enum class LetGo
{
  Unload,
  Detach,
  Bind
};
// Adds a parameter to the fixture, so that one test body runs for each way of letting go.
class XrefNestedLetGo : public XrefNested, public ::testing::WithParamInterface<LetGo>
{
};
} // namespace

TEST_P(XrefNestedLetGo, TakesTheDrawingsInsertsOffTheHostsBlocks)
{
  m_host.drawings["x.dwg"] = m_pX;
  m_host.drawings["y.dwg"] = newDrawing("y.dwg");
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  const KaDbObjectId y = hostBlock(L"Y");
  ASSERT_FALSE(y.isNull());
  // The host inserts Y itself too, so that it outlives a detach of X.
  const KaDbObjectId own = addInsert(m_pHost->getModelSpaceId(), y);
  // Opens the block again at each call, since letting X go changes the list.
  auto listed = [&](const KaDbObjectId& id) {
    const std::vector<KaDbObjectId>& refs = Impl::getImpl(block(y).get())->m_references;
    return std::find(refs.begin(), refs.end(), id) != refs.end();
  };
  // Without this check the loop at the end could pass merely because the insert had never been
  // listed.
  ASSERT_TRUE(listed(m_yInsert));
  switch (GetParam())
  {
  case LetGo::Unload:
    KaDbXRefMan::unload(block(m_x).get());
    break;
  case LetGo::Detach:
    ASSERT_EQ(KaDbXRefMan::detach(block(m_x).get()), eOk);
    break;
  case LetGo::Bind:
    ASSERT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), eOk);
    break;
  }
  ASSERT_FALSE(y.isErased());
  // originalDatabase is asked because ids of x.dwg can lead to host objects after a load. Emptied
  // entries may remain as null ids.
  for (const KaDbObjectId& id : Impl::getImpl(block(y).get())->m_references)
    EXPECT_TRUE(id.isNull() || id.originalDatabase() == m_pHost.get());
  EXPECT_TRUE(listed(own));
}

INSTANTIATE_TEST_SUITE_P(XrefNested, XrefNestedLetGo, ::testing::Values(LetGo::Unload, LetGo::Detach, LetGo::Bind));
