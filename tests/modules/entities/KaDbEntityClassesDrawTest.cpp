/*
 * Checks what entities emit when drawn, using two sinks. A recording draw keeps the primitives in
 * order so their kind, points and depth can be compared, and an extents calculator reduces the
 * same drawing to a box. Simple entities are built by free functions and run through one
 * table-driven test. The insert tests first add a block to the fixture's database, then draw a
 * reference to it, so the block has to be in the table before its id is used.
 */
#include "KaDb2dPolyline.h"
#include "KaDbArc.h"
#include "KaDbAttribute.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCircle.h"
#include "KaDbLine.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbMInsertBlock.h"
#include "KaDbPolyline.h"
#include "KaDbSymbolTable.h"
#include "KaDbText.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGiFastExtCalc.h"
#include "KaGiRecordingDraw.h"

#include <functional>
#include <numbers>

// What the entity classes draw, and that the box of their drawing is the box their extents give.
namespace
{
class Draw : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    // The base fixture sets up first, because the next step reads its database.
    KaEntityClassTest::SetUp();
    m_space = kaTestModelSpace(m_pDb.get());
  }
  KaDbBlockTablePtr table()
  {
    return KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  }
  // Draws the entity into a fresh recorder and returns the recording by value. A worldDraw that
  // does not return true fails the calling test but still hands back whatever was recorded, so
  // callers check the primitive count before indexing.
  static KaGiRecordingDraw record(const KaDbEntity* p)
  {
    KaGiRecordingDraw draw;
    EXPECT_TRUE(p->worldDraw(&draw));
    return draw;
  }
  KaDbObjectId m_space;
};

KaDbEntityPtr makeLine()
{
  KaDbLinePtr p = KaDbLine::createObject();
  p->setStartPoint({1, 2, 3});
  p->setEndPoint({4, -5, 6});
  return p;
}

// A circle tilted off every axis, so its box is not simply centre plus or minus radius. With unit
// normal component 1/sqrt(3), the half-width along each axis is 2 * sqrt(1 - 1/3), about 1.633,
// which gives x from about -0.633 to 2.633.
KaDbEntityPtr makeCircle()
{
  KaDbCirclePtr p = KaDbCircle::createObject();
  p->setCenter({1, 1, 0});
  p->setRadius(2.0);
  p->setNormal(KaGeVector3d(1, 1, 1).normal());
  return p;
}

// The end angle is numerically below the start angle, so the sweep wraps through 270 degrees. The
// box then reaches -1 in x and both -1 and 1 in y, but only cos(45 degrees), about 0.707, at the
// right. Taking the two end points alone would give a far smaller box.
KaDbEntityPtr makeArc()
{
  KaDbArcPtr p = KaDbArc::createObject();
  p->setCenter({0, 0, 0});
  p->setRadius(1.0);
  p->setStartAngle(std::numbers::pi / 4);
  p->setEndAngle(-std::numbers::pi / 4); // through 90, 180 and 270 degrees
  return p;
}

// Four vertices, closed, make four segments. The bulge belongs to the segment that starts at its
// vertex, so only (2,0) to (4,0) is curved: centre (3,0), radius 1, lowest point (3,-1). The box
// is therefore (0,-1) to (4,3), and its lower edge touches no vertex.
KaDbEntityPtr makeLwPolyline()
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  p->addVertexAt(0, {0, 0});
  p->addVertexAt(1, {2, 0}, 1.0); // a half circle up to (4,0) bulging below
  p->addVertexAt(2, {4, 0});
  p->addVertexAt(3, {4, 3});
  p->setClosed(true);
  return p;
}

KaDbEntityPtr makeText()
{
  KaDbTextPtr p = KaDbText::createObject();
  p->setPosition({1, 1, 0});
  p->setHeight(2.0);
  p->setTextString(KaString(L"ab"));
  p->setRotation(std::numbers::pi / 6);
  return p;
}

