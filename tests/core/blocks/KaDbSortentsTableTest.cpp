/*
 * Drives the draw order of a block through its sort table and reads the result back as a full list
 * of ids, bottom first. The fixture files one block with three members and one object outside it,
 * and keeps only their ids. The tests reopen the table through table() for their steps, so what
 * they compare is what the table itself stores. Moves, refused moves, a running walk, the audit
 * and a DWG round trip build on that setup.
 */
#include "../tables/KaTablesFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbAuditInfo.h"
#include "KaDbSortentsTable.h"
#include "KaDbSortentsTableImpl.h"
#include "KaDbXrecord.h"
#include "KaMemoryDwgFiler.h"

#include <vector>

namespace
{
// A block of three objects standing in for entities (a, b, c in handle order) with a draw-order table.
class DrawOrder : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
    KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kBlockTable) = m_pDb->addKaDbObject(pTable.get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(L"Door");
    m_block = pTable->add(pBlock.get());
    for (KaDbObjectId* p : {&a, &b, &c})
    {
      *p = m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), m_block);
      // The members are xrecords, not entities, so their ids go into the block's list through the
      // implementation rather than through the public append for entities.
      KaDbBlockTableRecordImpl::getImpl(pBlock.get())->appendLoadedId(*p);
    }
    m_table = pBlock->getSortentsTable(KaDb::kForRead, true)->objectId();
    // Filed in the database but not in the block: a valid id that the table must still refuse.
    m_absent = m_pDb->addKaDbObject(KaDbXrecord::createObject().get());
  }
  // Callers mostly use the pointer as a temporary, so a write open ends with its statement and the
  // next order() can open the table for reading.
  KaDbSortentsTablePtr table(KaDb::OpenMode mode = KaDb::kForWrite)
  {
    return KaDbSortentsTable::cast(m_table.safeOpenObject(mode).get());
  }
  std::vector<KaDbObjectId> order()
  {
    std::vector<KaDbObjectId> ids;
    table(KaDb::kForRead)->getFullDrawOrder(ids);
    return ids;
  }
  using Ids = std::vector<KaDbObjectId>;

  KaDbObjectId m_block, m_table, m_absent, a, b, c;
};

TEST_F(DrawOrder, MovesReorderAmongTheExistingKeys)
{
  EXPECT_EQ(order(), (Ids{a, b, c}));
  table()->moveToBottom({c});
  EXPECT_EQ(order(), (Ids{c, a, b}));
  KaDbHandle key;
  table(KaDb::kForRead)->getSortHandle(c, key);
  // A move deals out the keys already in use. With c at the bottom, c carries the lowest of the
  // three, which is a's own handle.
  EXPECT_EQ(key, a.getHandle());
  table()->moveToTop({c});
  EXPECT_EQ(order(), (Ids{a, b, c}));
  table()->moveAbove({a}, b);
  EXPECT_EQ(order(), (Ids{b, a, c}));
  // Only the listed ids trade places: in b, a, c they hold the first and last place, so c goes
  // first, b last, and a stays in the middle.
  table()->setRelativeDrawOrder({c, b});
  EXPECT_EQ(order(), (Ids{c, a, b}));
  table()->swapOrder(c, b);
  EXPECT_EQ(order(), (Ids{b, a, c}));
  EXPECT_TRUE(table(KaDb::kForRead)->firstEntityIsDrawnBeforeSecond(b, a));
}

