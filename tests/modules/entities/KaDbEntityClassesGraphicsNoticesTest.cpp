// What an entity tells the graphics system: highlighting through the overrules, changes of itself and
// of its graphics; and the plane of a block reference.

#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbGsPath.h"
#include "KaDbHighlightOverrule.h"
#include "KaDbLine.h"
#include "KaDbSymbolTable.h"
#include "KaEntityClassFixture.h"
#include "KaGePlane.h"
#include "KaGiPathNode.h"
#include "KaGsModel.h"

#include <string>
#include <vector>

namespace
{
// Keeps what the model is told: "kind owner leaf on".
class RecordingModel : public KaGsModel
{
public:
  // The bool from the comparison prints as 0 or 1, so "modified 1" means the call came with a
  // nonzero parent id.
  void onModified(const KaGiDrawable*, std::intptr_t parentId) override { calls.push_back("modified " + std::to_string(parentId != 0)); }
  void onModifiedGraphics(const KaGiDrawable*, std::intptr_t parentId) override
  {
    calls.push_back("graphics " + std::to_string(parentId != 0));
  }
  // Splits the path into its last node and that node's parent; the owner stays 0 when the leaf has
  // no parent.
  void highlight(const KaGiPathNode& path, bool on, const KaGsView*) override
  {
    lastLeaf = path.persistId();
    lastOwner = path.parent() ? path.parent()->persistId() : 0;
    calls.push_back(std::string("highlight ") + (on ? "on" : "off"));
  }
  std::vector<std::string> calls;
  std::intptr_t lastLeaf = 0, lastOwner = 0;
};

// The link between entity and model: a test hands it to setGsNode, and the entity's notices reach
// whatever model() returns. It does not own the model.
class RecordingCache : public KaGsCache
{
public:
  KaGsModel* model() const override { return m_pModel; }
  KaGsModel* m_pModel = nullptr;
};

// Counts the highlight calls that pass through the overrule, then forwards them to the base class
// so that the model still hears of them.
class Counting : public KaDbHighlightOverrule
{
public:
  // Accepts every object, so only the class it is registered for and the global overruling switch
  // decide whether it runs.
  bool appliesTo(const KaRxObject*) const override { return true; }
  void highlight(const KaDbEntity* pSubject, bool on, const KaDbFullSubentPath& path, bool all) override
  {
    ++count;
    KaDbHighlightOverrule::highlight(pSubject, on, path, all);
  }
  int count = 0;
};

class GraphicsNotices : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    // The base goes first because the next line needs the database in m_pDb.
    KaEntityClassTest::SetUp();
    m_space = kaTestModelSpace(m_pDb.get());
  }
  // Opens the model space for this one call only, so no test keeps it open while entities work
  // with it.
  KaDbObjectId append(KaDbEntity* pEntity)
  {
    return KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pEntity);
  }
  KaDbObjectId m_space;
};
} // namespace

TEST_F(GraphicsNotices, HighlightAndChangesReachTheModel)
{
  KaDbLinePtr pLine = KaDbLine::createObject();
  const KaDbObjectId id = append(pLine.get());
  // Without a cache node nothing is told and nothing fails.
  pLine->highlight(true);
  pLine->recordGraphicsModified(true);
  EXPECT_EQ(kadbEntUpd(id), eOk);

  RecordingModel model;
  RecordingCache cache;
  cache.m_pModel = &model;
  pLine->setGsNode(&cache);
  pLine->highlight(true);
  EXPECT_EQ(model.lastLeaf, KaDbGsPath::persistIdOf(id));
  EXPECT_EQ(model.lastOwner, KaDbGsPath::persistIdOf(m_space));
  pLine->highlight(false);
  pLine->recordGraphicsModified(true);
  // Gives up the line before it is updated by id. From here back to the second highlight, the
  // model must hear one graphics change and then one modification.
  pLine.release();
  EXPECT_EQ(kadbEntUpd(id), eOk);
  EXPECT_EQ(model.calls, (std::vector<std::string>{"highlight on", "highlight off", "graphics 1", "modified 1"}));
  // Not an entity, or no object at all: 101.
  EXPECT_EQ(kadbEntUpd(m_space), KaResult(101));
  EXPECT_EQ(kadbEntUpd(KaDbObjectId()), KaResult(101));
  // The line stays in the database after the test body, while the cache is a local; it is reopened
  // to drop that pointer in time.
  pLine = KaDbLine::cast(id.safeOpenObject(KaDb::kForWrite).get());
  pLine->setGsNode(nullptr);
}

TEST_F(GraphicsNotices, HighlightGoesThroughTheOverrules)
{
  if (!KaDbHighlightOverrule::desc())
    GTEST_SKIP() << "the core's overrule classes are not started in this fixture";
  RecordingModel model;
  RecordingCache cache;
  cache.m_pModel = &model;
  KaDbLinePtr pLine = KaDbLine::createObject();
  append(pLine.get());
  pLine->setGsNode(&cache);
  KaStaticRxObject<Counting> overrule;
  ASSERT_TRUE(KaDbHighlightOverrule::addOverrule(KaDbLine::desc(), &overrule));
  // The switch is global, so its old value is kept and put back for other tests.
  const bool was = KaRxOverrule::isOverruling();
  KaRxOverrule::setIsOverruling(true);
  pLine->highlight(true);
  // With overruling off the highlight bypasses the still registered overrule: the model gets its
  // second call while the count stays at 1.
  KaRxOverrule::setIsOverruling(false);
  pLine->highlight(true);
  KaRxOverrule::setIsOverruling(was);
  // The overrule is a local object and must leave the registry before it is destroyed.
  EXPECT_TRUE(KaDbHighlightOverrule::removeOverrule(KaDbLine::desc(), &overrule));
  EXPECT_EQ(overrule.count, 1);
  EXPECT_EQ(model.calls.size(), 2u);
  pLine->setGsNode(nullptr);
}

// The plane through the insertion point with the normal; none for an entity without one or a
// reference whose block does not open (4).
TEST_F(GraphicsNotices, ThePlaneOfABlockReference)
{
  KaGePlane plane;
  KaDb::Planarity planarity = KaDb::kNonPlanar;
  EXPECT_EQ(KaDbLine::createObject()->getPlane(plane, planarity), eNotApplicable);
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  EXPECT_EQ(pRef->getPlane(plane, planarity), eNotApplicable);
  EXPECT_EQ(planarity, KaDb::kNonPlanar);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"B"));
  const KaDbObjectId blockId =
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
  // Closes the record, since getPlane has to open the block.
  pBlock.release();
  pRef->setBlockTableRecord(blockId);
  pRef->setPosition(KaGePoint3d(1.0, 2.0, 3.0));
  // For this normal the arbitrary axis rule gives x = (-1, 0, 0) and y = (0, 1, 0), so the
  // position (1, 2, 3) becomes (-1, 2, -3) in the world.
  pRef->setNormal(KaGeVector3d(0.0, 0.0, -1.0));
  append(pRef.get());
  ASSERT_EQ(pRef->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, KaDb::kPlanar);
  EXPECT_TRUE(kaNear(plane.normal(), KaGeVector3d(0.0, 0.0, -1.0)));
  // The insertion point in the world lies on it: the reversed normal mirrors x and z.
  EXPECT_TRUE(plane.isOn(KaGePoint3d(-1.0, 2.0, -3.0)));
  // A zero vector gives a plane no direction, so the constructor throws.
  EXPECT_THROW(KaGePlane(KaGePoint3d(), KaGeVector3d()), KaError);
}
