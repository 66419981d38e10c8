#include "KaCoreFixture.h"
#include "KaXrefTestDrawings.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbClone.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMapping.h"
#include "KaDbLayerStateManager.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDbScale.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbXRefMan.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaDbXRefManExt.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbXrefSymbols.h"
#include "KaStaticRxObject.h"
#include "KaXRefLayerPropertyOverride.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

// What a host lists of a loaded reference's drawing: its layers copied in as "X|name", its other symbols
// listed under that name while they stay in the drawing, whose ids forward to the host's records; and
// how unloading, detaching and restoring the drawing's own symbols take that back.
namespace
{
namespace fs = std::filesystem;

using MappingHost = KaXrefTestHost;
using xreftest::addBlock;
using xreftest::addInsert;
using xreftest::addRecord;
using xreftest::table;

KaDbSymbolTableRecordPtr record(const KaDbObjectId& id)
{
  return KaDbSymbolTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
}

class XrefMapping : public KaCoreTest
{
protected:
  KaDbDatabasePtr newDrawing() { return xreftest::newDrawing(m_host); }
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_dir = fs::temp_directory_path() / ("ka-xref-mapping-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    for (const char* name : {"host.dwg", "x.dwg"})
      std::ofstream(m_dir / name) << "x";
    m_pHost = newDrawing();
    m_pHost->setFilename(KaString((m_dir / "host.dwg").c_str()));

    // x.dwg: a door (holding a knob) on layer WALLS (linetype DASH) and a text style NOTE.
    m_pX = newDrawing();
    m_dash = addRecord(m_pX->getLinetypeTableId(), KaDbLinetypeTableRecord::createObject(), L"DASH");
    m_walls = addRecord(m_pX->getLayerTableId(), KaDbLayerTableRecord::createObject(), L"WALLS");
    KaDbLayerTableRecord::cast(m_walls.safeOpenObject(KaDb::kForWrite).get())->setLinetypeObjectId(m_dash);
    m_note = addRecord(m_pX->getTextStyleTableId(), KaDbTextStyleTableRecord::createObject(), L"NOTE");
    m_door = addBlock(m_pX.get(), L"DOOR");
    addInsert(m_door, addBlock(m_pX.get(), L"KNOB"), m_walls);
    m_insert = addInsert(m_pX->getModelSpaceId(), m_door, m_walls);
    m_host.drawings["x.dwg"] = m_pX;

    KaDbBlockTableRecordPtr pBlock =
        KaDbXRefManExt::addNewXRefDefBlock(m_pHost.get(), KaString(L"x.dwg"), KaString(L"X"), false);
    m_x = pBlock->objectId();
    addInsert(m_pHost->getModelSpaceId(), m_x, m_pHost->getLayerZeroId());
  }
  void TearDown() override
  {
    m_host.drawings.clear();
    m_pX.release();
    m_pHost.release();
    fs::remove_all(m_dir);
    KaCoreTest::TearDown();
  }
  KaDbBlockTableRecordPtr block() { return KaDbBlockTableRecord::cast(m_x.safeOpenObject(KaDb::kForWrite).get()); }
  KaDbObjectId hostRecord(KaDbObjectId (KaDbDatabase::*tableOf)() const, const wchar_t* name)
  {
    return table((m_pHost.get()->*tableOf)())->getAt(KaString(name));
  }
  // The drawing's record itself, not what its id forwards to.
  KaString ownName(const KaDbObjectId& id)
  {
    const bool forwarded = static_cast<KaDbStub*>(id)->isSet(kStubRedirected);
    static_cast<KaDbStub*>(id)->setFlags(kStubRedirected, false);
    const KaString name = record(id)->getName();
    static_cast<KaDbStub*>(id)->setFlags(kStubRedirected, forwarded);
    return name;
  }
  // The reference loaded in one step of the host's undo, its DOOR and WALLS bound in the next, that step
  // undone: the bound copy is gone and the mapping as it was.
  void loadBindDoorAndWallsAndUndoTheBind()
  {
    m_pHost->startUndoRecord();
    ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
    m_pHost->startUndoRecord();
    KaDbObjectIdArray ids;
    ids.append(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR"));
    ids.append(hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS"));
    ASSERT_EQ(KaDbXRefManExt::bindRecords(ids, m_pHost.get()), eOk);
    ASSERT_FALSE(hostRecord(&KaDbDatabase::getBlockTableId, L"X$0$DOOR").isNull());
    m_pHost->undo();
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getBlockTableId, L"X$0$DOOR").isNull());
    expectMapped();
  }
  void expectMapped()
  {
    // The layer is copied into the host and the drawing's id forwards to the copy.
    const KaDbObjectId walls = hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS");
    ASSERT_FALSE(walls.isNull());
    EXPECT_EQ(walls.database(), m_pHost.get());
    EXPECT_TRUE(record(walls)->isDependent());
    EXPECT_TRUE(record(walls)->isResolved());
    EXPECT_EQ(KaDbXRefManExt::getSymbolTableRecordXrefBlockId(record(walls).get()), m_x);
    EXPECT_EQ(m_walls, walls);
    EXPECT_EQ(m_walls.database(), m_pHost.get());
    // So does the linetype the layer uses.
    const KaDbObjectId dash = hostRecord(&KaDbDatabase::getLinetypeTableId, L"X|DASH");
    ASSERT_FALSE(dash.isNull());
    EXPECT_EQ(dash.database(), m_pHost.get());
    EXPECT_EQ(KaDbLayerTableRecord::cast(walls.safeOpenObject().get())->linetypeObjectId(), dash);
    // Blocks and text styles stay in the drawing, listed in the host under the dependent name.
    EXPECT_EQ(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR"), m_door);
    EXPECT_EQ(m_door.database(), m_pX.get());
    EXPECT_EQ(hostRecord(&KaDbDatabase::getTextStyleTableId, L"X|NOTE"), m_note);
    EXPECT_EQ(record(m_door)->getName(), KaString(L"X|DOOR"));
    // The drawing keeps the mapping and knows its block.
    EXPECT_NE(KaDbXrefIdMapping::of(m_pX.get()), nullptr);
    EXPECT_EQ(m_pX->xrefBlockId(), m_x);
  }
  void expectOwnSymbols()
  {
    EXPECT_EQ(KaDbXrefIdMapping::of(m_pX.get()), nullptr);
    EXPECT_EQ(m_walls.database(), m_pX.get());
    EXPECT_EQ(record(m_walls)->getName(), KaString(L"WALLS"));
    EXPECT_EQ(record(m_door)->getName(), KaString(L"DOOR"));
    EXPECT_EQ(record(m_door)->ownerId(), m_pX->getBlockTableId());
    EXPECT_FALSE(record(m_door)->isDependent());
    EXPECT_EQ(record(m_note)->getName(), KaString(L"NOTE"));
    EXPECT_EQ(table(m_pX->getBlockTableId())->getAt(KaString(L"DOOR")), m_door);
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR").isNull());
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getTextStyleTableId, L"X|NOTE").isNull());
  }

