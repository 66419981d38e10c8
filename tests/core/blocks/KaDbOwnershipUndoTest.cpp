#include "../entity/KaEntityFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbOwnershipUndo.h"

#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;

// Blocks of test entities; entities moved from them into another block, and the move undone and redone.
class OwnershipUndo : public KaEntityTest
{
protected:
  KaDbObjectId block(const wchar_t* name, int entities)
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(name));
    const KaDbObjectId id = m_pDb->addKaDbObject(p.get());
    for (int i = 0; i < entities; ++i)
      p->appendKaDbEntity(newEntity().get());
    return id;
  }
  static Ids entitiesOf(const KaDbObjectId& id)
  {
    Ids ids;
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(id.safeOpenObject().get());
    for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
  static KaDbBlockTableRecordImpl* implOf(const KaDbObjectId& id)
  {
    return KaDbBlockTableRecordImpl::getImpl(KaDbBlockTableRecord::cast(id.safeOpenObject().get()).get());
  }
  static bool drawOrderStale(const KaDbObjectId& id)
  {
    return implOf(id)->getFlags(KaDbBlockTableRecordImpl::kSortentsNeedUpdate) != 0;
  }
  static void markDrawOrderFresh(const KaDbObjectId& id)
  {
    implOf(id)->setFlags(KaDbBlockTableRecordImpl::kSortentsNeedUpdate, 0);
  }
  static KaDbObjectId ownerOf(const KaDbObjectId& id) { return id.safeOpenObject()->ownerId(); }
};
} // namespace

TEST(OwnershipData, EntriesAreOrderedByTheirPlaceOnly)
{
  const OwnershipData a{KaDbObjectId(), KaDbObjectId(), 2}, b{KaDbObjectId(), KaDbObjectId(), 5};
  EXPECT_TRUE(compareOwnershipIndex(a, b));
  EXPECT_FALSE(compareOwnershipIndex(b, a));
  EXPECT_FALSE(compareOwnershipIndex(a, a));
}

TEST_F(OwnershipUndo, AnUndoneMovePutsEachEntityBackAtItsPlaceAndARedoMovesThemAgain)
{
  m_pDb->disableUndoRecording(false);
  const KaDbObjectId first = block(L"S1", 8), second = block(L"S2", 3), target = block(L"T", 1);
  const Ids before1 = entitiesOf(first), before2 = entitiesOf(second), beforeT = entitiesOf(target);
  const struct
  {
    const char* what;
    Ids moving;
  } cases[] = {
      // Places 5, 2 and 7 of one block, listed out of order.
      {"one owner", {before1[5], before1[2], before1[7]}},
      // Two owners, each opened once.
      {"two owners", {before2[1], before1[0], before2[2], before1[6]}},
  };
  for (const auto& c : cases)
  {
    m_pDb->startUndoRecord();
    {
      KaDbObjectIdArray ids;
      for (const KaDbObjectId& id : c.moving)
        ids.append(id);
      KaDbBlockTableRecordPtr pTarget = KaDbBlockTableRecord::cast(target.safeOpenObject(KaDb::kForWrite).get());
      ASSERT_EQ(pTarget->assumeOwnershipOf(ids), eOk) << c.what;
    }
    const Ids moved1 = entitiesOf(first), moved2 = entitiesOf(second), movedT = entitiesOf(target);
    EXPECT_EQ(movedT.size(), beforeT.size() + c.moving.size()) << c.what;
    for (const KaDbObjectId& id : {first, second, target})
      markDrawOrderFresh(id);

    m_pDb->undo();
    EXPECT_EQ(entitiesOf(first), before1) << c.what;
    EXPECT_EQ(entitiesOf(second), before2) << c.what;
    EXPECT_EQ(entitiesOf(target), beforeT) << c.what;
    for (const KaDbObjectId& id : c.moving)
      EXPECT_NE(ownerOf(id), target) << c.what;
    EXPECT_EQ(ownerOf(before1[2]), first) << c.what;
    EXPECT_EQ(ownerOf(before2[2]), second) << c.what;
    // The draw orders of the owners given back their entities and of the block that lost them are stale.
    EXPECT_TRUE(drawOrderStale(first)) << c.what;
    EXPECT_TRUE(drawOrderStale(target)) << c.what;
    EXPECT_EQ(drawOrderStale(second), c.moving.size() == 4) << c.what;

    m_pDb->redo();
    EXPECT_EQ(entitiesOf(first), moved1) << c.what;
    EXPECT_EQ(entitiesOf(second), moved2) << c.what;
    EXPECT_EQ(entitiesOf(target), movedT) << c.what;
    for (const KaDbObjectId& id : c.moving)
      EXPECT_EQ(ownerOf(id), target) << c.what;

    // Undone once more: the redo wrote the record of the move again.
    m_pDb->undo();
    EXPECT_EQ(entitiesOf(first), before1) << c.what;
    EXPECT_EQ(entitiesOf(target), beforeT) << c.what;
  }
}

#include "KaDbAssumeOwnershipUndo.h"
#include "KaDbXrecord.h"

// A recorded owner that no longer is a block keeps nothing: the entity stays where it is, not lost.
TEST_F(OwnershipUndo, AnEntityWhoseOwnerIsNoBlockStaysInTheBlockThatTookIt)
{
  m_pDb->disableUndoRecording(false);
  const KaDbObjectId source = block(L"S", 2), target = block(L"T", 0);
  const Ids entities = entitiesOf(source);
  const KaDbObjectId notABlock = m_pDb->addKaDbObject(KaDbXrecord::createObject().get());
  m_pDb->startUndoRecord();
  {
    KaDbBlockTableRecordPtr pTarget = KaDbBlockTableRecord::cast(target.safeOpenObject(KaDb::kForWrite).get());
    std::vector<KaDbObjectPtr> moving{entities[0].safeOpenObject(KaDb::kForWrite),
                                      entities[1].safeOpenObject(KaDb::kForWrite)};
    // The record as if the first entity had come from the record that is no block; only the record is
    // recorded, the move itself is made by hand.
    m_pDb->disableUndoRecording(true);
    moving[0]->setOwnerId(notABlock);
    m_pDb->disableUndoRecording(false);
    kadbWriteAssumeOwnershipUndo(pTarget.get(), false, moving, {0, 1});
    m_pDb->disableUndoRecording(true);
    moving[0]->setOwnerId(source);
    KaDbBlockTableRecordPtr pSource = KaDbBlockTableRecord::cast(source.safeOpenObject(KaDb::kForWrite).get());
    for (const KaDbObjectPtr& p : moving)
    {
      KaDbBlockTableRecordImpl::getImpl(pSource.get())->remove(p->objectId());
      p->setOwnerId(target);
      KaDbBlockTableRecordImpl::getImpl(pTarget.get())->append(p.get());
    }
    m_pDb->disableUndoRecording(false);
  }
  ASSERT_EQ(entitiesOf(target), entities);
  m_pDb->undo();
  EXPECT_EQ(entitiesOf(target), Ids{entities[0]});
  EXPECT_EQ(ownerOf(entities[0]), target);
  EXPECT_EQ(entitiesOf(source), Ids{entities[1]});
  EXPECT_EQ(ownerOf(entities[1]), source);
  EXPECT_TRUE(m_pDb->hasRedo());
}