TEST_F(Draw, DrawingBoxIsTheExtents)
{
  const struct
  {
    const char* name;
    std::function<KaDbEntityPtr()> make;
    // Expected primitive kinds in drawing order. The whole list is compared, so an extra, missing
    // or reordered primitive fails.
    std::vector<std::string> kinds;
  } cases[] = {
      {"line", makeLine, {"polyline"}},
      {"circle", makeCircle, {"circle"}},
      {"arc", makeArc, {"arc"}},
      // Each segment alone, so that a pick names it.
      {"lwpolyline", makeLwPolyline, {"polyline", "arc", "polyline", "polyline"}},
      {"text", makeText, {"polyline"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaDbEntityPtr p = c.make();
    const KaGiRecordingDraw draw = record(p.get());
    std::vector<std::string> kinds;
    for (const auto& prim : draw.primitives)
      kinds.push_back(prim.kind);
    EXPECT_EQ(kinds, c.kinds);
    KaGeExtents3d expected;
    // Fatal on failure, since the comparisons below mean nothing without a box to compare against.
    ASSERT_EQ(p->getGeomExtents(expected), eOk);
    KaGiFastExtCalc calc;
    calc.drawEntity(p.get());
    ASSERT_TRUE(calc.extents().isValid());
    EXPECT_TRUE(kaNear(calc.extents().minPoint(), expected.minPoint(), 1e-9));
    EXPECT_TRUE(kaNear(calc.extents().maxPoint(), expected.maxPoint(), 1e-9));
  }
}

TEST_F(Draw, BulgeSignGivesTheArcsTurn)
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  // A bulge is the tangent of a quarter of the included angle, so -1 means a sweep of -180
  // degrees. Going clockwise from (0,0) to (2,0) about (1,0), the arc passes over the top at
  // (1,1), which is why the box below must reach y = 1.
  p->addVertexAt(0, {0, 0}, -1.0);
  p->addVertexAt(1, {2, 0});
  const KaGiRecordingDraw draw = record(p.get());
  ASSERT_EQ(draw.primitives.size(), 1u);
  const auto& arc = draw.primitives[0];
  EXPECT_EQ(arc.kind, "arc");
  EXPECT_TRUE(kaNear(arc.center, KaGePoint3d(1, 0, 0)));
  EXPECT_TRUE(kaNear(arc.radius, 1.0));
  EXPECT_TRUE(kaNear(arc.startVector, KaGeVector3d(-1, 0, 0)));
  EXPECT_TRUE(kaNear(arc.sweep, -std::numbers::pi));
  KaGiFastExtCalc calc;
  calc.drawEntity(p.get());
  EXPECT_TRUE(kaNear(calc.extents().maxPoint(), KaGePoint3d(2, 1, 0)));
}

TEST_F(Draw, InsertDrawsItsBlockUnderTheTransformThenItsAttributes)
{
  KaDbObjectId blockId;
  {
    // The inner scope drops the write pointers to the block and its contents before the insert is
    // built and drawn.
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"B"));
    // The origin is subtracted before scaling and moving: the line's x of 1 becomes (1 - 1) * 2 +
    // 10 = 10, and 2 becomes (2 - 1) * 2 + 10 = 12.
    pBlock->setOrigin({1, 0, 0});
    blockId = table()->add(pBlock.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setStartPoint({1, 0, 0});
    pLine->setEndPoint({2, 0, 0});
    pBlock->appendKaDbEntity(pLine.get());
    // The definition sits in the block to show that an insert does not draw it. If it did, the
    // count of two primitives below would be exceeded.
    KaDbAttributeDefinitionPtr pDef = KaDbAttributeDefinition::createObject();
    EXPECT_EQ(pDef->setTag(KaString(L"D")), eOk);
    pBlock->appendKaDbEntity(pDef.get());
  }
  KaDbObjectId insertId;
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get());
    insertId = pSpace->appendKaDbEntity(p.get());
    p->setBlockTableRecord(blockId);
    p->setPosition({10, 0, 0});
    p->setScaleFactors(KaGeScale3d(2, 2, 2));
    // One visible and one invisible attribute, alike except for the tag. Only the first may add a
    // primitive.
    for (bool invisible : {false, true})
    {
      KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
      EXPECT_EQ(pAttribute->setTag(KaString(invisible ? L"HIDDEN" : L"SHOWN")), eOk);
      pAttribute->setTextString(KaString(L"x"));
      pAttribute->setPosition({0, 5, 0});
      pAttribute->setInvisible(invisible);
      p->appendAttribute(pAttribute.get());
    }
  }
  KaDbEntityPtr pInsert = KaDbEntity::cast(insertId.safeOpenObject(KaDb::kForRead).get());
  const KaGiRecordingDraw draw = record(pInsert.get());
  ASSERT_EQ(draw.primitives.size(), 2u);
  EXPECT_EQ(draw.primitives[0].kind, "polyline");
  // Drawn by the block the insert hands to the geometry.
  EXPECT_EQ(draw.primitives[0].depth, 2);
  ASSERT_EQ(draw.primitives[0].points.size(), 2u);
  EXPECT_TRUE(kaNear(draw.primitives[0].points[0], KaGePoint3d(10, 0, 0)));
  EXPECT_TRUE(kaNear(draw.primitives[0].points[1], KaGePoint3d(12, 0, 0)));
  // The visible attribute's box, not under the insert's transform.
  EXPECT_TRUE(kaNear(draw.primitives[1].points[0], KaGePoint3d(0, 5, 0)));
}

