/*
 * Each test starts from the same three drawings, built in memory: a host that references x.dwg,
 * which in turn references y.dwg. The tests load, bind, or run single copy steps on the reference,
 * then read the host back through small helpers that turn ids into names. Some tests break a
 * precondition first, such as no loaded drawing, an open edit or a missing table, and check the
 * error and what the host still holds. Loading has to come before a full bind, while the tests of
 * single steps build their own id mapping and skip both. All of them share the block id, the two
 * layer ids and the collected warning lines kept in the fixture.
 */
#include "KaDbLongTransactionForDatabase.h"
#include "KaCoreFixture.h"
#include "DaRodudoReactor.h"
#include "KaRxEventImpl.h"
#include "KaXrefTestDrawings.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbClone.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaDbIdMappingImpl.h"
#include "KaRxObjectImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDbSortentsTable.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbXRefMan.h"
#include "KaDbXRefManExt.h"
#include "KaDbXrefIdMapping.h"
#include "KaStaticRxObject.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Binding an external reference: its block becomes an ordinary block holding copies of the referenced
// drawing's model space, and the symbols come along renamed (bind) or merged by name (insert).
namespace
{
namespace fs = std::filesystem;

using BindHost = KaXrefTestHost;
using xreftest::addBlock;
using xreftest::addInsert;
using xreftest::addRecord;
using xreftest::table;

KaString nameOf(const KaDbObjectId& id)
{
  // Null ids and ids of other kinds of object give different texts, "(null)" and an empty string,
  // so a failed name comparison shows which of the two happened.
  if (id.isNull())
    return KaString(L"(null)");
  KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
  return p.isNull() ? KaString() : p->getName();
}

// Ids come back in the order the block's iterator gives them, and the tests rely on that when they
// index the result. On a reference that is loaded the walk shows the entities of the loaded
// drawing, so an empty host block cannot be proved this way. The id must be that of a block: the
// cast is not checked.
std::vector<KaDbObjectId> entitiesOf(const KaDbObjectId& blockId)
{
  std::vector<KaDbObjectId> ids;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get());
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    ids.push_back(it->objectId());
  return ids;
}

// What a block reference points at, both as ids and as names: the ids tell whether a record was
// reused or copied, the names tell how it was renamed.
struct Insert
{
  KaString layer;
  KaString block;
  KaDbObjectId layerId;
  KaDbObjectId blockId;
};

Insert insertAt(const KaDbObjectId& id)
{
  KaSmartPtr<KaDbBlockReference> p = KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForRead).get());
  Insert out;
  // An entity that is not a block reference yields null ids and empty names, so the caller's
  // comparison fails instead of the test crashing.
  if (p.isNull())
    return out;
  out.layerId = p->layerId();
  out.blockId = p->blockTableRecord();
  out.layer = nameOf(out.layerId);
  out.block = nameOf(out.blockId);
  return out;
}

// SetUp defines the reference X in the host but does not load it, since some tests need it
// unloaded. Records are kept as ids and opened again for each check, because a bind changes them
// in between.
class XrefBind : public KaCoreTest
{
protected:
  KaDbDatabasePtr newDrawing() { return xreftest::newDrawing(m_host); }
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_dir = fs::temp_directory_path() / ("ka-xref-bind-" + std::to_string(::getpid()));
    // The name depends only on the process id, so tests run in one process use the same directory
    // and each must start by emptying it.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // The files contain just a letter. The content of x.dwg and y.dwg comes from m_host.drawings,
    // keyed by file name, and a loaded reference hands back that very object.
    for (const char* name : {"host.dwg", "x.dwg", "y.dwg"})
      std::ofstream(m_dir / name) << "x";
    m_pHost = newDrawing();
    m_pHost->setFilename(KaString((m_dir / "host.dwg").c_str()));
    // Same name as the layer in x.dwg, on purpose: a bind has to keep the two apart, an insert has
    // to merge them.
    m_hostWalls = addRecord(m_pHost->getLayerTableId(), KaDbLayerTableRecord::createObject(), L"WALLS");

