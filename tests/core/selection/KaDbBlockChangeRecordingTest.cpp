// With indexing mode 2 a block that has an index and a change list lists each entity changed since the last
// index update, once; the update hands the list to the indexes and empties it. Without the mode, or without
// an index, nothing is listed.
#include "KaDbBlockChangeIterator.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbIndexFilterManager.h"
#include "KaDbIndexingMode.h"
#include "KaDbSpatialIndex.h"
#include "KaRoundTripDbTest.h"

#include <vector>

namespace
{
// Each test starts with a database whose model space holds one reference to a block "B". Moving
// that reference is the change the tests look for in the list of model space.
class BlockChanges : public KaRoundTripDbTest
{
protected:
  void SetUp() override
  {
    KaRoundTripDbTest::SetUp();
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(L"B");
    const KaDbObjectId block = pTable->add(pBlock.get());
    // The table and the new block are let go before model space is opened, so that neither is
    // still held for write when the reference is set to the block.
    pTable.release();
    pBlock.release();
    KaDbBlockTableRecordPtr pModel = model(KaDb::kForWrite);
    KaDbBlockReferencePtr pReference = KaDbBlockReference::createObject();
    pReference->setBlockTableRecord(block);
    m_reference = pModel->appendKaDbEntity(pReference.get());
  }
  KaDbBlockTableRecordPtr model(KaDb::OpenMode mode)
  {
    return KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(mode).get());
  }
  void moveReference(double x)
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::cast(m_reference.safeOpenObject(KaDb::kForWrite).get());
    p->setPosition(KaGePoint3d(x, 0, 0));
  }
  // Asks with false, so that reading the list never makes one. A block without a list gives an
  // empty vector, just as an empty list does.
  std::vector<KaDbObjectId> listed()
  {
    std::vector<KaDbObjectId> ids;
    KaDbBlockTableRecordPtr pModel = model(KaDb::kForRead);
    if (KaDbBlockChangeIterator* p = kaDbGetBlockChangeIterator(pModel.get(), false))
      for (p->start(); !p->done(); p->next())
        ids.push_back(p->id());
    return ids;
  }
  KaDbObjectId m_reference;
};
} // namespace

TEST_F(BlockChanges, ListMadeOnlyInIndexingMode2)
{
  EXPECT_EQ(m_pDb->indexingMode(), 0);
  KaDbBlockTableRecordPtr pModel = model(KaDb::kForRead);
  EXPECT_EQ(kaDbGetBlockChangeIterator(pModel.get(), true), nullptr);
  m_pDb->setIndexingMode(2);
  EXPECT_EQ(m_pDb->indexingMode(), 2);
  // The mode alone makes no list: it appears with the first request that passes true, and later
  // requests get that same object.
  EXPECT_EQ(kaDbGetBlockChangeIterator(pModel.get(), false), nullptr);
  KaDbBlockChangeIterator* pMade = kaDbGetBlockChangeIterator(pModel.get(), true);
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(kaDbGetBlockChangeIterator(pModel.get(), false), pMade);
  EXPECT_TRUE(pMade->done());
}

TEST_F(BlockChanges, ChangedEntitiesListedOnceUntilTheUpdate)
{
  struct Case
  {
    const char* what;
    int mode;
    bool index;
    bool listed;
  };
  for (const Case& c : {Case{"recording", 2, true, true}, Case{"indexing mode 0", 0, true, false},
                        Case{"indexing mode 1", 1, true, false}, Case{"no index", 2, false, false}})
  {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp once and will run TearDown at the end, so this pair
    // gives each case a new database and keeps the calls balanced.
    TearDown();
    SetUp();
    {
      KaDbBlockTableRecordPtr pModel = model(KaDb::kForWrite);
      if (c.index)
        KaDbIndexFilterManager::addIndex(pModel.get(), KaDbSpatialIndex::createObject().get());
      // The list is made under mode 2 in each case, and only then is the case's mode set. The rows
      // for modes 0 and 1 thus show that a list which exists is not filled, not merely that none
      // was made.
      kadbSetIndexingMode(m_pDb.get(), 2);
      kaDbGetBlockChangeIterator(pModel.get(), true);
      kadbSetIndexingMode(m_pDb.get(), c.mode);
    }
    moveReference(1);
    moveReference(2);
    // Two moves of the same reference must give one id, not two.
    EXPECT_EQ(listed(), c.listed ? std::vector<KaDbObjectId>{m_reference} : std::vector<KaDbObjectId>{});
    KaDbIndexFilterManager::updateIndexes(m_pDb.get());
    EXPECT_TRUE(listed().empty());
    if (c.index)
    {
      KaDbBlockTableRecordPtr pModel = model(KaDb::kForRead);
      KaDbIndexPtr pIndex = KaDbIndexFilterManager::getIndex(pModel.get(), KaDbSpatialIndex::desc(), KaDb::kForRead);
      ASSERT_FALSE(pIndex.isNull());
      EXPECT_EQ(KaDbSpatialIndex::cast(pIndex.get())->indexedObjectId(), m_pDb->getModelSpaceId());
    }
    // Listed again after the update.
    moveReference(3);
    EXPECT_EQ(listed(), c.listed ? std::vector<KaDbObjectId>{m_reference} : std::vector<KaDbObjectId>{});
  }
}

TEST_F(BlockChanges, TheEndOfALoadGivesModelSpaceItsListInIndexingMode2)
{
  for (const int mode : {0, 2})
  {
    SCOPED_TRACE(mode);
    TearDown();
    SetUp();
    kadbSetIndexingMode(m_pDb.get(), mode);
    // Stands for the end of a load. No one asks for the list with true here, so a list found under
    // mode 2 can only come from this call.
    KaDbDatabaseFiling(m_pDb.get()).updateEntLastCache();
    KaDbBlockTableRecordPtr pModel = model(KaDb::kForRead);
    EXPECT_EQ(kaDbGetBlockChangeIterator(pModel.get(), false) != nullptr, mode == 2);
  }
}