  // After an unload or a detach: the host lists none of the drawing's records (and the block, when it is
  // still there, links no drawing).
  void expectUnlisted()
  {
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR").isNull());
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getTextStyleTableId, L"X|NOTE").isNull());
    if (!m_x.isErased())
      EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block().get())->m_pXrefDatabase, nullptr);
  }
  // The drawing's own layer WALLS, not the host's record its id forwards to.
  void setSourceColour(KaUInt16 index)
  {
    KaDbStub* pStub = static_cast<KaDbStub*>(m_walls);
    const bool forwarded = pStub->isSet(kStubRedirected);
    pStub->setFlags(kStubRedirected, false);
    KaDbLayerTableRecord::cast(m_walls.safeOpenObject(KaDb::kForWrite).get())->setColorIndex(index);
    pStub->setFlags(kStubRedirected, forwarded);
  }

  KaStaticRxObject<MappingHost> m_host;
  fs::path m_dir;
  KaDbDatabasePtr m_pHost;
  KaDbDatabasePtr m_pX;
  KaDbObjectId m_x, m_walls, m_dash, m_note, m_door, m_insert;
};

TEST_F(XrefMapping, LoadingListsTheDrawingsSymbolsInTheHost)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  expectMapped();
  // The reference's door is drawn on the host's record of its layer.
  KaSmartPtr<KaDbBlockReference> pInsert = KaDbBlockReference::cast(m_insert.safeOpenObject().get());
  EXPECT_EQ(record(pInsert->layerId())->getName(), KaString(L"X|WALLS"));
}