    // y.dwg: a valve on layer PIPES.
    KaDbDatabasePtr pY = newDrawing();
    const KaDbObjectId pipes = addRecord(pY->getLayerTableId(), KaDbLayerTableRecord::createObject(), L"PIPES");
    addInsert(pY->getModelSpaceId(), addBlock(pY.get(), L"VALVE"), pipes);
    m_host.drawings["y.dwg"] = pY;

    // x.dwg: a door on layer WALLS (linetype DASH), a text style, and y.dwg attached.
    KaDbDatabasePtr pX = newDrawing();
    const KaDbObjectId dash = addRecord(pX->getLinetypeTableId(), KaDbLinetypeTableRecord::createObject(), L"DASH");
    const KaDbObjectId walls = addRecord(pX->getLayerTableId(), KaDbLayerTableRecord::createObject(), L"WALLS");
    KaDbLayerTableRecord::cast(walls.safeOpenObject(KaDb::kForWrite).get())->setLinetypeObjectId(dash);
    addRecord(pX->getTextStyleTableId(), KaDbTextStyleTableRecord::createObject(), L"NOTE");
    const KaDbObjectId door = addBlock(pX.get(), L"DOOR");
    // A block inside a block, so that a copy that stopped at the first level would be noticed.
    addInsert(door, addBlock(pX.get(), L"KNOB"), KaDbObjectId());
    // The door goes into model space before the insert of Y. The tests count on this order:
    // content[0] is the door and content[1] is Y.
    addInsert(pX->getModelSpaceId(), door, walls);
    {
      // The last argument is false for an attached reference; the overlay test passes true. The
      // inner scope releases the block before the drawing is handed to the host services.
      KaDbBlockTableRecordPtr pNested =
          KaDbXRefManExt::addNewXRefDefBlock(pX.get(), KaString(L"y.dwg"), KaString(L"Y"), false);
      addInsert(pX->getModelSpaceId(), pNested->objectId(), KaDbObjectId());
    }
    m_host.drawings["x.dwg"] = pX;

    KaDbBlockTableRecordPtr pBlock =
        KaDbXRefManExt::addNewXRefDefBlock(m_pHost.get(), KaString(L"x.dwg"), KaString(L"X"), false);
    m_x = pBlock->objectId();
    addInsert(m_pHost->getModelSpaceId(), m_x, KaDbObjectId());
    // What mapping the drawing into the host left: its layer standing in the host under "X|WALLS".
    m_dependentWalls = KaDbXRefManExt::addNewXRefDependentLayer(pBlock.get(), KaString(L"WALLS"))->objectId();
  }
  // Members live until the fixture is destroyed, which is after TearDown, so the drawings are
  // dropped here by hand to be gone before the base class tears down.
  void TearDown() override
  {
    m_host.drawings.clear();
    m_pHost.release();
    fs::remove_all(m_dir);
    KaCoreTest::TearDown();
  }
  // Opens for write and works for a block of any of the drawings. In calls like block(m_x).get()
  // the smart pointer is a temporary, so the raw pointer must not be kept beyond that statement.
  KaDbBlockTableRecordPtr block(const KaDbObjectId& id)
  {
    return KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
  }
  // x.dwg mapped into the host for the reference X, its tables listed: where the steps of a bind start.
  KaSmartPtr<KaDbIdMappingImpl> tablesMapping(KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc)
  {
    // The mapping is the only thing wblockCloneTables is given, so both databases, the context,
    // the duplicate rule and the reference's block must be set on it first.
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    pMapping->setOrigDb(m_host.drawings["x.dwg"].get());
    pMapping->setDestDb(m_pHost.get());
    pMapping->setDeepCloneContext(context);
    pMapping->setDuplicateRecordCloning(drc);
    pMapping->setInsertingXrefBlockId(m_x);
    KaDbClone::wblockCloneTables(*pMapping);
    return pMapping;
  }
  // The table is chosen by a pointer to the database's getter, so one helper serves layers,
  // linetypes, text styles and blocks.
  bool hostHas(KaDbObjectId (KaDbDatabase::*tableOf)() const, const wchar_t* name)
  {
    return table((m_pHost.get()->*tableOf)())->has(KaString(name));
  }
  // Holds the referenced drawings by file name and collects in lines the warnings that the tests
  // read.
  KaStaticRxObject<BindHost> m_host;
  fs::path m_dir;
  KaDbDatabasePtr m_pHost;
  // The host's block for the reference X. The id stays valid through a bind, which turns this same
  // block into an ordinary one.
  KaDbObjectId m_x;
  // The host's own WALLS, which no bind may rename or erase.
  KaDbObjectId m_hostWalls;
  // The host's record "X|WALLS". A bind keeps it under a new name, an insert erases it in favour
  // of m_hostWalls.
  KaDbObjectId m_dependentWalls;
};