TEST_F(Draw, MultipleInsertDrawsEveryCellAlongItsRotatedAxes)
{
  KaDbObjectId blockId;
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"CELL"));
    blockId = table()->add(pBlock.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setEndPoint({1, 0, 0});
    pBlock->appendKaDbEntity(pLine.get());
  }
  const struct
  {
    const char* what;
    KaInt16 rows, columns;
    double rotation;
    // Expected start of the line in each cell, in drawing order: columns advance fastest, then
    // rows. In the quarter turn the row offset (0,2) becomes (-2,0), so the second row starts at x
    // = 10 - 2 = 8.
    std::vector<KaGePoint3d> starts;
  } cases[] = {
      {"one cell", 1, 1, 0.0, {{10, 0, 0}}},
      {"two by three", 2, 3, 0.0, {{10, 0, 0}, {15, 0, 0}, {20, 0, 0}, {10, 2, 0}, {15, 2, 0}, {20, 2, 0}}},
      {"turned a quarter", 2, 1, std::numbers::pi / 2, {{10, 0, 0}, {8, 0, 0}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbMInsertBlockPtr p = KaDbMInsertBlock::createObject();
    p->setBlockTableRecord(blockId);
    p->setPosition({10, 0, 0});
    p->setRotation(c.rotation);
    p->setRows(c.rows);
    p->setColumns(c.columns);
    p->setRowSpacing(2);
    p->setColumnSpacing(5);
    const KaGiRecordingDraw draw = record(p.get());
    // Fatal on a mismatch, because the loop indexes the recording by the expected count.
    ASSERT_EQ(draw.primitives.size(), c.starts.size());
    for (std::size_t i = 0; i < c.starts.size(); ++i)
      EXPECT_TRUE(kaNear(draw.primitives[i].points[0], c.starts[i], 1e-9)) << i;
  }
}

TEST_F(Draw, ExternalReferenceDrawsTheModelSpaceOfItsDrawingFromItsBase)
{
  // The referenced drawing: a line from (1,0,0) to (2,0,0), its base at (1,0,0).
  KaDbDatabasePtr pXref = newDatabase();
  kadbCreateStandardTables(pXref.get());
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pXref->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
    pSpace->setName(KaString(L"*Model_Space"));
    pTable->add(pSpace.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setStartPoint({1, 0, 0});
    pLine->setEndPoint({2, 0, 0});
    pSpace->appendKaDbEntity(pLine.get());
  }
  // The base plays the part a block's origin plays for an ordinary insert: x of 1 lands on 10 and
  // x of 2 on 11.
  pXref->setINSBASE(KaGePoint3d(1, 0, 0));
  KaDbObjectId blockId;
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"XR"));
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->setFlag(KaDbBlockTableRecordImpl::kXref, true);
    pBlock->setPathName(KaString(L"xr.dwg"));
    blockId = table()->add(pBlock.get());
  }
  KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
  p->setBlockTableRecord(blockId);
  p->setPosition({10, 0, 0});
  // Unresolved (the file was tried and is not there): nothing of it is drawn.
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->setFlags(KaDbBlockTableRecordImpl::kXrefFileNotFound,
                                                              KaDbBlockTableRecordImpl::kXrefFileNotFound);
  }
  EXPECT_TRUE(record(p.get()).primitives.empty());
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get());
    // Only the block record changes here. The same reference is drawn again untouched, so it has
    // to pick up the attached drawing at draw time.
    KaDbBlockTableRecordImpl::setXRefDatabase(pBlock.get(), pXref.get());
    EXPECT_EQ(pBlock->xrefStatus(), KaDbBlockTableRecord::kXrfResolved);
  }
  const KaGiRecordingDraw draw = record(p.get());
  ASSERT_EQ(draw.primitives.size(), 1u);
  EXPECT_TRUE(kaNear(draw.primitives[0].points[0], KaGePoint3d(10, 0, 0)));
  EXPECT_TRUE(kaNear(draw.primitives[0].points[1], KaGePoint3d(11, 0, 0)));
}

TEST_F(Draw, InsertOfItsOwnBlockStops)
{
  KaDbObjectId blockId;
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"SELF"));
    blockId = table()->add(pBlock.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setEndPoint({1, 0, 0});
    pBlock->appendKaDbEntity(pLine.get());
    // The block holds a reference to itself, shifted by one unit in x. Without a stop, each level
    // would draw the line one unit further on and the recursion would not end.
    KaDbBlockReferencePtr pInner = KaDbBlockReference::createObject();
    pBlock->appendKaDbEntity(pInner.get());
    pInner->setBlockTableRecord(blockId);
    pInner->setPosition({1, 0, 0});
  }
  KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
  p->setBlockTableRecord(blockId);
  KaGiFastExtCalc calc;
  calc.drawEntity(p.get());
  // The block is drawn once: inside itself it is already being drawn.
  EXPECT_TRUE(calc.extents().isValid());
  // The line ends at x = 1. One nested pass would already have pushed the maximum to 2, so this
  // value tells a single drawing from a repeated one.
  EXPECT_DOUBLE_EQ(calc.extents().maxPoint().x, 1.0);
}
} // namespace