TEST_F(XrefMapping, BindingListedRecordsCopiesThemIntoTheHostForGood)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  const KaDbObjectId walls = hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS");
  KaDbObjectIdArray ids;
  ids.append(hostRecord(&KaDbDatabase::getTextStyleTableId, L"X|NOTE"));
  ids.append(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR"));
  ASSERT_EQ(KaDbXRefManExt::bindRecords(ids, m_pHost.get()), eOk);
  const auto expectBound = [&] {
    const KaDbObjectId door = hostRecord(&KaDbDatabase::getBlockTableId, L"X$0$DOOR");
    ASSERT_FALSE(door.isNull());
    EXPECT_EQ(door.database(), m_pHost.get());
    EXPECT_FALSE(record(door)->isDependent());
    EXPECT_FALSE(hostRecord(&KaDbDatabase::getTextStyleTableId, L"X$0$NOTE").isNull());
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR").isNull());
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getTextStyleTableId, L"X|NOTE").isNull());
    // The reference draws its door with the bound one; the rest of it stays mapped.
    EXPECT_EQ(m_door, door);
    EXPECT_FALSE(hostRecord(&KaDbDatabase::getBlockTableId, L"X$0$KNOB").isNull());
    EXPECT_EQ(record(walls)->getName(), KaString(L"X$0$WALLS"));
    EXPECT_FALSE(record(walls)->isDependent());
    EXPECT_EQ(m_walls, walls);
    // The copy's knob is on the host's layer that stood for WALLS, not on a second copy of it.
    KaDbBlockTableRecordPtr pDoor = KaDbBlockTableRecord::cast(door.safeOpenObject().get());
    KaDbObjectIteratorPtr it = pDoor->newIterator();
    ASSERT_FALSE(it->done());
    EXPECT_EQ(KaDbEntity::cast(it->entity().get())->layerId(), walls);
  };
  expectBound();
  KaDbXRefMan::unload(block().get());
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  expectBound();

  // A record of a drawing that no reference of this host has loaded is not the host's to bind.
  KaDbDatabasePtr pOther = newDrawing();
  const KaDbObjectId foreign = addRecord(pOther->getTextStyleTableId(), KaDbTextStyleTableRecord::createObject(), L"F");
  KaDbSymbolTableRecordImpl::setXrefBlockIdOf(
      KaDbSymbolTableRecord::cast(foreign.safeOpenObject(KaDb::kForWrite).get()).get(), m_x);
  ids.setLogicalLength(0);
  ids.append(foreign);
  EXPECT_EQ(KaDbXRefManExt::bindRecords(ids, m_pHost.get()), eWrongDatabase);
}

// The drawing's layer state S: WALLS red.
void saveWallsState(KaDbDatabase* pDb, const KaDbObjectId& walls, const KaDbObjectId& linetype)
{
  KaDbObjectPtr pTable = pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite);
  pTable->createExtensionDictionary();
  KaDbDictionaryPtr pExtension = KaDbDictionary::cast(pTable->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  KaDbDictionaryPtr pStates = KaDbDictionary::createObject();
  pExtension->setAt(KaString(L"ACAD_LAYERSTATES"), pStates.get());
  KaSmartPtr<KaDbXrecord> pState = KaDbXrecord::createObject();
  pStates->setAt(KaString(L"S"), pState.get());
  KaResBufPtr pHead = KaResBuf::newRb(91, KaInt32(0xFFFF));
  KaResBufPtr pTail = pHead;
  const auto add = [&](KaResBufPtr p) {
    pTail->setNext(p.get());
    pTail = p;
  };
  add(KaResBuf::newRb(301, KaString()));
  add(KaResBuf::newRb(290, false));
  add(KaResBuf::newRb(302, KaString(L"0")));
  add(KaResBuf::newRb(330, walls));
  add(KaResBuf::newRb(90, KaInt32(0)));
  add(KaResBuf::newRb(62, KaInt16(1)));
  add(KaResBuf::newRb(370, KaInt16(-3)));
  add(KaResBuf::newRb(331, linetype));
  pState->setFromRbChain(pHead.get(), pDb);
}

