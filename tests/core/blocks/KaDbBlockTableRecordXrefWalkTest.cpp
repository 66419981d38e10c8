/*
 * Checks that iterating or measuring an xref block reaches the model space of its loaded drawing,
 * while draw order, audit, annotative processing and wblock stay on the block's own entity list.
 * The base fixture builds a host drawing and an x.dwg whose model space differs from what the
 * host's block holds, so the ids returned tell which list was walked. Tests link the two
 * themselves, usually through load(); until then the block shows its single own entity. A derived
 * fixture adds boxes of known size, so the same choice shows up as coordinates.
 */
#include "../xref/KaXrefTestDrawings.h"
#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBTROptLayersCheck.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDbSortentsTable.h"
#include "KaDbXRefMan.h"
#include "KaDbXRefManExt.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The walk over a loaded external reference's block shows the referenced drawing's model space, while
// what keeps, saves or changes the host's block walks the block's own list.
namespace
{
namespace fs = std::filesystem;
using xreftest::addBlock;
using xreftest::addInsert;

// The direction has to match the end the iterator was opened at: one that starts at the last
// entity is stepped with forward false and gives the ids in reverse.
std::vector<KaDbObjectId> walk(KaDbObjectIteratorPtr it, bool forward = true)
{
  std::vector<KaDbObjectId> ids;
  for (; !it->done(); it->step(forward))
    ids.push_back(it->objectId());
  return ids;
}

// m_referenced holds the two insert ids in x.dwg's model space and m_own the one insert inside the
// host's block X. The sets share no id, so comparing a walk with either one settles where it went.
class XrefWalk : public KaCoreTest
{
public:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The process id keeps test processes running side by side out of each other's directory.
    m_dir = fs::temp_directory_path() / ("ka-xref-walk-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // The files hold a single character and are no drawings; the contents come from
    // m_host.drawings. Their presence still counts, since load() fails once x.dwg is deleted.
    for (const char* name : {"host.dwg", "x.dwg"})
      std::ofstream(m_dir / name) << "x";
    m_pHost = xreftest::newDrawing(m_host);
    m_pHost->setFilename(KaString((m_dir / "host.dwg").c_str()));

    // x.dwg: two inserts of its DOOR in model space.
    KaDbDatabasePtr pX = xreftest::newDrawing(m_host);
    const KaDbObjectId door = addBlock(pX.get(), L"DOOR");
    m_referenced = {addInsert(pX->getModelSpaceId(), door), addInsert(pX->getModelSpaceId(), door)};
    m_host.drawings["x.dwg"] = pX;

    // The host's reference X holds one entity of its own, standing in for the drawing.
    KaDbBlockTableRecordPtr pBlock =
        KaDbXRefManExt::addNewXRefDefBlock(m_pHost.get(), KaString(L"x.dwg"), KaString(L"X"), false);
    m_x = pBlock->objectId();
    // Gives up the open block first, because the next steps reach it through its id.
    pBlock.release();
    m_own = addInsert(m_x, addBlock(m_pHost.get(), L"MARK"));
    addInsert(m_pHost->getModelSpaceId(), m_x);
  }
  void TearDown() override
  {
    m_host.drawings.clear();
    m_pHost.release();
    fs::remove_all(m_dir);
    KaCoreTest::TearDown();
  }
  KaDbBlockTableRecordPtr block(KaDb::OpenMode mode = KaDb::kForRead)
  {
    // Opens X anew on each call. Used as a temporary, the pointer is gone at the end of the
    // statement, so a later call can ask for another mode.
    return KaDbBlockTableRecord::cast(m_x.safeOpenObject(mode).get());
  }
  KaDbDatabase* xrefDrawing() { return m_host.drawings["x.dwg"].get(); }
  // A failed assertion here ends load() but not the calling test.
  void load() { ASSERT_EQ(KaDbXRefMan::load(block(KaDb::kForWrite).get()), eOk); }
  std::vector<KaDbObjectId> referencedModelSpace()
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(xrefDrawing()->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
    // Reads the list of x.dwg's model space directly, so this result does not depend on the
    // redirection under test.
    return walk(KaDbBlockTableRecordImpl::newEntityListIterator(pModel.get(), true, false));
  }

  KaStaticRxObject<KaXrefTestHost> m_host;
  KaDbDatabasePtr m_pHost;
  fs::path m_dir;
  KaDbObjectId m_x;
  KaDbObjectId m_own;
  std::vector<KaDbObjectId> m_referenced;
};
} // namespace

