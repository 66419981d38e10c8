// A block draws itself: its entities through the draw's geometry, in draw order, the attribute definitions
// left to the insert's attributes when an insert shows it, a block inside itself drawn once.

#include "../entity/KaEntityFixture.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbHostAppServices.h"
#include "KaDbSortentsTable.h"
#include "KaDbStub.h"
#include "KaGiRecordingDraw.h"

#include <vector>

namespace
{
// A mark at x = its number, a short line; the DXF name tells definitions ("ATTDEF") from the rest.
template <int Kind>
class KaDrawnMark : public KaDbEntity
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDrawnMark), kKaRxObjAttach);
  }
  bool subWorldDraw(KaGiWorldDraw* pWd) const override
  {
    const KaGePoint3d line[] = {{double(number), 0, 0}, {double(number), 1, 0}};
    pWd->geometry().polyline(2, line);
    return true;
  }
  // Filed with the entity: the tests never file it.
  int number = 0;
};
using KaMark = KaDrawnMark<0>;
using KaDefinitionMark = KaDrawnMark<1>;

class BlockDraw : public KaEntityTest
{
protected:
  void SetUp() override
  {
    KaEntityTest::SetUp();
    KaMark::g_pDesc = newKaRxClass(L"KaMark", KaDbEntity::desc(), &KaMark::pseudoConstructor, 0, 0, 0, L"TESTMARK", L"Tests");
    KaDefinitionMark::g_pDesc = newKaRxClass(L"KaDefinitionMark", KaDbEntity::desc(), &KaDefinitionMark::pseudoConstructor,
                                             0, 0, 0, L"ATTDEF", L"Tests");
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(L"B"));
    m_block = m_pDb->addKaDbObject(p.get());
  }
  void TearDown() override
  {
    KaEntityTest::TearDown();
    deleteKaRxClass(KaDefinitionMark::g_pDesc);
    deleteKaRxClass(KaMark::g_pDesc);
  }
  template <class Mark>
  static KaDbEntityPtr made(int number)
  {
    KaDbEntityPtr p(Mark::desc()->create());
    static_cast<Mark*>(p.get())->number = number;
    return p;
  }
  template <class Mark>
  KaDbObjectId add(int number, const KaDbObjectId& block)
  {
    return KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(made<Mark>(number).get());
  }
  KaDbObjectId insertOf(const KaDbObjectId& block, const KaDbObjectId& into)
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    p->setBlockTableRecord(block);
    return KaDbBlockTableRecord::cast(into.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
  }
  // The x of each line drawn, in order, and the depth it was drawn at (1 for what the test hands over).
  static std::vector<std::pair<int, int>> drawn(const KaGiRecordingDraw& draw)
  {
    std::vector<std::pair<int, int>> out;
    for (const KaGiRecordingDraw::Primitive& p : draw.primitives)
      out.emplace_back(static_cast<int>(p.points.front().x), p.depth);
    return out;
  }
  static std::vector<std::pair<int, int>> drawnBy(const KaDbObjectId& id, int regen = KaGiWorldDraw::kStandardDisplay)
  {
    KaDbObjectPtr p = id.safeOpenObject();
    KaGiRecordingDraw draw;
    draw.regen = regen;
    draw.geometry().draw(p.get());
    return drawn(draw);
  }
  using Drawn = std::vector<std::pair<int, int>>;

  KaDbObjectId m_block;
};
} // namespace

TEST_F(BlockDraw, TheRecordIsItsOwnDrawableAndMarksItselfAsNesting)
{
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(m_block.safeOpenObject().get());
  EXPECT_EQ(p->drawable(), static_cast<KaGiDrawable*>(p.get()));
  EXPECT_TRUE(p->isPersistent());
  EXPECT_EQ(KaDbObjectId(p->id()), m_block);
  KaGiDrawableTraits plain;
  EXPECT_EQ(p->setAttributes(&plain), 0x2u);
  // Its entities drew themselves for every view already.
  KaGiRecordingDraw draw;
  p->viewportDraw(&draw);
  EXPECT_TRUE(draw.primitives.empty());
  EXPECT_FALSE(KaDbBlockTableRecord::createObject()->isPersistent());
}

