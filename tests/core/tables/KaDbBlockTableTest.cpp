/*
 * Tests a block table that holds its model-space and paper-space ids in two slots apart from its
 * list of other entries. Plain objects stand in for blocks, and the helpers write them straight
 * into the implementation object, so tests can build states that the public add call refuses. The
 * tests then check what iteration, lookup, filing, end-of-load cleanup and audit make of the slots
 * and the list.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableIterator.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaMemoryDwgFiler.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"
#include "KaTablesTestHost.h"

namespace
{
class BlockTable : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pTable = KaDbBlockTable::createObject();
    // Entering the id in the database's own table list lets calls on the database, such as
    // getModelSpaceId, reach this table.
    KaDbDatabaseImpl::getImpl(m_pDb.get())->m_tableIds[KaDbDatabaseImpl::kBlockTable] = m_pDb->addKaDbObject(m_pTable);
  }
  void TearDown() override
  {
    m_pTable.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbBlockTableImpl* impl() { return KaDbBlockTableImpl::getImpl(m_pTable.get()); }
  // An object standing for a block (block records are not built), appended as a file read appends.
  KaDbObjectId item()
  {
    // The table's id is passed as the owner; the entry joins the list only through pushBack.
    const KaDbObjectId id = m_pDb->addKaDbObject(newObject(), m_pTable->objectId());
    impl()->pushBack(id);
    return id;
  }
  // The same, in the model-space or paper-space slot.
  void slots(KaDbObjectId& ms, KaDbObjectId& ps)
  {
    ms = m_pDb->addKaDbObject(newObject(), m_pTable->objectId());
    ps = m_pDb->addKaDbObject(newObject(), m_pTable->objectId());
    impl()->m_modelSpaceId = ms;
    impl()->m_paperSpaceId = ps;
  }
  std::vector<KaDbObjectId> walk(bool forward)
  {
    std::vector<KaDbObjectId> ids;
    KaDbSymbolTableIteratorPtr it = m_pTable->newIterator(forward, true);
    // The guard stops the walk after 20 steps, so an iterator that never reports done gives a
    // failed comparison instead of a hang.
    for (int guard = 0; !it->done() && guard < 20; ++guard, it->step(forward, true))
      ids.push_back(it->getRecordId());
    return ids;
  }

  KaStaticRxObject<KaTablesTestHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbBlockTablePtr m_pTable;
};
} // namespace

TEST_F(BlockTable, IteratorVisitsTheSlotsThenTheItems)
{
  // With nothing set, a forward walk still visits both slots and yields two null ids, whereas a
  // backward walk yields nothing.
  EXPECT_EQ(walk(true), (std::vector<KaDbObjectId>{KaDbObjectId(), KaDbObjectId()}));
  EXPECT_TRUE(walk(false).empty());

  KaDbObjectId ms, ps;
  slots(ms, ps);
  const KaDbObjectId a = item(), b = item();
  EXPECT_EQ(m_pTable->getModelSpaceId(), ms);
  EXPECT_EQ(m_pTable->getPaperSpaceId(), ps);
  EXPECT_EQ(walk(true), (std::vector<KaDbObjectId>{ms, ps, a, b}));
  EXPECT_EQ(walk(false), (std::vector<KaDbObjectId>{b, a, ps, ms}));

  KaDbSymbolTableIteratorPtr it = m_pTable->newIterator();
  EXPECT_TRUE(it->seek(ps));
  EXPECT_EQ(it->getRecordId(), ps);
  EXPECT_TRUE(it->seek(b));
  // Seeking sets the position that stepping continues from: one step back from b, the last entry,
  // lands on a.
  it->step(false, true);
  EXPECT_EQ(it->getRecordId(), a);
  EXPECT_FALSE(KaDbBlockTableIterator::cast(it.get()).isNull());
}

TEST_F(BlockTable, LookupsKnowTheLayoutBlocksByName)
{
  // Layout names match in any letter case, and has() answers true for them even while the slots
  // are null; getAt() then returns a null id.
  EXPECT_TRUE(m_pTable->has(L"*model_space"));
  EXPECT_TRUE(m_pTable->has(KaString(L"*PAPER_SPACE")));
  EXPECT_FALSE(m_pTable->has(KaDbObjectId()));
  EXPECT_TRUE(m_pTable->getAt(L"*Model_Space", KaDb::kForRead).isNull());
  KaDbObjectId ms, ps;
  slots(ms, ps);
  const KaDbObjectId other = item();
  EXPECT_TRUE(m_pTable->has(ms));
  EXPECT_TRUE(m_pTable->has(ps));
  EXPECT_TRUE(m_pTable->has(other));
  // The table's own id is a valid object in the database but neither a slot nor an entry, so has()
  // must not accept it.
  EXPECT_FALSE(m_pTable->has(m_pTable->objectId()));
  EXPECT_TRUE(m_pTable->getAt(L"*MODEL_SPACE").isNull()); // the slot holds no record of that name
}

TEST_F(BlockTable, AddTakesOnlyBlockRecords)
{
  KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
  p->setName(KaString(L"Notes"));
  // The refusal comes as a thrown error, and the record must be left without an id, not half
  // added.
  EXPECT_EQ(kaResultOf([&] { m_pTable->add(p); }), eInvalidInput);
  EXPECT_TRUE(p->objectId().isNull());
}

TEST_F(BlockTable, DwgKeepsTheSlots)
{
  KaDbObjectId ms, ps;
  slots(ms, ps);
  const KaDbObjectId a = item();
  KaMemoryDwgFiler dwg;
  dwg.setFilerType(KaDb::kCopyFiler);
  m_pTable->dwgOutFields(&dwg);
  KaDbBlockTablePtr pCopy = KaDbBlockTable::createObject();
  // Reading must start where writing began, so the filer is rewound between the two.
  dwg.rewind();
  ASSERT_EQ(pCopy->dwgInFields(&dwg), eOk);
  EXPECT_EQ(pCopy->getModelSpaceId(), ms);
  EXPECT_EQ(pCopy->getPaperSpaceId(), ps);
  EXPECT_EQ(KaDbBlockTableImpl::getImpl(pCopy.get())->items(), std::vector<KaDbObjectId>{a});
}

TEST_F(BlockTable, EndOfLoadDropsHolesAndErasedRecords)
{
  // The list starts as null, erased, live; the cleanup must leave just the live one.
  impl()->pushBack(KaDbObjectId());
  const KaDbObjectId gone = item();
  const KaDbObjectId kept = item();
  gone.safeOpenObject(KaDb::kForWrite)->erase(true);
  impl()->updateAnonymousBlocks(true);
  EXPECT_EQ(impl()->items(), std::vector<KaDbObjectId>{kept});
}

TEST_F(BlockTable, DatabaseAndLoadEndReachTheTable)
{
  KaDbObjectId ms, ps;
  slots(ms, ps);
  EXPECT_EQ(m_pDb->getModelSpaceId(), ms);
  EXPECT_EQ(m_pDb->getPaperSpaceId(), ps);
  // The id offered for paper space already fills the model-space slot, and the call throws.
  EXPECT_EQ(kaResultOf([&] { KaDbBlockTableImpl::swapPaperSpaceId(m_pTable.get(), ms); }), eInvalidDrawing);
}

TEST_F(BlockTable, AuditReportsMissingLayoutBlocksAndForeignEntries)
{
  KaDbTextStyleTableRecordPtr pForeign = KaDbTextStyleTableRecord::createObject();
  pForeign->setName(KaString(L"Notes"));
  impl()->pushBack(m_pDb->addKaDbObject(pForeign, m_pTable->objectId()));
  KaRecordingAudit audit;
  impl()->audit(&audit);
  // One line for the text style among the blocks, then one for each empty slot, model space first.
  ASSERT_EQ(audit.lines.size(), 3u);
  // The fixed start "Entry object " is 13 characters long, trailing space included.
  EXPECT_EQ(audit.lines[0].value.left(13), KaString(L"Entry object "));
  EXPECT_EQ(audit.lines[0].fix, KaString(L"Removed"));
  EXPECT_EQ(audit.lines[1].value, KaString(L"BlockTableRecord *Model_Space is missing"));
  EXPECT_EQ(audit.lines[1].validation, KaString(L"Invalid"));
  EXPECT_EQ(audit.lines[1].fix, KaString(L"Created"));
  EXPECT_EQ(audit.lines[2].value, KaString(L"BlockTableRecord *Paper_Space is missing"));
  EXPECT_EQ(audit.numErrors(), 3);

  // Fixing removes the foreign entry and makes the two layout blocks.
  KaRecordingAudit fixing;
  fixing.setFixErrors(true);
  impl()->audit(&fixing);
  // Removal nulls the entry in place, so the list keeps its length of one; such holes are what
  // updateAnonymousBlocks drops. The new layout blocks go to the slots and not to this list.
  EXPECT_EQ(impl()->items(), std::vector<KaDbObjectId>{KaDbObjectId()});
  EXPECT_FALSE(m_pTable->getModelSpaceId().isNull());
  EXPECT_FALSE(m_pTable->getPaperSpaceId().isNull());
}