TEST_F(XrefBind, BindMakesTheBlockOrdinaryWithCopiesAndRenamesTheSymbols)
{
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  ASSERT_NE(block(m_x)->xrefDatabase(), nullptr);
  EXPECT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), eOk);

  KaDbBlockTableRecordPtr pX = block(m_x);
  EXPECT_FALSE(pX->isFromExternalReference());
  EXPECT_EQ(pX->xrefDatabase(true), nullptr);
  EXPECT_TRUE(pX->pathName().isEmpty());
  EXPECT_EQ(pX->getName(), KaString(L"X"));
  const std::vector<KaDbObjectId> content = entitiesOf(m_x);
  ASSERT_EQ(content.size(), 2u);
  const Insert door = insertAt(content[0]);
  // The record that stood for the layer is the one the copies use, renamed and no longer dependent.
  EXPECT_EQ(door.layerId, m_dependentWalls);
  // The bar gives way to a counter between dollar signs: "X|WALLS" becomes "X$0$WALLS", with 0
  // because no such name was taken yet.
  EXPECT_EQ(door.layer, KaString(L"X$0$WALLS"));
  EXPECT_FALSE(KaDbSymbolTableRecord::cast(m_dependentWalls.safeOpenObject(KaDb::kForRead).get())->isDependent());
  EXPECT_EQ(door.block, KaString(L"X$0$DOOR"));
  EXPECT_EQ(door.blockId.database(), m_pHost.get());
  // The copied door must hold its own copied knob, which shows that the bind follows inserts into
  // nested blocks.
  ASSERT_EQ(entitiesOf(door.blockId).size(), 1u);
  EXPECT_EQ(insertAt(entitiesOf(door.blockId)[0]).block, KaString(L"X$0$KNOB"));
  EXPECT_EQ(nameOf(m_hostWalls), KaString(L"WALLS"));
  EXPECT_TRUE(hostHas(&KaDbDatabase::getLinetypeTableId, L"X$0$DASH"));
  // Nothing in SetUp uses NOTE, so finding it here shows that whole tables come along and not just
  // what the entities need.
  EXPECT_TRUE(hostHas(&KaDbDatabase::getTextStyleTableId, L"X$0$NOTE"));
  EXPECT_FALSE(hostHas(&KaDbDatabase::getLayerTableId, L"X|WALLS"));

  // The reference nested in it was bound after it.
  const Insert nested = insertAt(content[1]);
  // A nested reference keeps its plain block name Y, without the X prefix. Its symbols are then
  // prefixed with its own name, so PIPES becomes "Y$0$PIPES".
  EXPECT_EQ(nested.block, KaString(L"Y"));
  KaDbBlockTableRecordPtr pY = block(nested.blockId);
  EXPECT_FALSE(pY->isFromExternalReference());
  const std::vector<KaDbObjectId> valves = entitiesOf(nested.blockId);
  ASSERT_EQ(valves.size(), 1u);
  EXPECT_EQ(insertAt(valves[0]).layer, KaString(L"Y$0$PIPES"));
  EXPECT_EQ(insertAt(valves[0]).block, KaString(L"Y$0$VALVE"));
}