TEST_F(XrefMapping, TheDrawingsLayerStatesAreListedInTheHostWhileItIsLoaded)
{
  saveWallsState(m_pX.get(), m_walls, m_dash);
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  KaDbLayerStateManagerPtr pManager = kadbGetLayerStateManager(m_pHost.get());
  KaArray<KaString> names;
  ASSERT_EQ(pManager->getLayerStateNames(names), eOk);
  ASSERT_EQ(names.length(), 1u);
  EXPECT_EQ(names[0], KaString(L"X__S"));
  EXPECT_TRUE(pManager->isDependentLayerState(KaString(L"X__S")));
  names.setLogicalLength(0);
  ASSERT_EQ(pManager->getLayerStateNames(names, true, false), eOk);
  EXPECT_EQ(names.length(), 0u);
  // Its layer by the host's name.
  KaArray<KaString> layers;
  ASSERT_EQ(pManager->getLayerStateLayers(layers, KaString(L"X__S")), eOk);
  ASSERT_EQ(layers.length(), 1u);
  EXPECT_EQ(layers[0], KaString(L"X|WALLS"));

  // A state of the host's own of that name is neither replaced nor taken by the unload.
  KaDbXRefMan::unload(block().get());
  EXPECT_FALSE(pManager->hasLayerState(KaString(L"X__S")));
  ASSERT_EQ(pManager->saveLayerState(KaString(L"X__S"), 0xFFFF), eOk);
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  EXPECT_FALSE(pManager->isDependentLayerState(KaString(L"X__S")));
  KaDbXRefMan::unload(block().get());
  EXPECT_TRUE(pManager->hasLayerState(KaString(L"X__S")));
}

TEST_F(XrefMapping, BindCopiesTheDrawingsLayerStatesNamedAsItsSymbols)
{
  struct Case
  {
    bool insert;
    const wchar_t* state;
    const wchar_t* layer;
  };
  const Case cases[] = {{false, L"X$0$S", L"X$0$WALLS"}, {true, L"S", L"WALLS"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.insert ? "insert" : "bind");
    if (&c != cases)
    {
      // Each case binds a fresh host.
      TearDown();
      SetUp();
    }
    saveWallsState(m_pX.get(), m_walls, m_dash);
    ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
    ASSERT_EQ(KaDbXRefMan::bind(block().get(), c.insert), eOk);
    KaDbLayerStateManagerPtr pManager = kadbGetLayerStateManager(m_pHost.get());
    EXPECT_FALSE(pManager->hasLayerState(KaString(L"X__S")));
    ASSERT_TRUE(pManager->hasLayerState(KaString(c.state)));
    EXPECT_FALSE(pManager->isDependentLayerState(KaString(c.state)));
    KaArray<KaString> layers;
    ASSERT_EQ(pManager->getLayerStateLayers(layers, KaString(c.state)), eOk);
    ASSERT_EQ(layers.length(), 1u);
    EXPECT_EQ(layers[0], KaString(c.layer));
  }
}

TEST_F(XrefMapping, ADrawingThatOutlivesItsHostHasItsOwnSymbolsBack)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  m_host.drawings.clear();
  m_pHost.release();
  EXPECT_EQ(KaDbXrefIdMapping::of(m_pX.get()), nullptr);
  EXPECT_TRUE(m_pX->xrefBlockId().isNull());
  EXPECT_EQ(m_walls.database(), m_pX.get());
  EXPECT_EQ(record(m_walls)->getName(), KaString(L"WALLS"));
  EXPECT_EQ(record(m_door)->getName(), KaString(L"DOOR"));
  EXPECT_EQ(record(m_door)->ownerId(), m_pX->getBlockTableId());
  EXPECT_FALSE(record(m_door)->isDependent());
  EXPECT_EQ(KaDbBlockReference::cast(m_insert.safeOpenObject().get())->layerId(), m_walls);
}

TEST_F(XrefMapping, WithVisRetainWhatTheDrawingNoLongerHasGoesAtTheNextLoad)
{
  KaDbBlockTableRecordPtr pBlock = block();
  const KaDbObjectId oldLayer = KaDbXRefManExt::addNewXRefDependentLayer(pBlock.get(), KaString(L"OLD"))->objectId();
  const KaDbObjectId oldLinetype =
      KaDbXRefManExt::addNewXRefDependentLinetype(pBlock.get(), KaString(L"OLDLT"))->objectId();
  // A linetype of the drawing's that only a kept layer of the host uses stays with it.
  const KaDbObjectId usedLinetype =
      KaDbXRefManExt::addNewXRefDependentLinetype(pBlock.get(), KaString(L"USED"))->objectId();
  const KaDbObjectId walls = KaDbXRefManExt::addNewXRefDependentLayer(pBlock.get(), KaString(L"WALLS"))->objectId();
  KaDbLayerTableRecord::cast(walls.safeOpenObject(KaDb::kForWrite).get())->setLinetypeObjectId(usedLinetype);
  pBlock.release();
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  EXPECT_TRUE(oldLayer.isErased());
  EXPECT_TRUE(oldLinetype.isErased());
  EXPECT_FALSE(walls.isErased());
  EXPECT_FALSE(usedLinetype.isErased());
  EXPECT_EQ(m_walls, walls);
  EXPECT_TRUE(record(walls)->isResolved());
}