TEST_F(BlockDraw, EntitiesAreDrawnInDrawOrderButForTheBlocksGeometryAlone)
{
  add<KaMark>(1, m_block);
  add<KaMark>(2, m_block);
  const KaDbObjectId third = add<KaMark>(3, m_block);
  // An erased entity is not drawn.
  add<KaMark>(4, m_block).safeOpenObject(KaDb::kForWrite)->erase();
  EXPECT_EQ(drawnBy(m_block), (Drawn{{1, 2}, {2, 2}, {3, 2}}));
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(m_block.safeOpenObject(KaDb::kForWrite).get());
    p->getSortentsTable(KaDb::kForWrite, true)->moveToBottom({third});
  }
  EXPECT_EQ(drawnBy(m_block), (Drawn{{3, 2}, {1, 2}, {2, 2}}));
  // Drawing for the block's geometry alone walks the stored order.
  EXPECT_EQ(drawnBy(m_block, 5), (Drawn{{1, 2}, {2, 2}, {3, 2}}));
}

TEST_F(BlockDraw, AnInsertHandsItsBlockToTheGeometryWithoutTheDefinitions)
{
  add<KaMark>(1, m_block);
  add<KaDefinitionMark>(2, m_block);
  add<KaMark>(3, m_block);
  // The block drawn by itself shows its definitions.
  EXPECT_EQ(drawnBy(m_block), (Drawn{{1, 2}, {2, 2}, {3, 2}}));
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
  pSpace->setName(KaString(L"S"));
  const KaDbObjectId space = m_pDb->addKaDbObject(pSpace.get());
  pSpace.release();
  const KaDbObjectId insert = insertOf(m_block, space);
  // Through an insert: the insert, its block, the block's entities.
  EXPECT_EQ(drawnBy(insert), (Drawn{{1, 3}, {3, 3}}));
  // A block holding that insert among its own entities shows its own definitions, not the inner block's.
  add<KaDefinitionMark>(5, space);
  EXPECT_EQ(drawnBy(space), (Drawn{{1, 4}, {3, 4}, {5, 2}}));
}

TEST_F(BlockDraw, ABlockInsideItselfIsDrawnOnce)
{
  add<KaMark>(1, m_block);
  insertOf(m_block, m_block);
  add<KaMark>(2, m_block);
  EXPECT_EQ(drawnBy(m_block), (Drawn{{1, 2}, {2, 2}}));
  // And again afterwards: the mark of the drawing went with it.
  EXPECT_EQ(drawnBy(m_block), (Drawn{{1, 2}, {2, 2}}));
}

TEST_F(BlockDraw, ABlockInNoDrawingDrawsWhatItHoldsButTheDefinitions)
{
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
  p->appendKaDbEntity(made<KaMark>(1).get());
  p->appendKaDbEntity(made<KaDefinitionMark>(2).get());
  p->appendKaDbEntity(made<KaMark>(3).get());
  KaGiRecordingDraw draw;
  draw.geometry().draw(p.get());
  EXPECT_EQ(drawn(draw), (Drawn{{1, 2}, {3, 2}}));
}

TEST_F(BlockDraw, ConcurrentDrawingStopsABlockInsideItselfByPathOrByThread)
{
  add<KaMark>(1, m_block);
  insertOf(m_block, m_block);
  add<KaMark>(2, m_block);
  m_pDb->setMultiThreadedMode(KaDb::kMTRendering);
  for (bool keepPath : {true, false})
  {
    KaDbObjectPtr p = m_block.safeOpenObject();
    KaGiRecordingDraw draw;
    draw.keepPath = keepPath;
    draw.geometry().draw(p.get());
    EXPECT_EQ(drawn(draw), (Drawn{{1, 2}, {2, 2}})) << "path kept: " << keepPath;
  }
  m_pDb->setMultiThreadedMode(KaDb::kSTMode);
}

TEST_F(BlockDraw, PartialViewingLeavesOutWhatStayedOnDisk)
{
  add<KaMark>(1, m_block);
  KaDbStub* pStub = add<KaMark>(2, m_block);
  add<KaMark>(3, m_block);
  pStub->setFlagsSync(kStubLeftOnDisk, true);
  KaDbHostAppServices* pHost = m_pDb->appServices();
  ASSERT_NE(pHost, nullptr);
  pHost->setPartialViewingMode(true);
  const Drawn partial = drawnBy(m_block);
  pHost->setPartialViewingMode(false);
  pStub->setFlagsSync(kStubLeftOnDisk, false);
  EXPECT_EQ(partial, (Drawn{{1, 2}, {3, 2}}));
  EXPECT_EQ(drawnBy(m_block), (Drawn{{1, 2}, {2, 2}, {3, 2}}));
}