TEST_F(XrefBind, InsertBindKeepsPlainNamesAndMergesIntoTheHostsRecords)
{
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  EXPECT_EQ(KaDbXRefMan::bind(block(m_x).get(), true), eOk);
  const std::vector<KaDbObjectId> content = entitiesOf(m_x);
  ASSERT_EQ(content.size(), 2u);
  const Insert door = insertAt(content[0]);
  // The host's own WALLS survives and the record that stood for the reference's goes.
  EXPECT_EQ(door.layerId, m_hostWalls);
  // The reverse of a plain bind, where this record is the survivor: here the copies move to the
  // host's layer and the dependent one is erased.
  EXPECT_TRUE(m_dependentWalls.isErased());
  EXPECT_EQ(door.block, KaString(L"DOOR"));
  EXPECT_TRUE(hostHas(&KaDbDatabase::getLinetypeTableId, L"DASH"));
  EXPECT_TRUE(hostHas(&KaDbDatabase::getTextStyleTableId, L"NOTE"));
  EXPECT_FALSE(hostHas(&KaDbDatabase::getLayerTableId, L"X|WALLS"));
  // DASH had no counterpart added to the host, yet it must arrive without a prefix, as names are
  // mangled only by a plain bind.
  EXPECT_FALSE(hostHas(&KaDbDatabase::getLinetypeTableId, L"X$0$DASH"));
  EXPECT_FALSE(m_hostWalls.isErased());
  EXPECT_EQ(nameOf(m_hostWalls), KaString(L"WALLS"));
  const std::vector<KaDbObjectId> valves = entitiesOf(insertAt(content[1]).blockId);
  ASSERT_EQ(valves.size(), 1u);
  // The insert mode reaches the nested reference too: its layer is PIPES and not "Y$0$PIPES".
  EXPECT_EQ(insertAt(valves[0]).layer, KaString(L"PIPES"));
}

TEST_F(XrefBind, ABindOfAReferenceNotLoadedIsRefusedAndChangesNothing)
{
  struct Case
  {
    const char* what;
    bool load;
    bool unload;
    const wchar_t* warning;
  };
  // Both cases give the same result code, so the warning number is what tells them apart. The
  // second case runs on the state the first one left, which works only because a refused bind
  // changes nothing.
  const Case cases[] = {{"never loaded", false, false, L"695"}, {"unloaded", true, true, L"696"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.load)
      ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
    if (c.unload)
      KaDbXRefMan::unload(block(m_x).get());
    // Loading and unloading may write lines of their own, and the check below wants exactly one
    // from the bind.
    m_host.lines.clear();
    EXPECT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), eFileNotFound);
    ASSERT_EQ(m_host.lines.size(), 1u);
    // A position of 0 or more means the number was found somewhere in the line.
    EXPECT_GE(m_host.lines[0].find(c.warning), 0);
    EXPECT_TRUE(block(m_x)->isFromExternalReference());
    EXPECT_TRUE(entitiesOf(m_x).empty());
    EXPECT_EQ(nameOf(m_dependentWalls), KaString(L"X|WALLS"));
  }
  // A block that is no reference at all is refused with a different code from one that is merely
  // not loaded.
  KaDbBlockTableRecordPtr pPlain = block(addBlock(m_pHost.get(), L"PLAIN"));
  EXPECT_EQ(KaDbXRefMan::bind(pPlain.get(), false), static_cast<KaResult>(105));
}

TEST_F(XrefBind, AnOpenInPlaceEditRefusesLoadBindDetachAndUnload)
{
  // Any object stands for the open edit: the refusal looks only at whether one is current.
  kadbSetLongTransactionForDatabase(m_pHost.get(), m_dependentWalls);
  EXPECT_EQ(KaDbXRefMan::load(block(m_x).get()), static_cast<KaResult>(193));
  // The refusal has to come before any drawing is attached to the block.
  EXPECT_EQ(block(m_x)->xrefDatabase(), nullptr);
  // Setting a null id ends the edit.
  kadbSetLongTransactionForDatabase(m_pHost.get(), KaDbObjectId());
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  // A block loaded already answers at once, edit or not.
  kadbSetLongTransactionForDatabase(m_pHost.get(), m_dependentWalls);
  EXPECT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  EXPECT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), static_cast<KaResult>(193));
  EXPECT_EQ(KaDbXRefMan::detach(block(m_x).get()), static_cast<KaResult>(193));
  // The refusal of unload arrives as an exception, unlike the result codes of the other calls.
  // Without the ADD_FAILURE an unload that went through would pass unnoticed.
  try
  {
    KaDbXRefMan::unload(block(m_x).get());
    ADD_FAILURE() << "unload went ahead";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), static_cast<KaResult>(193));
  }
  EXPECT_TRUE(block(m_x)->isFromExternalReference());
  EXPECT_FALSE(block(m_x)->isUnloaded());
  kadbSetLongTransactionForDatabase(m_pHost.get(), KaDbObjectId());
  // With the edit ended the same bind succeeds, so the refused calls left the reference loaded and
  // usable.
  EXPECT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), eOk);
}