TEST_F(XrefMapping, TheDrawingsScalesJoinTheHostsList)
{
  KaDbDictionaryPtr pList =
      KaDbDictionary::cast(m_pX->getScaleListDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  KaDbScalePtr pScale = KaDbScale::createObject();
  pScale->setScaleName(KaString(L"1:7"));
  pScale->setPaperUnits(1);
  pScale->setDrawingUnits(7);
  const KaDbObjectId scale = pList->setAt(KaString(L"X7"), pScale.get());
  pScale.release();
  pList.release();
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  // The drawing's scale stands for the host's copy; its list is still its own.
  EXPECT_EQ(scale.database(), m_pHost.get());
  EXPECT_EQ(KaDbScale::cast(scale.safeOpenObject().get())->scaleName(), KaString(L"1:7"));
  EXPECT_EQ(m_pX->getScaleListDictionaryId(false).database(), m_pX.get());
}

TEST_F(XrefMapping, VisRetainModeLetsTheDrawingsLayerColourThroughUnlessTheHostOverridesIt)
{
  const auto hostColour = [&] {
    return KaDbLayerTableRecord::cast(hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS").safeOpenObject().get())
        ->colorIndex();
  };
  m_host.setVISRETAINMODE(1 << KaXRefLayerPropertyOverride::kColor);
  setSourceColour(1);
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  EXPECT_EQ(hostColour(), 1);
  KaDbXRefMan::unload(block().get());
  setSourceColour(3);
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  EXPECT_EQ(hostColour(), 3);
  // The host's own colour, recorded as its override, stays.
  const KaDbObjectId walls = hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS");
  KaDbLayerTableRecord::cast(walls.safeOpenObject(KaDb::kForWrite).get())->setColorIndex(5);
  KaXRefLayerPropertyOverride::addXRefLayerOverride(walls, KaXRefLayerPropertyOverride::kColor);
  KaDbXRefMan::unload(block().get());
  setSourceColour(6);
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  EXPECT_EQ(hostColour(), 5);
  m_host.setVISRETAINMODE(0);
}

TEST_F(XrefMapping, VisRetainDecidesWhetherTheHostsLayerKeepsItsProperties)
{
  for (const bool retain : {true, false})
  {
    SCOPED_TRACE(retain ? "VISRETAIN on" : "VISRETAIN off");
    m_pHost->setVISRETAIN(retain);
    ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
    const KaDbObjectId walls = hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS");
    KaDbLayerTableRecord::cast(walls.safeOpenObject(KaDb::kForWrite).get())->setIsFrozen(true);
    KaDbXRefMan::unload(block().get());
    expectUnlisted();
    // Unloading keeps the host's layer only with VISRETAIN on.
    EXPECT_EQ(hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS").isNull(), !retain);
    ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
    expectMapped();
    EXPECT_EQ(KaDbLayerTableRecord::cast(m_walls.safeOpenObject().get())->isFrozen(), retain);
    KaDbXRefMan::unload(block().get());
  }
}

TEST_F(XrefMapping, DetachTakesEveryListedAndCopiedRecord)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  const KaDbObjectId walls = hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS");
  const KaDbObjectId dash = hostRecord(&KaDbDatabase::getLinetypeTableId, L"X|DASH");
  ASSERT_EQ(KaDbXRefMan::detach(block().get()), eOk);
  EXPECT_TRUE(walls.isErased());
  EXPECT_TRUE(dash.isErased());
  expectUnlisted();
}

TEST_F(XrefMapping, RestoringTheOriginalSymbolsAndForwardingAgain)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  m_pX->restoreOriginalXrefSymbols();
  expectOwnSymbols();
  // The host's copy of the layer stays: only a detach or an unload without VISRETAIN takes it.
  EXPECT_FALSE(hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS").isNull());
  // The drawing still knows its block, so its symbols can be mapped again.
  EXPECT_EQ(m_pX->xrefBlockId(), m_x);
  m_pX->restoreForwardingXrefSymbols();
  expectMapped();
  // The drawing's own members and the reference operations' are one and the same.
  KaDbXrefSymbols::restoreOriginalXrefSymbols(m_pX.get());
  expectOwnSymbols();
  KaDbXrefSymbols::restoreForwardingXrefSymbols(m_pX.get());
  expectMapped();
  // Twice in a row is the same as once.
  m_pX->restoreForwardingXrefSymbols();
  expectMapped();
  EXPECT_THROW(m_pHost->restoreForwardingXrefSymbols(), KaError);
  // An unloaded drawing is not the host's to list again.
  KaDbXRefMan::unload(block().get());
  EXPECT_THROW(m_pX->restoreForwardingXrefSymbols(), KaError);
  expectUnlisted();
}

TEST_F(XrefMapping, UndoOfALoadAndOfAnUnloadInTheHost)
{
  m_pHost->disableUndoRecording(false);
  m_pHost->startUndoRecord();
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  expectMapped();
  m_pHost->undo();
  // Not loaded, and nothing of the drawing in the host.
  expectUnlisted();
  EXPECT_TRUE(hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS").isNull());
  EXPECT_FALSE(block()->isResolved());
  m_pHost->redo();
  EXPECT_EQ(block()->xrefDatabase(), m_pX.get());
  {
    SCOPED_TRACE("redo of the load");
    expectMapped();
  }

  m_pHost->startUndoRecord();
  KaDbXRefMan::unload(block().get());
  expectUnlisted();
  m_pHost->undo();
  // Loaded again as it was, with the host's records standing for the drawing's.
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block().get())->m_pXrefDatabase, m_pX.get());
  expectMapped();
  EXPECT_FALSE(block()->isUnloaded());
}

TEST_F(XrefMapping, UndoOfABindAndOfADetachInTheHost)
{
  m_pHost->disableUndoRecording(false);
  m_pHost->startUndoRecord();
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  for (const bool detach : {false, true})
  {
    SCOPED_TRACE(detach ? "detach" : "bind");
    m_pHost->startUndoRecord();
    if (detach)
      ASSERT_EQ(KaDbXRefMan::detach(block().get()), eOk);
    else
      ASSERT_EQ(KaDbXRefMan::bind(block().get(), false), eOk);
    EXPECT_TRUE(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR").isNull());
    m_pHost->undo();
    ASSERT_FALSE(m_x.isErased());
    EXPECT_TRUE(block()->isFromExternalReference());
    EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block().get())->m_pXrefDatabase, m_pX.get());
    expectMapped();
  }
}

