/*
 * Builds small drawings whose line runs from (0,0,0) to (10,0,0) in its own block, then reads and
 * drags its grips through whatever shows that block. Each test gets the grips as text first, and
 * hands the data of one of them back to the move, so the grip array must be filled before anything
 * is dragged. Objects are opened again by id at each check, and a drag is judged by the line as
 * stored in its block. The last test puts a dimension in place of the reference.
 */
#include "KaBlockDrawingFixture.h"
#include "KaDbAlignedDimension.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbGripData.h"
#include "KaDbGripPointsPE.h"
#include "KaDbLine.h"
#include "KaTestGripsText.h"

#include <string>

// The grips of the parts of the entities a block reference shows, named by paths through the reference
// (and the references nested in its block), placed where the reference shows them; moving them changes
// the entity in its block.
namespace
{
class InsertPartGrips : public KaBlockDrawingTest
{
protected:
  static KaDbObjectId addLine(const KaDbObjectId& block)
  {
    KaDbLinePtr p = KaDbLine::createObject();
    p->setStartPoint({0, 0, 0});
    p->setEndPoint({10, 0, 0});
    return append(block, p.get());
  }
  static KaDbObjectId addInsert(const KaDbObjectId& owner, const KaDbObjectId& block, const KaGePoint3d& at,
                                double scale)
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    p->setBlockTableRecord(block);
    p->setPosition(at);
    p->setScaleFactors(KaGeScale3d(scale, scale, scale));
    return append(owner, p.get());
  }
  // The ids run from the outermost object down to the entity that owns the part. The part's index
  // is fixed at 1, so for a line the default names its single edge, and kVertexSubentType names
  // its start point.
  static KaDbFullSubentPath path(std::initializer_list<KaDbObjectId> ids, KaInt32 type = KaDb::kEdgeSubentType)
  {
    KaDbObjectIdArray array;
    for (const KaDbObjectId& id : ids)
      array.append(id);
    return KaDbFullSubentPath(array, KaDbSubentId(type, 1));
  }
  // The answer, then each grip as "x,y,z".
  static std::string gripsOf(const KaDbObjectId& insert, const KaDbFullSubentPath& path,
                             KaDbGripDataPtrArray* pGrips = nullptr)
  {
    return kaTestGripsText(KaDbEntity::cast(insert.safeOpenObject().get()).get(), path, pGrips);
  }
  static KaResult move(const KaDbObjectId& insert, std::initializer_list<KaDbFullSubentPath> list,
                       const KaDbGripDataPtrArray& grips, int which, const KaGeVector3d& offset)
  {
    KaArray<KaDbFullSubentPath> paths;
    for (const KaDbFullSubentPath& p : list)
      paths.append(p);
    KaDbVoidPtrArray data;
    // Only one grip's data is passed, picked by its place in the text of gripsOf: for a line's
    // edge 0 is the start, 1 the end and 2 the middle.
    data.append(grips[unsigned(which)]->appData());
    // The opened object is a temporary that lasts until the whole expression ends, so the entity
    // stays held while the grips move.
    return KaDbEntity::cast(insert.safeOpenObject(KaDb::kForWrite).get())
        ->moveGripPointsAtSubentPaths(paths, data, offset, 0);
  }
  static KaGePoint3d endOf(const KaDbObjectId& line)
  {
    return KaDbLine::cast(line.safeOpenObject().get())->endPoint();
  }
};
} // namespace

TEST_F(InsertPartGrips, AnEntitysPartIsGrippedWhereTheReferenceShowsIt)
{
  const KaDbObjectId block = addBlock(L"B");
  const KaDbObjectId line = addLine(block);
  const KaDbObjectId insert = addInsert(m_model, block, {100, 0, 0}, 2.0);
  ASSERT_NE(KaDbGripPointsPE::of(KaDbEntity::cast(insert.safeOpenObject().get()).get()), nullptr);
  KaDbGripDataPtrArray grips;
  // The reference doubles and then shifts by 100: the end at 10 shows at 2 * 10 + 100 = 120, the
  // middle at 2 * 5 + 100 = 110.
  EXPECT_EQ(gripsOf(insert, path({insert, line}), &grips), "0 100,0,0 120,0,0 110,0,0");
  EXPECT_EQ(gripsOf(insert, path({insert, line}, KaDb::kVertexSubentType)), "0 100,0,0");

  // Dragged by 2 in the drawing, the line's end moves by 1 in its block.
  EXPECT_EQ(move(insert, {path({insert, line})}, grips, 1, {2, 0, 0}), eOk);
  EXPECT_EQ(endOf(line), KaGePoint3d(11, 0, 0));
  EXPECT_EQ(gripsOf(insert, path({insert, line})), "0 100,0,0 122,0,0 111,0,0");
}