TEST_F(XrefBind, BindingRecordsTakesTheLayersDependentLinetypeAlong)
{
  // The reference is not loaded in this test: bindRecords works on the dependent records already
  // in the host.
  KaDbBlockTableRecordPtr pX = block(m_x);
  const KaDbObjectId dash = KaDbXRefManExt::addNewXRefDependentLinetype(pX.get(), KaString(L"DASH"))->objectId();
  KaDbLayerTableRecord::cast(m_dependentWalls.safeOpenObject(KaDb::kForWrite).get())->setLinetypeObjectId(dash);
  // A record of that name already there takes the first counter.
  addRecord(m_pHost->getLayerTableId(), KaDbLayerTableRecord::createObject(), L"X$0$WALLS");
  KaDbObjectIdArray ids;
  // Only the layer is listed. The linetype is reached through the layer that uses it.
  ids.append(m_dependentWalls);
  EXPECT_EQ(KaDbXRefManExt::bindRecords(ids, m_pHost.get()), eOk);
  // "X$0$WALLS" is taken by the record added above, so the counter moves on to 1. It is counted
  // for each name separately, which is why DASH still gets 0.
  EXPECT_EQ(nameOf(m_dependentWalls), KaString(L"X$1$WALLS"));
  EXPECT_EQ(nameOf(dash), KaString(L"X$0$DASH"));
  EXPECT_FALSE(KaDbSymbolTableRecord::cast(dash.safeOpenObject(KaDb::kForRead).get())->isDependent());
  EXPECT_TRUE(hostHas(&KaDbDatabase::getLayerTableId, L"X$1$WALLS"));

  // A dependent record without a bar keeps its name (no counter could change it).
  const KaDbObjectId loose = addRecord(m_pHost->getLayerTableId(), KaDbLayerTableRecord::createObject(), L"LOOSE");
  // Giving the record a reference block is what makes it dependent; its name alone says nothing
  // about that.
  KaDbSymbolTableRecordImpl::setXrefBlockIdOf(
      KaDbSymbolTableRecord::cast(loose.safeOpenObject(KaDb::kForWrite).get()).get(), m_x);
  // Replaces the layer bound above, so the second call gets a list of just this one record.
  ids[0] = loose;
  EXPECT_EQ(KaDbXRefManExt::bindRecords(ids, m_pHost.get()), eOk);
  EXPECT_EQ(nameOf(loose), KaString(L"LOOSE"));
  EXPECT_FALSE(KaDbSymbolTableRecord::cast(loose.safeOpenObject(KaDb::kForRead).get())->isDependent());
}
TEST_F(XrefBind, OverlaysNestedInTheBoundReferenceAllStandForOneEmptyBlock)
{
  KaDbDatabase* pX = m_host.drawings["x.dwg"].get();
  // No missing.dwg is created by SetUp, and the bind must succeed all the same. The two inserts
  // follow the door and Y, so they end up as content[2] and content[3].
  for (const wchar_t* name : {L"OV1", L"OV2"})
  {
    KaDbBlockTableRecordPtr pOverlay =
        KaDbXRefManExt::addNewXRefDefBlock(pX, KaString(L"missing.dwg"), KaString(name), true);
    addInsert(pX->getModelSpaceId(), pOverlay->objectId(), KaDbObjectId());
  }
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  EXPECT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), eOk);
  const std::vector<KaDbObjectId> content = entitiesOf(m_x);
  ASSERT_EQ(content.size(), 4u);
  const Insert first = insertAt(content[2]);
  EXPECT_EQ(insertAt(content[3]).blockId, first.blockId);
  EXPECT_EQ(first.blockId.database(), m_pHost.get());
  // Only the first two characters are compared, since the rest of the generated name is not fixed
  // by this test.
  EXPECT_EQ(first.block.left(2), KaString(L"*U"));
  EXPECT_TRUE(entitiesOf(first.blockId).empty());
  // The overlay's own name must not reach the host's block table.
  EXPECT_FALSE(hostHas(&KaDbDatabase::getBlockTableId, L"OV1"));
}