TEST_F(XrefMapping, UndoOfBindingRecordsShowsTheReferenceAsBefore)
{
  m_pHost->disableUndoRecording(false);
  ASSERT_NO_FATAL_FAILURE(loadBindDoorAndWallsAndUndoTheBind());
  EXPECT_FALSE(static_cast<KaDbStub*>(m_door)->isSet(kStubXrefForwarded));
  EXPECT_FALSE(static_cast<KaDbStub*>(m_walls)->isSet(kStubXrefForwarded));
  // A reload copies nothing bound any more.
  KaDbXRefMan::unload(block().get());
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  expectMapped();
}

TEST_F(XrefMapping, UndoOfARestoreBringsTheMappingBack)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  m_pX->disableUndoRecording(false);
  m_pX->startUndoRecord();
  KaDbXrefSymbols::restoreOriginalXrefSymbols(m_pX.get());
  EXPECT_EQ(KaDbXrefIdMapping::of(m_pX.get()), nullptr);
  EXPECT_EQ(m_walls.database(), m_pX.get());
  m_pX->undo();
  // The mapping with its forwarding is back (the names are the records' own undo).
  ASSERT_NE(KaDbXrefIdMapping::of(m_pX.get()), nullptr);
  EXPECT_EQ(m_walls.database(), m_pHost.get());
  EXPECT_EQ(m_walls, hostRecord(&KaDbDatabase::getLayerTableId, L"X|WALLS"));
  KaDbIdPair pair(m_walls, KaDbObjectId(), false);
  EXPECT_TRUE(KaDbXrefIdMapping::of(m_pX.get())->compute(pair));
  EXPECT_EQ(KaDbXrefIdMapping::of(m_pX.get())->insertingXrefBlockId(), m_x);
  // Redo takes it down again.
  m_pX->redo();
  EXPECT_EQ(KaDbXrefIdMapping::of(m_pX.get()), nullptr);
  EXPECT_EQ(m_walls.database(), m_pX.get());
}

