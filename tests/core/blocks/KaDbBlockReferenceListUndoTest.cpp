/*
 * Checks that the list a block keeps of its inserts follows an insert pointed at another block,
 * and follows it back on undo. Each test makes blocks A and B, moves one insert with moveTo and
 * reads both lists through referencesOf. Where undo is tested, recording is switched on after the
 * inserts are made, so that undo takes back the move and leaves the blocks and inserts in place.
 */
#include "KaCoreFixture.h"
#include "../xref/KaXrefTestDrawings.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;

// A block's list of the inserts that reference it follows the inserts through undo and redo.
class BlockReferenceListUndo : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = xreftest::newDrawing(m_host);
  }
  void TearDown() override
  {
    // Released by hand, since members are destroyed only after TearDown, when the base fixture is
    // already torn down.
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbObjectId block(const wchar_t* name) { return xreftest::addBlock(m_pDb.get(), name); }
  KaDbObjectId insertOf(const KaDbObjectId& blockId) { return xreftest::addInsert(m_pDb->getModelSpaceId(), blockId); }
  static Ids referencesOf(const KaDbObjectId& blockId)
  {
    KaDbObjectIdArray ids;
    KaDbBlockTableRecord::cast(blockId.safeOpenObject().get())->getBlockReferenceIds(ids);
    return Ids(ids.begin(), ids.end());
  }
  static void moveTo(const KaDbObjectId& insert, const KaDbObjectId& blockId)
  {
    // The opened pointer is a temporary and ends with the statement, so the insert is not held
    // open for writing when the lists are read.
    KaDbBlockReference::cast(insert.safeOpenObject(KaDb::kForWrite).get())->setBlockTableRecord(blockId);
  }
  KaStaticRxObject<KaXrefTestHost> m_host;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(BlockReferenceListUndo, MovingAnInsertToAnotherBlockIsUndoneInBothLists)
{
  const KaDbObjectId a = block(L"A"), b = block(L"B");
  const KaDbObjectId first = insertOf(a), second = insertOf(a);
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  moveTo(first, b);
  ASSERT_EQ(referencesOf(a), Ids{second});
  ASSERT_EQ(referencesOf(b), Ids{first});
  m_pDb->undo();
  // Back in its old place of A's list, and gone from B's.
  EXPECT_EQ(referencesOf(a), (Ids{first, second}));
  EXPECT_TRUE(referencesOf(b).empty());
  m_pDb->redo();
  EXPECT_EQ(referencesOf(a), Ids{second});
  EXPECT_EQ(referencesOf(b), Ids{first});
  m_pDb->undo();
  EXPECT_EQ(referencesOf(a), (Ids{first, second}));
  EXPECT_TRUE(referencesOf(b).empty());
}

TEST_F(BlockReferenceListUndo, ASortedListTakesBackExactlyTheInsertAdded)
{
  const KaDbObjectId a = block(L"A"), b = block(L"B");
  const KaDbObjectId first = insertOf(a), second = insertOf(b);
  // A check puts B's list in handle order; it stays so for later adds.
  ASSERT_TRUE(KaDbBlockTableRecordImpl::verifyReferenceId(b, second, true));
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  moveTo(first, b);
  // The insert first was made before second and has the lower handle, so it goes in front; a plain
  // append would give second, first.
  ASSERT_EQ(referencesOf(b), (Ids{first, second}));
  // Undo has to find the entry by its id: dropping the last one would take second out and leave
  // first.
  m_pDb->undo();
  EXPECT_EQ(referencesOf(b), Ids{second});
  EXPECT_EQ(referencesOf(a), Ids{first});
}

TEST_F(BlockReferenceListUndo, WithoutUndoRecordingTheListsChangeAlone)
{
  const KaDbObjectId a = block(L"A"), b = block(L"B");
  const KaDbObjectId first = insertOf(a);
  // No undo record was started here, and both lists must change all the same.
  moveTo(first, b);
  EXPECT_TRUE(referencesOf(a).empty());
  EXPECT_EQ(referencesOf(b), Ids{first});
}