TEST_F(XrefBind, MergingAReferencesTablesListsTheReferencesNestedInIt)
{
  KaDbDatabase* pX = m_host.drawings["x.dwg"].get();
  KaDbBlockTableRecordPtr pHostX = block(m_x);
  // Runs the copy steps directly, without load or bind, to look at the list of nested references a
  // merge leaves on the host's block.
  KaSmartPtr<KaDbIdMappingImpl> pMapping = tablesMapping(KaDb::kDcSymTableMerge, KaDb::kDrcIgnore);
  const KaDbObjectId nested = table(pX->getBlockTableId())->getAt(KaString(L"Y"));
  KaDbClone::wblockCloneObject(nested.safeOpenObject(KaDb::kForRead).get(), *pMapping, m_pHost->getBlockTableId(),
                               nullptr, true);
  KaDbClone::xlateObjects(*pMapping);
  // The pair goes in with the source id as key and a null value; compute fills in the id of the
  // copy and returns false if the source was never mapped.
  KaDbIdPair pair(nested, KaDbObjectId(), false);
  ASSERT_TRUE(pMapping->compute(pair));
  KaDbObjectIdArray ids;
  KaDbXRefManExt::getNestedXRefIds(pHostX.get(), ids);
  ASSERT_EQ(ids.length(), 1u);
  // The list must name the host's copy of Y, not the block in x.dwg that it came from.
  EXPECT_EQ(ids[0], pair.value());
  EXPECT_EQ(nameOf(pair.value()), KaString(L"Y"));
}
TEST_F(XrefBind, AFailedBindLeavesTheHostAsItWas)
{
  // Loading has to succeed first; the block table is taken away only afterwards, so that the
  // failure strikes during the bind.
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  // A drawing that has lost its block table cannot copy its blocks out.
  KaDbDatabaseFiling(m_host.drawings["x.dwg"].get()).tableId(KaDbDatabaseFiling::kBlockTable) = KaDbObjectId();
  // The host records undo, which the aborted transaction plays back.
  m_pHost->disableUndoRecording(false);
  // Undo must be recording before the bind begins, or there would be nothing to play back for the
  // checks below.
  m_pHost->startUndoRecord();
  m_host.lines.clear();
  EXPECT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), eNullObjectId);
  // The bind's own warning names the error (copying the test's layers, which have no linetype, warns too).
  ASSERT_FALSE(m_host.lines.empty());
  EXPECT_EQ(m_host.lines.back(), KaError(eNullObjectId).description());
  KaDbBlockTableRecordPtr pX = block(m_x);
  EXPECT_TRUE(pX->isFromExternalReference());
  EXPECT_EQ(pX->pathName(), KaString(L"x.dwg"));
  // Its own list is still empty (its walk shows the loaded drawing).
  EXPECT_TRUE(KaDbBlockTableRecordImpl::newEntityListIterator(pX.get())->done());
  EXPECT_EQ(nameOf(m_dependentWalls), KaString(L"X|WALLS"));
  EXPECT_TRUE(KaDbSymbolTableRecord::cast(m_dependentWalls.safeOpenObject(KaDb::kForRead).get())->isDependent());
  // Blocks that the bind may have copied before it failed must be gone again.
  EXPECT_FALSE(hostHas(&KaDbDatabase::getBlockTableId, L"X$0$DOOR"));
  // Still loaded, its drawing mapped into the host again.
  EXPECT_EQ(pX->xrefDatabase(), m_host.drawings["x.dwg"].get());
  EXPECT_NE(KaDbXrefIdMapping::of(m_host.drawings["x.dwg"].get()), nullptr);
}
TEST_F(XrefBind, TheCopiesAreDrawnInTheOrderTheReferencedDrawingGaveItsEntities)
{
  KaDbDatabase* pX = m_host.drawings["x.dwg"].get();
  std::vector<KaDbObjectId> sources = entitiesOf(pX->getModelSpaceId());
  ASSERT_EQ(sources.size(), 2u);
  {
    KaDbBlockTableRecordPtr pModel = block(pX->getModelSpaceId());
    // The reversed order differs from the order of the entity list. With the natural order, a bind
    // that ignored the draw order would pass as well.
    pModel->getSortentsTable(KaDb::kForWrite, true)->setRelativeDrawOrder({sources[1], sources[0]});
  }
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  ASSERT_EQ(KaDbXRefMan::bind(block(m_x).get(), false), eOk);
  const std::vector<KaDbObjectId> copies = entitiesOf(m_x);
  ASSERT_EQ(copies.size(), 2u);
  std::vector<KaDbObjectId> order;
  KaSmartPtr<KaDbSortentsTable> pTable = block(m_x)->getSortentsTable(KaDb::kForRead, false);
  ASSERT_FALSE(pTable.isNull());
  pTable->getFullDrawOrder(order);
  // The copies stay in list order, door first, while the sort table draws the second one first, as
  // in x.dwg.
  EXPECT_EQ(order, (std::vector<KaDbObjectId>{copies[1], copies[0]}));
}
} // namespace