TEST_F(InsertPartGrips, NestedReferencesPlaceTheGripsThroughEachOne)
{
  const KaDbObjectId inner = addBlock(L"Inner");
  const KaDbObjectId line = addLine(inner);
  const KaDbObjectId outer = addBlock(L"Outer");
  const KaDbObjectId nested = addInsert(outer, inner, {0, 50, 0}, 1.0);
  const KaDbObjectId insert = addInsert(m_model, outer, {100, 0, 0}, 2.0);
  KaDbGripDataPtrArray grips;
  // The inner reference lifts the line to y = 50, and the outer one doubles that to 100; x only
  // meets the outer one, so 10 becomes 120.
  EXPECT_EQ(gripsOf(insert, path({insert, nested, line}), &grips), "0 100,100,0 120,100,0 110,100,0");
  // The middle carries both ends, and the drag of 4 is halved by the outer scale, so the end goes
  // from (10,0,0) to (10,2,0).
  EXPECT_EQ(move(insert, {path({insert, nested, line})}, grips, 2, {0, 4, 0}), eOk);
  EXPECT_EQ(endOf(line), KaGePoint3d(10, 2, 0));
  // A path that ends at a reference names no part with grips.
  EXPECT_EQ(gripsOf(insert, path({insert, nested})), "189");
  EXPECT_EQ(gripsOf(insert, path({insert})), "189");
}

TEST_F(InsertPartGrips, PathsThatDoNotLeadThroughTheReferenceAreRefused)
{
  const KaDbObjectId block = addBlock(L"B");
  const KaDbObjectId line = addLine(block);
  const KaDbObjectId stray = addLine(m_model);
  const KaDbObjectId insert = addInsert(m_model, block, {100, 0, 0}, 1.0);
  const KaDbObjectId other = addInsert(m_model, block, {0, 0, 0}, 1.0);
  KaDbGripDataPtrArray grips;
  // Good grip data is needed for the moves below, so that their refusals come from the paths
  // alone.
  ASSERT_EQ(gripsOf(insert, path({insert, line}), &grips).substr(0, 1), "0");
  EXPECT_EQ(gripsOf(insert, path({})), "5");
  // The other reference shows the very same line, but a path has to start at the reference that is
  // asked.
  EXPECT_EQ(gripsOf(insert, path({other, line})), "5");
  // This line lies in model space beside the reference, not in its block.
  EXPECT_EQ(gripsOf(insert, path({insert, stray})), "5");
  EXPECT_EQ(gripsOf(insert, path({line})), "5");
  // Moving: every path must lead to the same entity; nothing moves otherwise.
  EXPECT_EQ(move(insert, {path({insert, stray})}, grips, 1, {1, 0, 0}), eInvalidInput);
  // One good path does not save the move: the second ends at the same line but comes through the
  // other reference.
  EXPECT_EQ(move(insert, {path({insert, line}), path({other, line})}, grips, 1, {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(move(insert, {}, grips, 1, {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(endOf(line), KaGePoint3d(10, 0, 0));
  // Grips by index drag the whole reference, as without the extension.
  KaArray<int> indices;
  indices.append(0);
  EXPECT_EQ(KaDbEntity::cast(insert.safeOpenObject(KaDb::kForWrite).get())->moveGripPointsAt(indices, {0, 5, 0}), eOk);
  EXPECT_EQ(KaDbBlockReference::cast(insert.safeOpenObject().get())->position(), KaGePoint3d(100, 5, 0));
}

TEST_F(InsertPartGrips, ADimensionsBlockEntitiesAreItsPartsButStayAsMadeFromIt)
{
  const KaDbObjectId block = addBlock(L"*D");
  const KaDbObjectId line = addLine(block);
  KaDbAlignedDimensionPtr pDim = KaDbAlignedDimension::createObject();
  // The block is filled by hand and tied to the dimension here, which is what makes the line one
  // of its parts.
  pDim->setDimBlockId(block);
  const KaDbObjectId dim = append(m_model, pDim.get());
  pDim.release();
  KaDbGripDataPtrArray grips;
  // The dimension's block is shown unshifted and unscaled here, so the grips sit at the line's own
  // coordinates.
  EXPECT_EQ(gripsOf(dim, path({dim, line}), &grips), "0 0,0,0 10,0,0 5,0,0");
  EXPECT_EQ(gripsOf(dim, path({dim})), "189");
  // The same path that gave grips is turned down for moving, and with a different answer from the
  // one a bad path gets.
  EXPECT_EQ(move(dim, {path({dim, line})}, grips, 1, {1, 0, 0}), eNotApplicable);
  EXPECT_EQ(endOf(line), KaGePoint3d(10, 0, 0));
  // The entity as a part of its own, for a selection of it.
  KaDbEntityPtr pDimension = KaDbEntity::cast(dim.safeOpenObject().get());
  KaDbLinePtr pCopy = KaDbLine::cast(pDimension->subentPtr(path({dim, line})).get());
  ASSERT_FALSE(pCopy.isNull());
  // The null id shows that the part handed out is not the line stored in the block.
  EXPECT_TRUE(pCopy->objectId().isNull());
  EXPECT_EQ(pCopy->endPoint(), KaGePoint3d(10, 0, 0));
  // No entity comes back for a path that stops at the dimension, nor for one that does not start
  // with it.
  EXPECT_TRUE(pDimension->subentPtr(path({dim})).isNull());
  EXPECT_TRUE(pDimension->subentPtr(path({line})).isNull());
}
