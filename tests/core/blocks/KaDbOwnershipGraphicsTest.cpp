#include "../entity/KaEntityFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbGsPath.h"
#include "KaDbMoveEntToGsModel.h"
#include "KaGsRecordingModel.h"

#include <string>
#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;

struct Node : KaGsCache
{
  explicit Node(KaGsModel* p) : pModel(p) {}
  KaGsModel* model() const override { return pModel; }
  KaGsModel* pModel;
};

// Entities moved between blocks whose graphics caches belong to recording models: the model of the block
// an entity leaves forgets it under that block, the model of the block it joins draws it there, on the
// move, its undo and its redo.
class OwnershipGraphics : public KaEntityTest
{
protected:
  KaDbObjectId block(const wchar_t* name, int entities, Node* pNode)
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(name));
    const KaDbObjectId id = m_pDb->addKaDbObject(p.get());
    for (int i = 0; i < entities; ++i)
      m_entities.push_back(p->appendKaDbEntity(newEntity().get()));
    p->setGsNode(pNode);
    return id;
  }
  void TearDown() override
  {
    for (const KaDbObjectId& id : m_blocks)
      id.safeOpenObject(KaDb::kForRead)->setGsNode(nullptr);
    KaEntityTest::TearDown();
  }
  // The notices of the model as "kind parent", the parent named by the block it is.
  std::vector<std::string> noticesOf(KaGsRecordingModel& model) const
  {
    std::vector<std::string> out;
    for (const KaGsRecordingModel::Notice& n : model.notices())
    {
      std::string parent = "?";
      for (std::size_t i = 0; i < m_blocks.size(); ++i)
        if (n.parentId == KaDbGsPath::persistIdOf(m_blocks[i]))
          parent = std::to_string(i);
      out.push_back(n.kind + " " + parent);
    }
    model.clearNotices();
    return out;
  }
  KaGsRecordingModel m_sourceModel, m_targetModel;
  Node m_sourceNode{&m_sourceModel}, m_targetNode{&m_targetModel};
  Ids m_blocks, m_entities;
};
} // namespace

TEST_F(OwnershipGraphics, TheModelsOfBothBlocksFollowAMoveItsUndoAndItsRedo)
{
  m_pDb->disableUndoRecording(false);
  m_blocks.push_back(block(L"S", 3, &m_sourceNode));
  m_blocks.push_back(block(L"T", 0, &m_targetNode));
  m_pDb->startUndoRecord();
  {
    KaDbObjectIdArray ids;
    ids.append(m_entities[2]);
    ids.append(m_entities[0]);
    KaDbBlockTableRecordPtr pTarget = KaDbBlockTableRecord::cast(m_blocks[1].safeOpenObject(KaDb::kForWrite).get());
    ASSERT_EQ(pTarget->assumeOwnershipOf(ids), eOk);
  }
  using Texts = std::vector<std::string>;
  EXPECT_EQ(noticesOf(m_sourceModel), (Texts{"erased 0", "erased 0"}));
  EXPECT_EQ(noticesOf(m_targetModel), (Texts{"added 1", "added 1"}));
  m_pDb->undo();
  EXPECT_EQ(noticesOf(m_targetModel), (Texts{"erased 1", "erased 1"}));
  EXPECT_EQ(noticesOf(m_sourceModel), (Texts{"added 0", "added 0"}));
  m_pDb->redo();
  EXPECT_EQ(noticesOf(m_sourceModel), (Texts{"erased 0", "erased 0"}));
  EXPECT_EQ(noticesOf(m_targetModel), (Texts{"added 1", "added 1"}));
}

// Without a model for the block it joins, the model that drew the entity draws it under its new block; one
// without any model is told nothing.
TEST_F(OwnershipGraphics, AMoveWithoutTheJoinedBlocksModelStaysInThePreviousModel)
{
  m_blocks.push_back(block(L"S", 1, &m_sourceNode));
  m_blocks.push_back(block(L"T", 0, nullptr));
  {
    KaDbObjectPtr pSource = m_blocks[0].safeOpenObject();
    KaDbObjectPtr pTarget = m_blocks[1].safeOpenObject();
    KaDbEntityPtr pEntity = KaDbEntity::cast(m_entities[0].safeOpenObject(KaDb::kForWrite).get());
    kadbMoveEntToGsModel(pEntity.get(), pSource.get(), pTarget.get(), nullptr);
    EXPECT_EQ(noticesOf(m_sourceModel), (std::vector<std::string>{"erased 0", "added 1"}));
    kadbMoveEntToGsModel(pEntity.get(), pTarget.get(), pTarget.get(), nullptr);
    EXPECT_TRUE(m_sourceModel.notices().empty());
    kadbMoveEntToGsModel(nullptr, pSource.get(), pTarget.get(), &m_targetModel);
    EXPECT_TRUE(m_targetModel.notices().empty());
  }
}