TEST_F(XrefWalk, ALoadedReferenceWalksTheReferencedModelSpace)
{
  load();
  KaDbBlockTableRecordPtr pBlock = block();
  // The linked database is the very object registered in SetUp, which is why ids from the walk can
  // be compared with m_referenced.
  ASSERT_EQ(pBlock->xrefDatabase(), xrefDrawing());
  const std::vector<KaDbObjectId> backwards(m_referenced.rbegin(), m_referenced.rend());
  struct Case
  {
    const char* what;
    bool atBeginning;
    bool sorted;
    std::vector<KaDbObjectId> expected;
  };
  // With m_referenced as {a, b}, the walks must give a b, then b a, then a b again, since no draw
  // order was set in x.dwg.
  const Case cases[] = {
      {"forward", true, false, m_referenced},
      {"from the end", false, false, backwards},
      {"in draw order", true, true, m_referenced},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // atBeginning serves twice: it picks the starting end and the direction of the steps.
    EXPECT_EQ(walk(pBlock->newIterator(c.atBeginning, true, c.sorted), c.atBeginning), c.expected);
  }
  // The block's own list is still there for what keeps the host.
  EXPECT_EQ(walk(KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get())), std::vector<KaDbObjectId>{m_own});
}

TEST_F(XrefWalk, ReferencesWithoutALoadedDrawingWalkTheirOwnList)
{
  struct Case
  {
    const char* what;
    // A plain function pointer takes lambdas without captures, so the fixture is passed in as an
    // argument.
    void (*prepare)(XrefWalk&);
  };
  const Case cases[] = {
      {"never loaded", [](XrefWalk&) {}},
      {"unloaded", [](XrefWalk& t) {
         t.load();
         KaDbXRefMan::unload(t.block(KaDb::kForWrite).get());
       }},
      {"drawing not found", [](XrefWalk& t) {
         // The drawing stays registered in m_host; removing the file is enough to make load report
         // eFileNotFound.
         fs::remove(t.m_dir / "x.dwg");
         EXPECT_EQ(KaDbXRefMan::load(t.block(KaDb::kForWrite).get()), eFileNotFound);
       }},
      {"marked unloaded while linked", [](XrefWalk& t) {
         t.load();
         // Sets the flag without calling unload, so the walk has to heed the flag and not just the
         // presence of a linked drawing.
         t.block(KaDb::kForWrite)->setIsUnloaded(true);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp, so each case first tears that state down and builds a
    // fresh one. The ids change with it, which is why m_own is read afterwards.
    TearDown();
    SetUp();
    c.prepare(*this);
    EXPECT_EQ(walk(block()->newIterator()), std::vector<KaDbObjectId>{m_own});
  }
}

TEST_F(XrefWalk, ADrawingWithoutModelSpaceIsAnError)
{
  KaDbDatabasePtr pEmpty = m_host.createDatabase(false);
  KaDbBlockTableRecordPtr pBlock = block(KaDb::kForWrite);
  // Links the database by hand instead of through load(), so the block has a drawing that offers
  // no model space to walk.
  KaDbBlockTableRecordImpl::setXRefDatabase(pBlock.get(), pEmpty.get());
  EXPECT_NE(kaResultOf([&] { pBlock->newIterator(); }), eOk);
  // Breaks the link while pEmpty still exists; it is a local, and the host's block outlives it.
  KaDbBlockTableRecordImpl::setXRefDatabase(pBlock.get(), nullptr);
}

TEST_F(XrefWalk, WhatChangesTheHostsBlockKeepsToItsOwnList)
{
  load();
  const std::vector<KaDbObjectId> before = referencedModelSpace();
  {
    // The draw order of the block orders the host's entities, never the other drawing's.
    KaDbBlockTableRecordPtr pBlock = block(KaDb::kForWrite);
    KaDbSortentsTablePtr pOrder = pBlock->getSortentsTable(KaDb::kForWrite, true);
    // Both calls pass the same handle, so the entity alone makes the difference: the block's own
    // is accepted, the one from x.dwg is refused although newIterator would show it.
    EXPECT_EQ(kaResultOf([&] { pOrder->setAbsoluteDrawOrder({{KaDbHandle(0x7000), m_own}}); }), eOk);
    EXPECT_NE(kaResultOf([&] { pOrder->setAbsoluteDrawOrder({{KaDbHandle(0x7000), m_referenced[0]}}); }), eOk);
  }
  {
    // The audit of the host's block repairs the host alone.
    KaDbAuditInfo audit;
    // With fixing on, the audit may write, so a walk into x.dwg could alter it; the comparison
    // with the earlier snapshot covers that.
    audit.setFixErrors(true);
    block(KaDb::kForWrite)->audit(&audit);
  }
  {
    // Annotative post-processing looks at the block's own entities only.
    int count = -1;
    // The count starts at -1, so a 0 shows that the call really set it.
    EXPECT_EQ(block(KaDb::kForWrite)->postProcessAnnotativeBTR(count, true), eOk);
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(referencedModelSpace(), before);
  for (const KaDbObjectId& id : before)
    EXPECT_EQ(id.database(), xrefDrawing());
  EXPECT_EQ(walk(KaDbBlockTableRecordImpl::newEntityListIterator(block().get())), std::vector<KaDbObjectId>{m_own});
}

TEST_F(XrefWalk, AWriteBlockOfTheReferenceTakesTheBlocksOwnEntities)
{
  load();
  KaDbDatabasePtr pOut = m_pHost->wblock(m_x);
  ASSERT_FALSE(pOut.isNull());
  KaDbBlockTableRecordPtr pModel =
      KaDbBlockTableRecord::cast(pOut->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
  const std::vector<KaDbObjectId> copied = walk(pModel->newIterator());
  // The own list yields one copy; the referenced model space would have yielded two.
  ASSERT_EQ(copied.size(), 1u);
  KaSmartPtr<KaDbBlockReference> pCopy = KaDbBlockReference::cast(copied[0].safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pCopy.isNull());
  KaDbBlockTableRecordPtr pMark =
      KaDbBlockTableRecord::cast(pCopy->blockTableRecord().safeOpenObject(KaDb::kForRead).get());
  // Copies have new ids in the new database, so the entity is recognised by its block's name: MARK
  // comes from the host, DOOR would mean x.dwg.
  EXPECT_EQ(pMark->getName(), KaString(L"MARK"));
  EXPECT_EQ(referencedModelSpace(), m_referenced);
}

namespace
{
// An entity whose extents are a fixed box: enough to measure what a block walks.
class KaBoxEntity : public KaDbEntity
{
public:
  // Set while XrefExtents is set up and null otherwise; boxes can be created and identified during
  // that span alone.
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new KaBoxEntity), kKaRxObjAttach); }
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override
  {
    extents = KaGeExtents3d(low, high);
    return eOk;
  }
  KaGePoint3d low, high;
};

class XrefExtents : public XrefWalk
{
public:
  void SetUp() override
  {
    // Registration has to precede the create() call below, which goes through this descriptor.
    KaBoxEntity::g_pDesc = newKaRxClass(L"KaBoxEntity", KaDbEntity::desc(), &KaBoxEntity::pseudoConstructor, 0, 0, 0,
                                        L"KABOXENTITY", L"Tests");
    XrefWalk::SetUp();
    // x.dwg: a box from (2,1,0) to (4,3,0) beside its inserts of the empty DOOR, its base at (1,0,0).
    KaDbDatabase* pX = xrefDrawing();
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pX->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaBoxEntity> pBox(static_cast<KaBoxEntity*>(KaBoxEntity::g_pDesc->create().get()));
    pBox->low = KaGePoint3d(2, 1, 0);
    pBox->high = KaGePoint3d(4, 3, 0);
    pModel->appendKaDbEntity(pBox.get());
    pX->setINSBASE(KaGePoint3d(1, 0, 0));
    KaDbBlockTableRecordPtr pSpace =
        KaDbBlockTableRecord::cast(m_pHost->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    // A second insert of X, besides the one from the base fixture, with a known position and its
    // id kept for measuring.
    KaSmartPtr<KaDbBlockReference> pInsert = KaDbBlockReference::createObject();
    m_insert = pSpace->appendKaDbEntity(pInsert.get());
    pInsert->setBlockTableRecord(m_x);
    pInsert->setPosition(KaGePoint3d(10, 0, 0));
  }
  void TearDown() override
  {
    // The drawings holding boxes are released here, before the class those boxes belong to is
    // deleted.
    XrefWalk::TearDown();
    deleteKaRxClass(KaBoxEntity::g_pDesc);
    KaBoxEntity::g_pDesc = nullptr;
  }
  KaSmartPtr<KaDbBlockReference> insert()
  {
    return KaSmartPtr<KaDbBlockReference>(KaDbBlockReference::cast(m_insert.safeOpenObject(KaDb::kForRead).get()));
  }
  // extents is taken by reference because callers fill it in the first argument of the same call;
  // a copy could be made before the measuring ran.
  static void expectBox(KaResult res, const KaGeExtents3d& extents, const KaGePoint3d& low, const KaGePoint3d& high)
  {
    ASSERT_EQ(res, eOk);
    EXPECT_TRUE(extents.minPoint().isEqualTo(low)) << extents.minPoint().x << " " << extents.minPoint().y;
    EXPECT_TRUE(extents.maxPoint().isEqualTo(high)) << extents.maxPoint().x << " " << extents.maxPoint().y;
  }
  KaDbObjectId m_insert;
};
} // namespace

TEST_F(XrefExtents, ALoadedReferenceMeasuresItsDrawingFromItsBase)
{
  load();
  KaGeExtents3d extents;
  // The block: the referenced model space less the drawing's base point.
  expectBox(block()->getGeomExtents(extents), extents, {1, 1, 0}, {3, 3, 0});
  // The box from (2,1,0) to (4,3,0) less the base (1,0,0) gives (1,1,0) to (3,3,0). The inserts of
  // the empty DOOR add nothing.
  expectBox(block()->geomExtentsBestFit(extents, KaGeMatrix3d()), extents, {1, 1, 0}, {3, 3, 0});
  // The insert: the base point lands on its position.
  expectBox(insert()->getGeomExtents(extents), extents, {11, 1, 0}, {13, 3, 0});
  // Adding the position (10,0,0) gives (11,1,0) to (13,3,0). The variable is reused, so a call
  // that merged into the old box instead of replacing it would leave the minimum x at 1.
  expectBox(insert()->geomExtentsBestFit(extents, KaGeMatrix3d()), extents, {11, 1, 0}, {13, 3, 0});
  // Measuring leaves no block marked as being measured.
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block().get())->getFlags(KaDbBlockTableRecordImpl::kExtentsReentered), 0);
}