TEST_F(XrefMapping, ASavedMappingReadsBackPairByPair)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  KaDbIdMapping* pMapping = KaDbXrefIdMapping::of(m_pX.get());
  ASSERT_NE(pMapping, nullptr);
  m_pX->disableUndoRecording(false);
  m_pX->startUndoRecord();
  KaDbXrefSymbols::writeRestoreOriginalXrefSymbolsUndo(pMapping);
  KaDbXrefSymbols::writeRestoreForwardingXrefSymbols(m_pX.get());
  // Record 13 replayed first (newest first) takes the mapping down; record 12 puts the saved one up.
  m_pX->undo();
  KaDbIdMapping* pBack = KaDbXrefIdMapping::of(m_pX.get());
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->deepCloneContext(), KaDb::kDcSymTableMerge);
  EXPECT_EQ(pBack->origDb(), m_pX.get());
  EXPECT_EQ(pBack->destDb(), m_pHost.get());
  KaDbIdPair pair(m_dash, KaDbObjectId(), false);
  ASSERT_TRUE(pBack->compute(pair));
  EXPECT_EQ(pair.value(), hostRecord(&KaDbDatabase::getLinetypeTableId, L"X|DASH"));
  EXPECT_TRUE(pair.isCloned());
  EXPECT_EQ(m_dash.database(), m_pHost.get());
}
} // namespace

namespace
{
TEST_F(XrefMapping, UndoGivesTheDrawingsRecordsBackTheNamesTheyWoreInTheHost)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  m_pHost->disableUndoRecording(false);
  m_pHost->startUndoRecord();
  KaDbXrefSymbols::writeXrefDependentRecordsNamesUndo(m_pHost.get(), m_pX.get());
  // Taken back without the host's undo: only the record of the names can list them again.
  KaDbXrefSymbols::restoreOriginalXrefSymbols(m_pX.get());
  expectOwnSymbols();
  m_pHost->undo();
  EXPECT_EQ(record(m_door)->getName(), KaString(L"X|DOOR"));
  EXPECT_TRUE(record(m_door)->isDependent());
  EXPECT_EQ(record(m_door)->ownerId(), m_pHost->getBlockTableId());
  EXPECT_EQ(KaDbXRefManExt::getSymbolTableRecordXrefBlockId(record(m_door).get()), m_x);
  EXPECT_EQ(ownName(m_note), KaString(L"X|NOTE"));
  // Redo gives the drawing its own names and tables back.
  m_pHost->redo();
  EXPECT_EQ(record(m_door)->getName(), KaString(L"DOOR"));
  EXPECT_FALSE(record(m_door)->isDependent());
  EXPECT_EQ(record(m_door)->ownerId(), m_pX->getBlockTableId());
  EXPECT_EQ(ownName(m_note), KaString(L"NOTE"));
}

TEST_F(XrefMapping, UndoOfABindOfSymbolsTakesTheDrawingsOwnStepBack)
{
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  const KaDbObjectId extra = addRecord(m_pX->getLayerTableId(), KaDbLayerTableRecord::createObject(), L"EXTRA");
  m_pX->disableUndoRecording(false);
  m_pHost->disableUndoRecording(false);
  // A step of the drawing's own, listed in the host's record of a bind of symbols.
  m_pX->startUndoRecord();
  KaDbSymbolTableRecord::cast(extra.safeOpenObject(KaDb::kForWrite).get())->setName(KaString(L"MORE"));
  m_pHost->startUndoRecord();
  KaDbXrefSymbols::writeXbindUndo(m_pHost.get(), {m_x, m_pHost->getModelSpaceId()}, false);
  m_pHost->undo();
  EXPECT_EQ(record(extra)->getName(), KaString(L"EXTRA"));
  EXPECT_TRUE(m_pX->hasRedo());
  m_pHost->redo();
  EXPECT_EQ(record(extra)->getName(), KaString(L"MORE"));
  // A block whose drawing has nothing to undo stops the host's undo with the drawing's error.
  m_pHost->startUndoRecord();
  KaDbXrefSymbols::writeXbindUndo(m_pHost.get(), {m_x}, false);
  m_pX->undo();
  while (m_pX->hasUndo())
    m_pX->undo();
  try
  {
    m_pHost->undo();
    ADD_FAILURE() << "the drawing had no step to undo";
  }
  catch (const KaError& error)
  {
    EXPECT_EQ(error.code(), eUndoOperationNotAvailable);
  }
}

TEST_F(XrefMapping, UndoOfBindingSymbolsOfADrawingThatRecordsUndoShowsItAsBefore)
{
  m_pHost->disableUndoRecording(false);
  m_pX->disableUndoRecording(false);
  ASSERT_NO_FATAL_FAILURE(loadBindDoorAndWallsAndUndoTheBind());
  // The drawing's own step of the bind went back with the host's.
  EXPECT_TRUE(m_pX->hasRedo());
}