namespace
{
TEST_F(XrefBind, TheBindsCopyStepsCopyWhatTheHostLacksOnce)
{
  KaDbDatabase* pX = m_host.drawings["x.dwg"].get();
  // Context and duplicate rule of a plain bind, so copied records get names like "X$0$WALLS".
  KaSmartPtr<KaDbIdMappingImpl> pMapping = tablesMapping(KaDb::kDcXrefBind, KaDb::kDrcXrefMangleName);
  const KaDbObjectId note = table(pX->getTextStyleTableId())->getAt(KaString(L"NOTE"));
  const KaDbObjectId walls = table(pX->getLayerTableId())->getAt(KaString(L"WALLS"));
  // The layer stands for the host's own already: it is not copied again.
  pMapping->assign(KaDbIdPair(walls, m_hostWalls, true));
  KaDbObjectIdArray scratch;
  // A leftover entry put in on purpose: if wblockRecords added to the list instead of starting it
  // afresh, the length of 1 expected below would be exceeded.
  scratch.append(note);
  KaDbClone::wblockRecords(*pMapping, pX->getLayerTableId(), m_pHost->getLayerTableId(), scratch);
  for (const KaDbObjectId& id : scratch)
    EXPECT_NE(id, walls);
  EXPECT_FALSE(hostHas(&KaDbDatabase::getLayerTableId, L"X$0$WALLS"));
  KaDbClone::wblockRecords(*pMapping, pX->getTextStyleTableId(), m_pHost->getTextStyleTableId(), scratch);
  ASSERT_EQ(scratch.length(), 1u);
  // The list holds the ids of the source records, not of their copies; these are looked up through
  // the mapping.
  EXPECT_EQ(scratch[0], note);
  // Copied once: a second pass finds it mapped.
  KaDbClone::wblockRecords(*pMapping, pX->getTextStyleTableId(), m_pHost->getTextStyleTableId(), scratch);
  EXPECT_EQ(scratch.length(), 0u);
  // Blocks: the drawing's own and the attached reference, no layout.
  KaDbClone::wblockBlocks(*pMapping, pX->getBlockTableId(), m_pHost->getBlockTableId(), scratch);
  // Since the list holds source ids, the names read here are those in x.dwg, without any prefix.
  std::vector<KaString> names;
  for (const KaDbObjectId& id : scratch)
    names.push_back(nameOf(id));
  for (const wchar_t* name : {L"DOOR", L"KNOB", L"Y"})
    EXPECT_NE(std::find(names.begin(), names.end(), KaString(name)), names.end()) << kaWideToUtf8(name);
  // No saved layer states in the drawing: nothing to copy.
  KaDbClone::wblockLayerStates(pMapping.get());
  // A drawing without layer states is fine, but a null mapping is an error and throws.
  EXPECT_THROW(KaDbClone::wblockLayerStates(nullptr), KaError);
}
} // namespace