TEST_F(XrefExtents, AReferenceWithoutItsDrawingHasNoExtentsOfIt)
{
  struct Case
  {
    const char* what;
    void (*prepare)(XrefExtents&);
  };
  const Case cases[] = {
      {"never loaded", [](XrefExtents&) {}},
      {"unloaded", [](XrefExtents& t) {
         t.load();
         KaDbXRefMan::unload(t.block(KaDb::kForWrite).get());
       }},
      {"drawing not found", [](XrefExtents& t) {
         fs::remove(t.m_dir / "x.dwg");
         EXPECT_EQ(KaDbXRefMan::load(t.block(KaDb::kForWrite).get()), eFileNotFound);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.prepare(*this);
    KaGeExtents3d extents;
    // The block's own list holds only an insert of an empty block; the insert has no box of its own.
    EXPECT_EQ(block()->getGeomExtents(extents), eInvalidExtents);
    // The insert must fail, but with no particular code demanded.
    EXPECT_NE(insert()->getGeomExtents(extents), eOk);
  }
}

TEST_F(XrefExtents, TheHostsDependentLayerDecidesWhetherAnEntityOfTheDrawingIsFrozen)
{
  // x.dwg: a second box on its WALLS layer, frozen there; the host's X|WALLS stands for it once loaded.
  KaDbDatabase* pX = xrefDrawing();
  KaSmartPtr<KaDbLayerTableRecord> pWalls = KaDbLayerTableRecord::createObject();
  pWalls->setIsFrozen(true);
  const KaDbObjectId walls =
      xreftest::addRecord(pX->getLayerTableId(), KaSmartPtr<KaDbSymbolTableRecord>(pWalls.get()), L"WALLS");
  pWalls.release();
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pX->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaBoxEntity> pBox(static_cast<KaBoxEntity*>(KaBoxEntity::g_pDesc->create().get()));
    pBox->low = KaGePoint3d(2, 1, 0);
    pBox->high = KaGePoint3d(9, 5, 0);
    pModel->appendKaDbEntity(pBox.get());
    // Set once the box is in x.dwg, the database the layer id belongs to.
    pBox->setLayer(walls);
  }
  // Loading waits until WALLS exists in x.dwg, since the lookup below expects its dependent layer
  // in the host.
  load();
  KaSmartPtr<KaDbSymbolTable> pLayers = xreftest::table(m_pHost->getLayerTableId());
  const KaDbObjectId dependent = pLayers->getAt(L"X|WALLS");
  pLayers.release();
  ASSERT_FALSE(dependent.isNull());
  struct Case
  {
    const char* what;
    bool hostFrozen;
    unsigned options;
    KaGePoint3d high;
  };
  // Both boxes start at (2,1,0), so the low corner stays (1,1,0) and the high corner tells what
  // was counted. With the WALLS box it is (9,5,0) less the base, (8,5,0); without it, (4,3,0) less
  // the base, (3,3,0). The first case counts a box whose layer is frozen in x.dwg, so the host's
  // flag decides.
  const Case cases[] = {
      {"thawed in the host, frozen in its drawing", false, KaDbBTROptLayersCheck::kSkipFrozen, {8, 5, 0}},
      {"frozen in the host", true, KaDbBTROptLayersCheck::kSkipFrozen, {3, 3, 0}},
      {"frozen in the host, nothing left out", true, 0, {8, 5, 0}},
  };
  // No fresh fixture is needed, because each case sets the host layer's flag outright.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The temporary closes the layer at the end of the statement, before the block is measured.
    KaSmartPtr<KaDbLayerTableRecord>(KaDbLayerTableRecord::cast(dependent.safeOpenObject(KaDb::kForWrite).get()))
        ->setIsFrozen(c.hostFrozen);
    KaGeExtents3d extents;
    expectBox(KaDbBlockTableRecordImpl::getGeomExtents(block().get(), extents, c.options), extents, {1, 1, 0}, c.high);
  }
}