TEST_F(DrawOrder, AMoveChecksEveryIdBeforeItChangesAnything)
{
  // Starting from c, a, b makes a half-done move visible: were b moved above c before m_absent is
  // found, the order would read c, b, a.
  table()->moveToBottom({c});
  const struct
  {
    std::vector<KaDbObjectId> ids;
    bool toTarget;
    KaResult expected;
  } kCases[] = {
      {{}, true, eInvalidInput},                  // nothing to move
      {{a}, false, eInvalidInput},                // a target that is not in the block
      {{a, KaDbObjectId()}, true, eInvalidInput}, // a null id among good ones
      {{b, m_absent}, true, eInvalidInput},       // an id of no entity of the block, after a good one
      {{b, b}, true, eDuplicateKey},              // an id twice
  };
  for (const auto& k : kCases)
  {
    const KaResult res = codeOf([&] { table()->moveAbove(k.ids, k.toTarget ? c : m_absent); });
    EXPECT_EQ(res, k.expected);
    EXPECT_EQ(order(), (Ids{c, a, b})) << "the order changed though the move failed";
  }
  EXPECT_EQ(codeOf([&] { table()->swapOrder(a, m_absent); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { table()->swapOrder(KaDbObjectId(), a); }), eInvalidInput);
  EXPECT_EQ(order(), (Ids{c, a, b}));
}

TEST_F(DrawOrder, ASortedWalkEndsWhenTheOrderChangesUnderIt)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(m_block.safeOpenObject(KaDb::kForRead).get());
  KaDbObjectIteratorPtr it = pBlock->newIterator(true, true, true);
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->objectId(), a);
  it->step();
  // The walk has given a and would stand on b. The new order is b, c, a, so going on would give a
  // a second time; the walk reports its end instead, and start() takes up the new order.
  table()->moveToTop({a});
  EXPECT_TRUE(it->done());
  EXPECT_TRUE(it->objectId().isNull());
  it->start();
  EXPECT_EQ(it->objectId(), b);
}

// Two entities on one key: the audit reports it and, fixing, renumbers upwards from the first key, so
// that the order is kept and every key is its own; a second audit finds nothing.
TEST_F(DrawOrder, TheAuditRenumbersRepeatedKeys)
{
  {
    KaDbSortentsTablePtr pTable = table();
    KaDbSortentsTableImpl* pImpl = KaDbSortentsTableImpl::getImpl(pTable.get());
    // The map has to be filled before c's key is overwritten. The pairs are then emptied, which
    // leaves the map, with the keys a, b, b, as the holder of the order.
    pImpl->updateMapFromHandlePairs();
    pImpl->m_entries[c] = b.getHandle();
    pImpl->m_handlePairs.clear();
  }
  const Ids before = order();
  // The round without fixing comes first and must leave the repeated key in place, so the second
  // round counts one error again and fixes it.
  for (bool fix : {false, true})
  {
    KaDbAuditInfo audit;
    audit.setFixErrors(fix);
    table()->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 1) << fix;
    EXPECT_EQ(audit.numFixes(), fix ? 1 : 0);
  }
  EXPECT_EQ(order(), before);
  std::vector<KaDbHandle> keys;
  for (const KaDbObjectId& id : order())
  {
    KaDbHandle key;
    table(KaDb::kForRead)->getSortHandle(id, key);
    keys.push_back(key);
  }
  for (std::size_t i = 1; i < keys.size(); ++i)
    EXPECT_LT(keys[i - 1], keys[i]) << i;
  KaDbAuditInfo again;
  again.setFixErrors(true);
  table()->audit(&again);
  EXPECT_EQ(again.numErrors(), 0);
}

TEST_F(DrawOrder, DwgKeepsTheEntries)
{
  // Gives c a key other than its own handle, so the comparison below covers a key that the id
  // alone would not supply.
  table()->moveToBottom({c});
  KaMemoryDwgFiler filer;
  table(KaDb::kForRead)->dwgOutFields(&filer);
  filer.rewind();
  KaDbSortentsTablePtr pBack = KaDbSortentsTable::createObject();
  ASSERT_EQ(pBack->dwgInFields(&filer), eOk);
  for (const KaDbObjectId& id : {a, b, c})
  {
    KaDbHandle expected, back;
    table(KaDb::kForRead)->getSortHandle(id, expected);
    pBack->getSortHandle(id, back);
    EXPECT_EQ(back, expected);
  }
}
} // namespace