namespace
{
TEST_F(XrefBind, AStyleAlreadyCopiedIsNotCopiedAgain)
{
  KaDbDatabase* pX = m_host.drawings["x.dwg"].get();
  const KaDbObjectId from = pX->getGroupDictionaryId(true);
  const KaDbObjectId to = m_pHost->getGroupDictionaryId(true);
  // A plain record under the key K serves as the one entry to copy, which is why exactly one id is
  // expected in the list.
  KaDbDictionary::cast(from.safeOpenObject(KaDb::kForWrite).get())->setAt(KaString(L"K"), KaDbXrecord::createObject().get());
  KaSmartPtr<KaDbIdMappingImpl> pMapping = tablesMapping(KaDb::kDcXrefBind, KaDb::kDrcXrefMangleName);
  KaDbObjectIdArray scratch;
  KaDbClone::wblockStyles(*pMapping, from, to, scratch);
  ASSERT_EQ(scratch.length(), 1u);
  KaDbIdPair pair(scratch[0], KaDbObjectId(), false);
  ASSERT_TRUE(pMapping->compute(pair));
  EXPECT_TRUE(pair.isCloned());
  EXPECT_EQ(pair.value().database(), m_pHost.get());
  // The mapping now holds the entry as cloned, so the second pass over the same dictionaries has
  // nothing left to list.
  KaDbClone::wblockStyles(*pMapping, from, to, scratch);
  EXPECT_EQ(scratch.length(), 0u);
}

// What an application hears of binding records: the copy as a deep clone, each record before and after.
class BindListener : public DaRodudoReactor
{
public:
  // The listener lives on the test's stack, so reference counting must do nothing and must not
  // delete it.
  void addRef() override {}
  void release() override {}
  void beginDeepClone(KaDbDatabase*, KaDbIdMapping&) override { seen.push_back("beginDeepClone"); }
  void beginWblockObjects(KaDbDatabase*, KaDbIdMapping&) override { seen.push_back("beginWblockObjects"); }
  void beginDeepCloneXlation(KaDbIdMapping&) override { seen.push_back("beginDeepCloneXlation"); }
  // Recorded so that an abort would show up as an extra entry and break the exact comparison.
  void abortDeepClone(KaDbIdMapping&) override { seen.push_back("abortDeepClone"); }
  void endDeepClone(KaDbIdMapping&) override { seen.push_back("endDeepClone"); }
  void xrefSubcommandBindItem(int code, const KaDbObjectId& id) override
  {
    // Marks the record the test asked for, so events about another record cannot be mistaken for
    // it.
    seen.push_back("item " + std::to_string(code) + (id == watched ? " watched" : ""));
  }
  std::vector<std::string> seen;
  // Must be set before the listener is registered, because the ids are compared as the events
  // arrive.
  KaDbObjectId watched;
};

TEST_F(XrefBind, BindingRecordsOfALoadedDrawingIsAnnouncedAsADeepCloneRecordByRecord)
{
  ASSERT_EQ(KaDbXRefMan::load(block(m_x).get()), eOk);
  const KaDbObjectId note = table(m_pHost->getTextStyleTableId())->getAt(KaString(L"X|NOTE"));
  ASSERT_FALSE(note.isNull());
  // The record sits in the host's table but stands for one in x.dwg, so binding it means copying,
  // unlike the renaming of records when no drawing is loaded.
  ASSERT_NE(note.originalDatabase(), m_pHost.get());
  BindListener listener;
  listener.watched = note;
  kaEventSource()->addReactor(&listener);
  KaDbObjectIdArray ids;
  ids.append(note);
  const KaResult result = KaDbXRefManExt::bindRecords(ids, m_pHost.get());
  // Removed before the result is checked and before the listener goes out of scope, as the event
  // source holds a bare pointer to it. The assertions that can leave the test early all come
  // before addReactor.
  kaEventSource()->removeReactor(&listener);
  EXPECT_EQ(result, eOk);
  using Seen = std::vector<std::string>;
  // The whole sequence is compared, so order and number both count: each record is announced
  // twice, code 8 and then code 3, after the copy has begun and before ids are translated.
  EXPECT_EQ(listener.seen, (Seen{"beginDeepClone", "beginWblockObjects", "item 8 watched", "item 3 watched",
                                 "beginDeepCloneXlation", "endDeepClone"}));
}
} // namespace