TEST_F(XrefMapping, ASaveLetsGoOfTheLayerStatesTakenOverFromALoadedReference)
{
  saveWallsState(m_pX.get(), m_walls, m_dash);
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  KaDbLayerStateManagerPtr pManager = kadbGetLayerStateManager(m_pHost.get());
  ASSERT_TRUE(pManager->hasLayerState(KaString(L"X__S")));
  // A state of the host's own stays.
  ASSERT_EQ(pManager->saveLayerState(KaString(L"MINE"), 0xFFFF), eOk);
  {
    KaDbBlockTableRecordPtr pBlock = block();
    pBlock->convertForSave(KaDb::kDHL_CURRENT);
  }
  EXPECT_FALSE(pManager->hasLayerState(KaString(L"X__S")));
  EXPECT_TRUE(pManager->hasLayerState(KaString(L"MINE")));
  // The next load takes it over again.
  KaDbXRefMan::unload(block().get());
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  EXPECT_TRUE(pManager->hasLayerState(KaString(L"X__S")));
  EXPECT_TRUE(pManager->isDependentLayerState(KaString(L"X__S")));
}
} // namespace

namespace
{
TEST_F(XrefMapping, RestoringWithoutABlockTakesBackWhatAHostListsAndLeavesNestedRecordsAlone)
{
  // A text style the drawing has from a reference nested in it.
  const KaDbObjectId nested = addBlock(m_pX.get(), L"Y");
  const KaDbObjectId yStyle = addRecord(m_pX->getTextStyleTableId(), KaDbTextStyleTableRecord::createObject(), L"Y|T");
  KaDbSymbolTableRecordImpl::setXrefBlockIdOf(
      KaDbSymbolTableRecord::cast(yStyle.safeOpenObject(KaDb::kForWrite).get()).get(), nested);
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  ASSERT_EQ(ownName(m_note), KaString(L"X|NOTE"));
  KaDbClone::restoreOriginalXrefStyles(m_pX->getTextStyleTableId());
  KaDbClone::restoreOriginalXrefBlocks(m_pX->getBlockTableId());
  EXPECT_EQ(ownName(m_note), KaString(L"NOTE"));
  EXPECT_EQ(record(m_note)->ownerId(), m_pX->getTextStyleTableId());
  EXPECT_EQ(record(m_door)->getName(), KaString(L"DOOR"));
  EXPECT_FALSE(record(m_door)->isDependent());
  // The nested reference's record keeps its name and its block.
  EXPECT_EQ(record(yStyle)->getName(), KaString(L"Y|T"));
  EXPECT_TRUE(record(yStyle)->isDependent());
}

TEST_F(XrefMapping, TheBlocksAnInsertReachesAreCollectedOnceEach)
{
  // The door holds an insert of itself as well as the knob.
  addInsert(m_door, m_door, KaDbObjectId());
  std::set<KaDbObjectId> blocks;
  KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(m_pX->getModelSpaceId().safeOpenObject().get());
  KaDbClone::recursiveCollectReferencedTableRecords(pModel.get(), blocks);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_TRUE(blocks.count(m_door));
  EXPECT_TRUE(blocks.count(table(m_pX->getBlockTableId())->getAt(KaString(L"KNOB"))));
  EXPECT_THROW(KaDbClone::recursiveCollectReferencedTableRecords(nullptr, blocks), KaError);
}
} // namespace

namespace
{
TEST_F(XrefMapping, RedoOfAnUndoneBindBindsAgain)
{
  m_pHost->disableUndoRecording(false);
  m_pHost->startUndoRecord();
  ASSERT_EQ(KaDbXRefMan::load(block().get()), eOk);
  m_pHost->startUndoRecord();
  ASSERT_EQ(KaDbXRefMan::bind(block().get(), false), eOk);
  ASSERT_FALSE(hostRecord(&KaDbDatabase::getBlockTableId, L"X$0$DOOR").isNull());
  m_pHost->undo();
  expectMapped();
  m_pHost->redo();
  EXPECT_FALSE(block()->isFromExternalReference());
  EXPECT_FALSE(hostRecord(&KaDbDatabase::getBlockTableId, L"X$0$DOOR").isNull());
  EXPECT_TRUE(hostRecord(&KaDbDatabase::getBlockTableId, L"X|DOOR").isNull());
  EXPECT_EQ(record(m_door)->getName(), KaString(L"DOOR"));
}
} // namespace
