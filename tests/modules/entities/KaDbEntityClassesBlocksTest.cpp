/*
 * Builds small drawings in memory and checks how blocks, inserts and attributes behave through the
 * public API, with a look into the Impl objects where state can't be reached otherwise. A typical
 * test makes a block with one line through the fixture's helpers, places a reference to it in
 * model space, changes or converts it, and compares geometry, result codes and the block's list of
 * references. The load tests skip the normal setters and call composeForLoad or a resolver by
 * hand, so the order of steps in them matters. Objects are released or scoped before another step
 * opens them by id.
 */
#include "KaDbAttribute.h"
#include "KaDbBTROptLayersCheck.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockNameDxfLoadResolver.h"
#include "KaDbObjectNames.h"
#include "KaDbSequenceEnd.h"
#include "KaDbSortentsTable.h"
#include "KaDbStub.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDictionary.h"
#include "KaDbEntNextImpl.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbXrecord.h"
#include "KaDbLine.h"
#include "KaDbMInsertBlock.h"
#include "KaDbMText.h"
#include "KaDbSymbolTable.h"
#include "KaDbEntitiesModule.h"
#include "KaDbUtils.h"
#include "KaRxDynamicLinker.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <cmath>
#include <limits>
#include <string>
#include <numbers>
#include <vector>

// Blocks and inserts as geometry: block extents, the insert's placement, transformation and extents,
// attributes made from the block's definitions, the multiline part of attributes as an MTEXT.
namespace
{
// Shared ground for the tests: the id of model space and helpers that add blocks and inserts to
// the test database. The helpers hand back ids or open smart pointers, so each test decides how
// long an object stays open.
class Blocks : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    // The base set-up comes first because the model space is looked up in m_pDb.
    KaEntityClassTest::SetUp();
    m_space = kaTestModelSpace(m_pDb.get());
  }
  KaDbBlockTablePtr table(KaDb::OpenMode mode = KaDb::kForWrite)
  {
    return KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(mode).get());
  }
  // A block holding a line from a to b, based at origin.
  KaDbObjectId block(const wchar_t* name, const KaGePoint3d& origin, const KaGePoint3d& a, const KaGePoint3d& b)
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(name));
    p->setOrigin(origin);
    // The record joins the table before the line is appended, so the line goes into a block that
    // already has its id in the database. That id is what the helper returns; the record itself is
    // let go.
    const KaDbObjectId id = table()->add(p.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setStartPoint(a);
    pLine->setEndPoint(b);
    p->appendKaDbEntity(pLine.get());
    return id;
  }
  // Places a reference in model space and returns it still open for write, so a test can go on
  // changing it. Setting the block also enters the reference in that block's list of references,
  // which the list tests count on.
  KaDbBlockReferencePtr insert(const KaDbObjectId& blockId, const KaGePoint3d& at)
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    KaDbBlockTableRecordPtr pSpace =
        KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get());
    // Appended before the block and position are set, so both setters work on an object that
    // already has an id and an owner.
    pSpace->appendKaDbEntity(p.get());
    p->setBlockTableRecord(blockId);
    p->setPosition(at);
    return p;
  }
  // The reference's attributes are PART and MAKER, at the position, with the definitions' text.
  static void expectAttributes(const KaDbBlockReference* p, const KaGePoint3d& at)
  {
    std::vector<KaString> tags;
    for (KaDbObjectIteratorPtr it = p->attributeIterator(); !it->done(); it->step())
    {
      KaDbAttributePtr pAttribute = KaDbAttribute::cast(it->objectId().safeOpenObject().get());
      // A fatal failure here returns from this helper only; the calling test carries on with its
      // next statement.
      ASSERT_FALSE(pAttribute.isNull());
      tags.push_back(pAttribute->tag());
      EXPECT_TRUE(kaNear(pAttribute->position(), at));
      EXPECT_EQ(pAttribute->textString(), KaString(L"default"));
    }
    // Compared as an ordered list, so a missing, extra or swapped attribute fails, as does one
    // made from a constant or erased definition.
    EXPECT_EQ(tags, (std::vector<KaString>{KaString(L"PART"), KaString(L"MAKER")}));
  }
  // Mostly used as a temporary: the pointer lets go of the record at the end of the statement, and
  // the next statement can open it again.
  static KaDbBlockTableRecordPtr open(const KaDbObjectId& id)
  {
    return KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
  }
  KaDbObjectId m_space;
};

TEST_F(Blocks, BlockExtentsAreRelativeToTheBasePoint)
{
  // The line runs from (10,0,0) to (20,5,0) and the base point is (10,0,0). With the base taken
  // off both corners, the box is (0,0,0) to (10,5,0).
  const KaDbObjectId id = block(L"B", {10, 0, 0}, {10, 0, 0}, {20, 5, 0});
  KaGeExtents3d extents;
  ASSERT_EQ(open(id)->getGeomExtents(extents), eOk);
  EXPECT_TRUE(kaNear(extents.minPoint(), KaGePoint3d(0, 0, 0)));
  EXPECT_TRUE(kaNear(extents.maxPoint(), KaGePoint3d(10, 5, 0)));
  KaGeExtents3d best;
  // With the identity as its transform, the best fit of a straight line has to equal the plain
  // extents.
  ASSERT_EQ(open(id)->geomExtentsBestFit(best, KaGeMatrix3d()), eOk);
  EXPECT_TRUE(kaNear(best.minPoint(), extents.minPoint()));
  EXPECT_TRUE(kaNear(best.maxPoint(), extents.maxPoint()));

  // A block without entities has no box to give, which is told by result 35 rather than by an
  // empty box with eOk.
  KaDbBlockTableRecordPtr pEmpty = KaDbBlockTableRecord::createObject();
  pEmpty->setName(KaString(L"Empty"));
  table()->add(pEmpty.get());
  EXPECT_EQ(pEmpty->getGeomExtents(extents), static_cast<KaResult>(35));

  // Re-entered while running: 35 and the output untouched.
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(open(id).get());
  // Raising the flag by hand makes the record look as if its extents were being computed, without
  // having to build a block that contains itself.
  pImpl->setFlags(KaDbBlockTableRecordImpl::kExtentsReentered, KaDbBlockTableRecordImpl::kExtentsReentered);
  // Starts from a box with known corners, so that any write to the output would show.
  KaGeExtents3d untouched(KaGePoint3d(1, 1, 1), KaGePoint3d(2, 2, 2));
  EXPECT_EQ(open(id)->getGeomExtents(untouched), static_cast<KaResult>(35));
  EXPECT_TRUE(kaNear(untouched.minPoint(), KaGePoint3d(1, 1, 1)));
  // Lowered again, or every later request for this record's extents would be turned away as
  // re-entrant.
  pImpl->setFlags(KaDbBlockTableRecordImpl::kExtentsReentered, 0);
}

// The block's only line is put on a layer that is frozen but not off, so only the option that
// skips frozen layers can empty the box.
TEST_F(Blocks, ExtentsLeaveOutFrozenOrOffLayersOnRequest)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 1, 0});
  KaSmartPtr<KaDbSymbolTable> pLayers = KaDbSymbolTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  pLayer->setName(KaString(L"Cold"));
  pLayer->setIsFrozen(true);
  const KaDbObjectId cold = pLayers->add(pLayer.get());
  {
    // A new iterator stands on the first entity, here the block's only line. The scope lets go of
    // both before the extents are asked for.
    KaDbObjectIteratorPtr it = open(id)->newIterator();
    KaDbEntityPtr pLine = KaDbEntity::cast(it->objectId().safeOpenObject(KaDb::kForWrite).get());
    ASSERT_EQ(pLine->setLayer(cold), eOk);
  }
  // With no option, or with kSkipOff alone, the line on the frozen layer still counts. With
  // kSkipFrozen nothing is left, and the result is 35, as for an empty block.
  struct Row
  {
    unsigned options;
    KaResult result;
  } const rows[] = {{0, eOk}, {KaDbBTROptLayersCheck::kSkipOff, eOk}, {KaDbBTROptLayersCheck::kSkipFrozen, static_cast<KaResult>(35)}};
  for (const Row& r : rows)
  {
    // A fresh box for each row, so a valid box from an earlier row can't hide a failure. It stays
    // invalid when no entity contributes.
    KaGeExtents3d extents;
    EXPECT_EQ(KaDbBlockTableRecordImpl::getGeomExtents(open(id).get(), extents, r.options), r.result) << r.options;
    EXPECT_EQ(extents.isValid(), r.result == eOk);
  }
}

TEST_F(Blocks, DrawOrderTableFoundOnceAndRefreshedAfterAppends)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 1, 0});
  KaDbBlockTableRecordPtr p = open(id);
  // Asking without the create argument only looks: it makes neither the table nor the extension
  // dictionary, as the next check confirms.
  EXPECT_TRUE(p->getSortentsTable().isNull());
  EXPECT_TRUE(p->extensionDictionary().isNull());
  // The second argument asks for the table to be made when there is none.
  KaSmartPtr<KaDbSortentsTable> pMade = p->getSortentsTable(KaDb::kForRead, true);
  ASSERT_FALSE(pMade.isNull());
  const KaDbObjectId made = pMade->objectId();
  // Let go before the table is asked for again, so the next call has to find it through the
  // record.
  pMade.release();
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  // Raised by hand to put the record in the state that calls for a refresh at the next request.
  pImpl->setFlags(KaDbBlockTableRecordImpl::kSortentsNeedUpdate, KaDbBlockTableRecordImpl::kSortentsNeedUpdate);
  KaSmartPtr<KaDbSortentsTable> pAgain = p->getSortentsTable(KaDb::kForRead, true);
  ASSERT_FALSE(pAgain.isNull());
  // The same id shows that the existing table was found and no second one made, although creation
  // was allowed again. The flag checked next must have been lowered by that same call.
  EXPECT_EQ(pAgain->objectId(), made);
  EXPECT_EQ(pImpl->getFlags(KaDbBlockTableRecordImpl::kSortentsNeedUpdate), 0);
}

TEST_F(Blocks, InsertPlacementTransformAndExtents)
{
  const KaDbObjectId id = block(L"B", {5, 0, 0}, {5, 0, 0}, {6, 1, 0});
  KaDbBlockReferencePtr p = insert(id, {0, 0, 0});
  KaGePoint3d base(5, 0, 0);
  // The block transform includes the base point: it carries (5,0,0) in the block to the insert's
  // position, here the origin.
  EXPECT_TRUE(kaNear(base.transformBy(p->blockTransform()), KaGePoint3d(0, 0, 0)));
  KaGeExtents3d extents;
  ASSERT_EQ(p->getGeomExtents(extents), eOk);
  // The line's end (6,1,0) less the base (5,0,0) gives (1,1,0) for an insert at the origin with
  // scale 1.
  EXPECT_TRUE(kaNear(extents.maxPoint(), KaGePoint3d(1, 1, 0)));

  // A move, a turn about Z and an even scale keep the axes perpendicular, so the matrix can be
  // split into position, rotation and scale factors and put together again without loss.
  const KaGeMatrix3d placed = KaGeMatrix3d::translation({3, 4, 0}) * KaGeMatrix3d::rotation(0.5, {0, 0, 1}) *
                              KaGeMatrix3d::scaling(2.0);
  ASSERT_EQ(p->setBlockTransform(placed), eOk);
  EXPECT_TRUE(p->blockTransform().isEqualTo(placed));
  KaGeMatrix3d sheared;
  // A new matrix is the identity; one term off the diagonal tilts an axis. No position, rotation
  // and scale can express that, so the matrix is refused and the placement set before must remain.
  sheared(0, 1) = 0.5;
  EXPECT_EQ(p->setBlockTransform(sheared), eInvalidInput);
  EXPECT_TRUE(p->blockTransform().isEqualTo(placed));
}

TEST_F(Blocks, InsertTransformBy)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  KaDbBlockReferencePtr p = insert(id, {0, 0, 0});
  KaGeMatrix3d mirror;
  mirror(0, 0) = -1.0;
  // Mirroring across X twice. The first pass must show as sx = -1 with rotation 0, not as a half
  // turn with sy = -1; the second brings sx back to 1.
  struct Step
  {
    KaGeScale3d scale;
  } const steps[] = {{KaGeScale3d(-1, 1, 1)}, {KaGeScale3d(1, 1, 1)}};
  for (const Step& s : steps)
  {
    ASSERT_EQ(p->transformBy(mirror), eOk);
    EXPECT_TRUE(kaNear(p->scaleFactors().sx, s.scale.sx));
    EXPECT_TRUE(kaNear(p->scaleFactors().sy, s.scale.sy));
    EXPECT_TRUE(kaNear(p->rotation(), 0.0));
  }
  // The scaling is about the origin, so it moves the insert as well: position (1,0,0) becomes
  // (2,0,0) while each factor goes from 1 to 2.
  p->setPosition({1, 0, 0});
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_TRUE(kaNear(p->position(), KaGePoint3d(2, 0, 0)));
  EXPECT_TRUE(kaNear(p->scaleFactors().sz, 2.0));
  KaGeMatrix3d xOnly;
  // Stretches X alone by 3. This is refused with 137, and the position must still be that of the
  // last accepted transform.
  xOnly(0, 0) = 3.0;
  EXPECT_EQ(p->transformBy(xOnly), static_cast<KaResult>(137));
  EXPECT_TRUE(kaNear(p->position(), KaGePoint3d(2, 0, 0)));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The setter hands back no result, so kaResultOf turns its outcome into a code that can be
  // compared.
  EXPECT_EQ(kaResultOf([&] { p->setScaleFactors(KaGeScale3d(1e-16, 1, 1)); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { p->setScaleFactors(KaGeScale3d(nan, 1, 1)); }), eInvalidInput);
}

// Rotations come into [0, 2pi]: a whole turn stays one, a negative whole turn becomes one; beyond 1e15
// (or not a number) nothing is told and the rotation is 0. Scales are refused outside (1e-15, 1e99).
TEST_F(Blocks, RotationAndScaleAreNormalisedOrRefused)
{
  // This reference is never added to a database: rotation and scale are checked on the bare
  // object.
  KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
  constexpr double kTurn = 2.0 * std::numbers::pi;
  // Whole turns are added or removed until the angle is in range: a turn plus 0.5 is kept as 0.5,
  // and -0.5 as a turn less 0.5. Minus three turns ends at one whole turn, not at 0.
  const struct
  {
    double given;
    double kept;
  } rotations[] = {{0.5, 0.5},          {kTurn, kTurn},   {kTurn + 0.5, 0.5}, {-0.5, kTurn - 0.5},
                   {-kTurn, kTurn},     {-3 * kTurn, kTurn}, {1e16, 0.0},     {-1e16, 0.0},
                   {std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const auto& r : rotations)
  {
    p->setRotation(r.given);
    // Taking off whole turns rounds a little, hence the tolerance. It is still far too small to
    // confuse 0 with a whole turn.
    EXPECT_NEAR(p->rotation(), r.kept, 1e-9) << r.given;
  }
  // The second number tells whether the scale is accepted. Both bounds are themselves refused,
  // while 1e-14 and 9e98 just inside them pass. The sign doesn't count: -2.0 is accepted and
  // -1e-15 is not.
  const double scales[][2] = {{1e-15, 0}, {-1e-15, 0}, {1e99, 0}, {1e-14, 1}, {-2.0, 1}, {9e98, 1}};
  for (const auto& s : scales)
  {
    const KaResult expected = s[1] != 0.0 ? eOk : eInvalidInput;
    // The value is tried in X and then in Z, with the other factors at 1, so a check that covered
    // only one axis would fail.
    EXPECT_EQ(kaResultOf([&] { p->setScaleFactors(KaGeScale3d(s[0], 1, 1)); }), expected) << s[0];
    EXPECT_EQ(kaResultOf([&] { p->setScaleFactors(KaGeScale3d(1, 1, s[0])); }), expected) << s[0];
  }
  // The last row was accepted and set through Z, and must be kept exactly, so this compares
  // without a tolerance.
  EXPECT_EQ(p->scaleFactors().sz, 9e98);
}

// From 2000 a file holds the scale in the shortest of four forms (all 1; X 1; one factor; three); earlier
// files hold the three factors. Each reads back as written.
TEST_F(Blocks, CompressedScaleFormsOfDwgFiles)
{
  // The order matters, because the size checks at the end pick their forms by index: 0 is all
  // ones, 1 has X of 1, 2 is one even factor, 3 has three different ones. The last two, a mirror
  // and a pair of equal factors, must not be mistaken for a shorter form.
  const KaGeScale3d scales[] = {KaGeScale3d(1, 1, 1), KaGeScale3d(1, 2, 3), KaGeScale3d(2, 2, 2), KaGeScale3d(2, 3, 4),
                                KaGeScale3d(-1, 1, 1), KaGeScale3d(2, 2, 1)};
  // Sizes are kept for the 2000 format only, since they are compared there; the other versions are
  // checked just for reading back.
  KaUInt64 bits2000[std::size(scales)] = {};
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2018})
    for (std::size_t i = 0; i < std::size(scales); ++i)
    {
      KaDbBlockReferencePtr pSource = KaDbBlockReference::createObject();
      pSource->setPosition(KaGePoint3d(1, 2, 3));
      pSource->setScaleFactors(scales[i]);
      KaBinaryData data;
      // The helper returns the number of bits written. The reader must stop at that same bit, or
      // the fields after the scale would be read out of step.
      const KaUInt64 bits = kaWriteFileFields(pSource.get(), version, data);
      if (version == KaDb::kDHL_2000)
        bits2000[i] = bits;
      KaStaticRxObject<KaFileDwgStream> in;
      in.version = version;
      in.openR(&data);
      KaDbBlockReferencePtr pBack = KaDbBlockReference::createObject();
      ASSERT_EQ(pBack->dwgInFields(&in), eOk) << version << " " << i;
      EXPECT_EQ(in.tell(), bits) << version << " " << i;
      const KaGeScale3d back = pBack->scaleFactors();
      // Compared exactly: the file form must not round a factor.
      EXPECT_TRUE(back.sx == scales[i].sx && back.sy == scales[i].sy && back.sz == scales[i].sz) << version << " " << i;
      EXPECT_TRUE(kaNear(pBack->position(), KaGePoint3d(1, 2, 3)));
    }
  EXPECT_LT(bits2000[0], bits2000[2]) << "all 1 is the shortest";
  EXPECT_LT(bits2000[2], bits2000[3]) << "one factor is shorter than three";
  EXPECT_LT(bits2000[1], bits2000[3]) << "X of 1 leaves X out";
}

TEST_F(Blocks, TransformedCopyLeavesTheReference)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  KaDbBlockReferencePtr p = insert(id, {1, 0, 0});
  // The reference is given an attribute before it is copied, to show that a transformed copy
  // leaves attributes behind while the source keeps its own.
  KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
  EXPECT_EQ(pAttribute->setTag(KaString(L"T")), eOk);
  p->appendAttribute(pAttribute.get());
  KaDbEntityPtr pCopy;
  ASSERT_EQ(p->getTransformedCopy(KaGeMatrix3d::scaling(2.0), pCopy), eOk);
  KaDbBlockReferencePtr pPlaced = KaDbBlockReference::cast(pCopy.get());
  ASSERT_FALSE(pPlaced.isNull());
  // Scaling by 2 about the origin takes the copy from (1,0,0) to (2,0,0); the source is checked
  // further down to be still at (1,0,0).
  EXPECT_TRUE(kaNear(pPlaced->position(), KaGePoint3d(2, 0, 0)));
  EXPECT_TRUE(kaNear(pPlaced->scaleFactors().sy, 2.0));
  EXPECT_EQ(pPlaced->blockTableRecord(), id);
  EXPECT_TRUE(pPlaced->attributeIterator()->done());
  EXPECT_TRUE(kaNear(p->position(), KaGePoint3d(1, 0, 0)));
  EXPECT_FALSE(p->attributeIterator()->done());
  // The two kinds of matrix that can't be applied are told apart: uneven scaling gives 137, shear
  // gives eInvalidInput.
  KaGeMatrix3d xOnly;
  xOnly(0, 0) = 3.0;
  EXPECT_EQ(p->getTransformedCopy(xOnly, pCopy), static_cast<KaResult>(137));
  KaGeMatrix3d sheared;
  sheared(0, 1) = 0.5;
  EXPECT_EQ(p->getTransformedCopy(sheared, pCopy), eInvalidInput);
}

TEST_F(Blocks, MultipleInsertGridExtentsAndSpacings)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 1, 0});
  // Built by hand, because the fixture's insert helper makes plain references only.
  KaDbMInsertBlockPtr p = KaDbMInsertBlock::createObject();
  KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
  p->setBlockTableRecord(id);
  p->setColumns(3);
  p->setRows(2);
  p->setColumnSpacing(10.0);
  p->setRowSpacing(5.0);
  KaGeExtents3d extents;
  ASSERT_EQ(p->getGeomExtents(extents), eOk);
  EXPECT_TRUE(kaNear(extents.minPoint(), KaGePoint3d(0, 0, 0)));
  // Three columns 10 apart put the last one at x = 20 and two rows 5 apart put the upper one at y
  // = 5. The unit-sized block adds 1 to each, giving (21,6,0).
  EXPECT_TRUE(kaNear(extents.maxPoint(), KaGePoint3d(21, 6, 0)));
  // An even scale must reach the spacings too, or the grid would keep its old pitch around larger
  // blocks.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_TRUE(kaNear(p->columnSpacing(), 20.0));
  EXPECT_TRUE(kaNear(p->rowSpacing(), 10.0));
}

TEST_F(Blocks, AttributesMadeFromTheBlocksDefinitions)
{
  const KaDbObjectId id = block(L"Tagged", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  // Of the three definitions FIXED is constant and gets no attribute on the insert, so two are
  // made.
  struct Def
  {
    const wchar_t* tag;
    bool constant;
  } const defs[] = {{L"PART", false}, {L"FIXED", true}, {L"MAKER", false}};
  for (const Def& d : defs)
  {
    KaDbAttributeDefinitionPtr pDef = KaDbAttributeDefinition::createObject();
    EXPECT_EQ(pDef->setTag(KaString(d.tag)), eOk);
    pDef->setTextString(KaString(L"default"));
    pDef->setPosition({1, 0, 0});
    pDef->setConstant(d.constant);
    open(id)->appendKaDbEntity(pDef.get());
  }
  EXPECT_TRUE(open(id)->hasAttributeDefinitions());
  KaDbBlockReferencePtr p = insert(id, {10, 0, 0});
  int made = 0;
  ASSERT_EQ(kadbAppendAttributesFromBlock(p.get(), &made), eOk);
  EXPECT_EQ(made, 2);
  // A definition at (1,0,0) in a block inserted at (10,0,0) gives an attribute at (11,0,0).
  expectAttributes(p.get(), {11, 0, 0});
  EXPECT_FALSE(p->seqEndId().isNull());
  // The reference has its attributes by now, and a second call is refused rather than doubling
  // them.
  EXPECT_EQ(kadbAppendAttributesFromBlock(p.get(), &made), eInvalidInput);
}

// The database utility reaches the same work through the module loaded by name: an attribute for each live
// definition that is not constant, each appended before it takes its definition's text and placement.
TEST_F(Blocks, DatabaseUtilityAppendsTheBlocksAttributes)
{
  // The module has to be registered before it can be loaded by name, and loaded before the utility
  // is called.
  kaRegisterLinkedEntitiesModule();
  ASSERT_NE(karxSafeLoadApp(KaDbEntitiesModule::kModuleName), nullptr);
  const KaDbObjectId id = block(L"Tagged", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  struct Def
  {
    const wchar_t* tag;
    bool constant;
    bool erased;
  } const defs[] = {{L"PART", false, false}, {L"FIXED", true, false}, {L"GONE", false, true}, {L"MAKER", false, false}};
  for (const Def& d : defs)
  {
    KaDbAttributeDefinitionPtr pDef = KaDbAttributeDefinition::createObject();
    EXPECT_EQ(pDef->setTag(KaString(d.tag)), eOk);
    pDef->setTextString(KaString(L"default"));
    pDef->setPosition({1, 2, 0});
    pDef->setConstant(d.constant);
    open(id)->appendKaDbEntity(pDef.get());
    // Erased only after it was appended, so it is the block's own erased definition that the
    // utility has to pass over.
    if (d.erased)
      pDef->erase();
  }
  KaDbBlockReferencePtr p = insert(id, {10, 0, 0});
  KaDbUtils::appendAttributeToBlockRef(p.get(), id);
  // FIXED and GONE are left out, and (1,2,0) moved by the insert's (10,0,0) gives (11,2,0).
  expectAttributes(p.get(), {11, 2, 0});
  // A block without definitions adds nothing; an id of another object is refused.
  const KaDbObjectId bare = block(L"Bare", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  KaDbBlockReferencePtr pBare = insert(bare, {0, 0, 0});
  KaDbUtils::appendAttributeToBlockRef(pBare.get(), bare);
  EXPECT_TRUE(pBare->attributeIterator()->done());
  EXPECT_EQ(kaResultOf([&] { KaDbUtils::appendAttributeToBlockRef(pBare.get(), m_pDb->getLayerTableId()); }),
            eNotThatKindOfClass);
  karxUnloadApp(KaDbEntitiesModule::kModuleName);
}

TEST_F(Blocks, OnlyTheSequenceEndFollowsTheInsertsProperties)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  KaDbBlockReferencePtr p = insert(id, {0, 0, 0});
  KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
  EXPECT_EQ(pAttribute->setTag(KaString(L"T")), eOk);
  p->appendAttribute(pAttribute.get());
  KaSmartPtr<KaDbSymbolTable> pLayers = KaDbSymbolTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  pLayer->setName(KaString(L"Other"));
  const KaDbObjectId other = pLayers->add(pLayer.get());
  // Noted before the change, to show that the attribute stays on the layer it had.
  const KaDbObjectId before = pAttribute->layerId();
  // The layer goes on to the sequence end but not to the attribute, while the colour set next goes
  // to neither.
  ASSERT_EQ(p->setLayer(other), eOk);
  ASSERT_EQ(p->setColorIndex(3), eOk);
  KaDbEntityPtr pEnd = KaDbEntity::cast(p->seqEndId().safeOpenObject().get());
  EXPECT_EQ(p->layerId(), other);
  EXPECT_EQ(pEnd->layerId(), other);
  EXPECT_EQ(pAttribute->layerId(), before);
  EXPECT_NE(pAttribute->colorIndex(), 3);
  EXPECT_NE(pEnd->colorIndex(), 3);
}

// A walk of an insert's list ends on its SEQEND, after the attributes; asked for its last entity, the insert
// names the same.
TEST_F(Blocks, TheLastEntityOfAnInsertIsItsSequenceEnd)
{
  const KaDbObjectId blockId = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  KaDbBlockReferencePtr p = insert(blockId, {0, 0, 0});
  KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
  EXPECT_EQ(pAttribute->setTag(KaString(L"T")), eOk);
  p->appendAttribute(pAttribute.get());
  pAttribute.release();
  ASSERT_FALSE(p->seqEndId().isNull());
  KaDbBlockReferenceImpl* pImpl = KaDbBlockReferenceImpl::getImpl(p.get());
  KaDbObjectId walked;
  // A null id asks for the first entity and a null answer ends the walk, so the variable is left
  // holding the last id met.
  for (KaDbObjectId at = pImpl->entNext(KaDbObjectId()); !at.isNull(); at = pImpl->entNext(at))
    walked = at;
  EXPECT_EQ(walked, p->seqEndId());
  EXPECT_EQ(pImpl->entLast(), p->seqEndId());
  // Both ids are read before the insert is let go, since the pointer can't be used afterwards. The
  // lookup that follows works from the id alone.
  const KaDbObjectId id = p->objectId(), end = p->seqEndId();
  p.release();
  EXPECT_EQ(KaDbEntNextImpl::lastInContainer(id), end);
}

// Inserts make their attribute list with their first attribute: one without keeps none through copies, one
// given attributes later lists them, an undo takes them back, and copies carry their own.
TEST_F(Blocks, AttributesAppendedLaterUndoneAndCopied)
{
  const KaDbObjectId blockId = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  const auto tagsOf = [](const KaDbBlockReference* p) {
    std::vector<KaString> tags;
    for (KaDbObjectIteratorPtr it = p->attributeIterator(); !it->done(); it->step())
      tags.push_back(KaDbAttribute::cast(it->entity().get())->tag());
    return tags;
  };
  const auto append = [](KaDbBlockReference* p, const wchar_t* tag) {
    KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
    ASSERT_EQ(pAttribute->setTag(KaString(tag)), eOk);
    p->appendAttribute(pAttribute.get());
  };
  // A deep copy through an id mapping, placed in model space. The mapping must know the source
  // database before cloning, and the source is opened by id, so callers let go of it first.
  const auto deepCopy = [&](const KaDbObjectId& id) {
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    pMapping->setOrigDb(m_pDb.get());
    KaDbObjectPtr pOwner = m_space.safeOpenObject(KaDb::kForWrite);
    return KaDbBlockReference::cast(id.safeOpenObject()->deepClone(*pMapping, pOwner.get(), true).get());
  };
  const std::vector<KaString> none;
  KaDbObjectId id;
  {
    KaDbBlockReferencePtr p = insert(blockId, {0, 0, 0});
    id = p->objectId();
    EXPECT_EQ(tagsOf(p.get()), none);
    // No slots at all, rather than an empty list: an insert without attributes carries no storage
    // for them and has no sequence end.
    EXPECT_EQ(KaDbBlockReferenceImpl::getImpl(p.get())->slotCount(), 0u);
    EXPECT_TRUE(p->seqEndId().isNull());
    EXPECT_EQ(tagsOf(KaDbBlockReference::cast(p->clone().get()).get()), none);
  }
  KaDbBlockReferencePtr pCopy = deepCopy(id);
  ASSERT_FALSE(pCopy.isNull());
  EXPECT_EQ(tagsOf(pCopy.get()), none);
  EXPECT_TRUE(pCopy->seqEndId().isNull());
  pCopy.release();

  // The argument says whether to disable, so false turns recording on. The record is started just
  // before the appends, so a single undo takes back both of them.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  {
    // The scope lets go of the insert before the undo runs, and the next look at it opens it
    // afresh by id.
    KaDbBlockReferencePtr p = KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForWrite).get());
    append(p.get(), L"A");
    append(p.get(), L"B");
    EXPECT_EQ(tagsOf(p.get()), (std::vector<KaString>{KaString(L"A"), KaString(L"B")}));
    EXPECT_FALSE(p->seqEndId().isNull());
  }
  m_pDb->undo();
  m_pDb->disableUndoRecording(true);
  EXPECT_EQ(tagsOf(KaDbBlockReference::cast(id.safeOpenObject().get()).get()), none);

  {
    KaDbBlockReferencePtr p = KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForWrite).get());
    // After the undo the list must start again cleanly: it holds C alone, with no trace of A or B.
    append(p.get(), L"C");
    // A clone in memory, outside any database, must carry its attributes with it.
    const KaDbBlockReferencePtr pHeld = KaDbBlockReference::cast(p->clone().get());
    EXPECT_EQ(tagsOf(pHeld.get()), std::vector<KaString>{KaString(L"C")});
  }
  pCopy = deepCopy(id);
  ASSERT_FALSE(pCopy.isNull());
  EXPECT_EQ(tagsOf(pCopy.get()), std::vector<KaString>{KaString(L"C")});
  EXPECT_FALSE(pCopy->seqEndId().isNull());
}

TEST_F(Blocks, DynamicBlocksTheirRepresentationsAndTrueNames)
{
  // Extended data is filed under an application name, and that name has to be in the registered
  // application table.
  KaSmartPtr<KaDbSymbolTable> pApps = KaDbSymbolTable::cast(m_pDb->getRegAppTableId().safeOpenObject(KaDb::kForWrite).get());
  for (const wchar_t* app : {L"AcDbDynamicBlockTrueName", L"AcDbBlockRepBTag"})
  {
    KaDbRegAppTableRecordPtr pApp = KaDbRegAppTableRecord::createObject();
    pApp->setName(KaString(app));
    pApps->add(pApp.get());
  }
  // Builds the chain that extended data needs: group 1001 with the application name first, then
  // group 1000 with the string.
  auto trueName = [](const wchar_t* name) {
    KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(L"AcDbDynamicBlockTrueName"));
    pHead->setNext(KaResBuf::newRb(1000, KaString(name)).get());
    return pHead;
  };
  const KaDbObjectId door = block(L"Door", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  {
    KaDbBlockTableRecordPtr p = open(door);
    // Checked before anything is attached, so the change to true below is due to what this scope
    // adds.
    EXPECT_FALSE(kadbIsBlockDynamic(p.get()));
    p->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    pXDict->setAt(KaString(L"ACAD_ENHANCEDBLOCK"), KaDbXrecord::createObject().get());
    p->setXData(trueName(L"Door").get());
    EXPECT_TRUE(kadbIsBlockDynamic(p.get()));
  }
  // A null name in the last field means that the block must keep its anonymous name. This is so
  // for the row whose true name is Door, which the table already holds; Window is the name of no
  // block, so the block takes it.
  struct Rep
  {
    const wchar_t* trueName;
    bool tagged;
    const wchar_t* after;
  } const reps[] = {{L"Door", true, nullptr}, {L"Window", false, L"Window"}};
  std::vector<KaDbObjectId> tagged;
  for (const Rep& r : reps)
  {
    const KaDbObjectId id = block(L"*U", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
    KaDbBlockTableRecordPtr p = open(id);
    KaResBufPtr pData = trueName(r.trueName);
    p->setXData(pData.get());
    if (r.tagged)
    {
      // Ties this block to Door: the application name, a 16-bit number, then Door's handle in
      // group 1005, linked in that order.
      KaResBufPtr pTag = KaResBuf::newRb(1001, KaString(L"AcDbBlockRepBTag"));
      KaResBufPtr pVersion = KaResBuf::newRb(1070, KaInt16(1));
      KaResBufPtr pHandle = KaResBuf::newRb(1005);
      pHandle->setHandle(door.getHandle());
      pTag->setNext(pVersion.get());
      pVersion->setNext(pHandle.get());
      p->setXData(pTag.get());
      tagged.push_back(id);
    }
    // Read back from the record rather than assumed to be the plain prefix passed in, so the
    // comparison holds whatever name the table gave it.
    const KaString before = p->getName();
    // The table is passed open for write, since restoring a name can rename the record.
    KaDbBlockTableRecordImpl::getImpl(p.get())->restoreDynamicBlockName(p.get(), table().get());
    EXPECT_EQ(p->getName(), r.after ? KaString(r.after) : before);
    EXPECT_EQ(p->isAnonymous(), r.after == nullptr);
  }
  KaDbObjectIdArray ids;
  // Only the block whose tag holds Door's handle is listed; the untagged one is not.
  kadbGetAnonymousBlockIds(door, ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], tagged[0]);
}

TEST_F(Blocks, MultilineAttributeAsMText)
{
  KaDbAttributePtr p = KaDbAttribute::createObject();
  EXPECT_EQ(p->setTag(KaString(L"NOTE")), eOk);
  EXPECT_TRUE(p->getMTextAttribute().isNull());
  KaDbMTextPtr pMText = KaDbMText::createObject();
  // The contents hold the MTEXT code for a new paragraph. The attribute's single-line text puts a
  // space in its place, while the MTEXT read back still has the code.
  pMText->setContents(KaString(L"one\\Ptwo"));
  pMText->setLocation({1, 2, 0});
  EXPECT_EQ(pMText->setWidth(5.0), eOk);
  p->setMTextAttribute(pMText.get());
  EXPECT_TRUE(p->isMTextAttribute());
  EXPECT_EQ(p->textString(), KaString(L"one two"));
  KaDbMTextPtr pBack = p->getMTextAttribute();
  ASSERT_FALSE(pBack.isNull());
  EXPECT_EQ(pBack->contents(), KaString(L"one\\Ptwo"));
  EXPECT_TRUE(kaNear(pBack->location(), KaGePoint3d(1, 2, 0)));
  EXPECT_TRUE(kaNear(pBack->width(), 5.0));
  // A null pointer removes the multiline part and leaves an ordinary attribute.
  p->setMTextAttribute(nullptr);
  EXPECT_FALSE(p->isMTextAttribute());
}

// A multiline part that says no more than the single line loses nothing in an older version.
TEST_F(Blocks, SingleLineWarningOnlyWhenSomethingIsLost)
{
  // A host that collects its messages in lines. It is declared before the database and so is
  // destroyed after it.
  KaStaticRxObject<KaLoggingHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false);
  // Two paragraphs can't survive as a single line, so only the second row expects a message.
  struct Row
  {
    const wchar_t* contents;
    bool warned;
  } const rows[] = {{L"plain words", false}, {L"one\\Ptwo", true}};
  for (const Row& r : rows)
  {
    // Cleared for each row, so that a message from an earlier one is not counted again.
    host.lines.clear();
    KaDbAttributePtr p = KaDbAttribute::createObject();
    EXPECT_EQ(p->setTag(KaString(L"NOTE")), eOk);
    KaDbMTextPtr pMText = KaDbMText::createObject();
    pMText->setContents(KaString(r.contents));
    p->setMTextAttribute(pMText.get());
    // Adding the attribute ties it to the database of the host whose messages are checked.
    pDb->addKaDbObject(p.get());
    KaMemoryDxfFiler older;
    // An older version and a file filer together make this a save in which the multiline part
    // can't be kept as it is.
    older.setVersion(KaDb::kDHL_2004);
    older.setFilerType(KaDb::kFileFiler);
    p->dxfOutFields(&older);
    EXPECT_EQ(!host.lines.empty(), r.warned) << KaString(r.contents).c_str();
  }
}

// A reference read by its block's id (as DWG gives it) joins the block's list when the load ends.
TEST_F(Blocks, LoadedReferencesJoinTheirBlocksList)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
  KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
  // Written straight into the Impl, because setBlockTableRecord would enter the reference in the
  // block's list at once and leave nothing to check.
  KaDbBlockReferenceImpl::getImpl(p.get())->m_blockId = id;
  KaDbObjectIdArray ids;
  open(id)->getBlockReferenceIds(ids);
  EXPECT_EQ(ids.length(), 0);
  KaDbBlockReferenceImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2018);
  open(id)->getBlockReferenceIds(ids);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], p->objectId());
}

// References read by name find the block so named when each is converted, as the table changes between them.
TEST_F(Blocks, LoadedReferencesByNameFindTheBlockNamedNow)
{
  const KaDbObjectId first = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  // Makes a new reference that knows its block by name only, converts it as at the end of a DXF
  // load, and returns the block it was bound to.
  const auto byName = [&](const wchar_t* name) {
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
    KaDbBlockReferenceImpl* pImpl = KaDbBlockReferenceImpl::getImpl(p.get());
    pImpl->setBlockName(KaString(name));
    pImpl->composeForLoad(p.get(), KaDb::kDxf, KaDb::kDHL_2018);
    return p->blockTableRecord();
  };
  // Lower case finds the block too. The repeated lookups that follow let an answer kept from an
  // earlier one be used.
  EXPECT_EQ(byName(L"b"), first);
  EXPECT_EQ(byName(L"B"), first);
  EXPECT_EQ(byName(L"B"), first);
  // The name now passes to another block. An answer kept from the lookups above would still point
  // to the first one, so it must not be trusted by name alone.
  open(first)->setName(KaString(L"C"));
  const KaDbObjectId second = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(byName(L"B"), second) << "the first block renamed";
  EXPECT_EQ(byName(L"C"), first);
  // The same check for a block that is erased rather than renamed: its name must lead to the new
  // live block.
  open(second)->erase();
  const KaDbObjectId third = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(byName(L"B"), third) << "the second block erased";
  open(third)->erase();
  EXPECT_TRUE(byName(L"B").isNull()) << "no live block of the name";
  // Names too long to be kept for the next insert are looked up each time.
  const std::wstring longName(100, L'N');
  const KaDbObjectId named = block(longName.c_str(), {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(byName(longName.c_str()), named);
  EXPECT_EQ(byName(longName.c_str()), named);
  open(named)->setName(KaString(L"D"));
  EXPECT_TRUE(byName(longName.c_str()).isNull()) << "the long-named block renamed";
  EXPECT_EQ(byName(L"D"), named);
}

// A block's conversion at load leaves its entities with nothing to convert closed and converts each other one
// once, in the block's order, whatever the mix: the inserts join their block's list in that order, and what
// an entity owns is converted with it.
TEST_F(Blocks, LoadConversionOfABlocksEntitiesKeepsTheirOrder)
{
  const KaDbObjectId target = block(L"T", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  std::vector<KaDbObjectId> entities;
  std::vector<KaDbObjectId> inserts;
  KaDbObjectId dictionary;
  {
    KaDbBlockTableRecordPtr pSpace = open(m_space);
    // A line for each value, followed by an insert where it is true: five lines and three inserts,
    // with inserts both next to and apart from plain lines.
    for (const bool byName : {false, true, true, false, true})
    {
      KaDbLinePtr pLine = KaDbLine::createObject();
      entities.push_back(pSpace->appendKaDbEntity(pLine.get()));
      // The first line alone gets an extension dictionary, which stands for something owned by an
      // entity. It is listed with the entities so that the checks below cover it too.
      if (dictionary.isNull() && !byName)
      {
        pLine->createExtensionDictionary();
        dictionary = pLine->extensionDictionary();
        entities.push_back(dictionary);
      }
      if (!byName)
        continue;
      KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
      inserts.push_back(pSpace->appendKaDbEntity(pInsert.get()));
      entities.push_back(inserts.back());
      // Only the name is set, so these inserts belong to no block's list until the conversion
      // binds them to T.
      KaDbBlockReferenceImpl::getImpl(pInsert.get())->setBlockName(KaString(L"T"));
    }
  }
  // The mark is cleared by hand on the space, the target and the entities, so that objects made
  // here count as loaded but not yet converted.
  for (KaDbStub* pStub : {static_cast<KaDbStub*>(m_space), static_cast<KaDbStub*>(target)})
    pStub->setFlags(kStubComposedForLoad, false);
  for (const KaDbObjectId& id : entities)
    id->setFlags(kStubComposedForLoad, false);
  open(m_space)->composeForLoad(KaDb::kDxf, KaDb::kDHL_2018, nullptr);
  ASSERT_FALSE(dictionary.isNull());
  for (const KaDbObjectId& id : entities)
  {
    // Each object must be marked as converted, must no longer carry the mark of the ownership
    // path, and must not be left open.
    EXPECT_TRUE(id->isSet(kStubComposedForLoad));
    EXPECT_FALSE(id->isSet(kStubOnOwnershipPath));
    EXPECT_FALSE(static_cast<KaDbObject*>(id->getObject().get())->isReadEnabled()) << "left closed";
  }
  EXPECT_FALSE(static_cast<KaDbStub*>(m_space)->isSet(kStubOnOwnershipPath));
  KaDbObjectIdArray references;
  open(target)->getBlockReferenceIds(references);
  // An insert converted twice or missed would change this count; the loop after it checks the
  // order.
  ASSERT_EQ(references.length(), inserts.size());
  for (std::size_t at = 0; at < inserts.size(); ++at)
    EXPECT_EQ(references[static_cast<KaUInt32>(at)], inserts[at]) << at;
}

TEST_F(Blocks, AuditMakesAMissingBlockAndMendsTheScale)
{
  KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
  KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
  KaDbBlockReferenceImpl* pImpl = KaDbBlockReferenceImpl::getImpl(p.get());
  pImpl->setBlockName(KaString(L"Gone"));
  // Set through the Impl, because setScaleFactors refuses a factor of 0.
  pImpl->setScale(KaGeScale3d(0.0, 1.0, 2.0));
  KaDbAuditInfo audit;
  // Without this the audit would not be asked to mend what it finds.
  audit.setFixErrors(true);
  pImpl->audit(&audit);
  // One error is the block that doesn't exist, the other the X factor of 0. Only that factor is
  // replaced, by 1; the Z factor of 2 must survive.
  EXPECT_EQ(audit.numErrors(), 2);
  EXPECT_EQ(audit.numFixes(), 2);
  EXPECT_TRUE(kaNear(p->scaleFactors().sx, 1.0));
  EXPECT_TRUE(kaNear(p->scaleFactors().sz, 2.0));
  const KaDbObjectId gone = table(KaDb::kForRead)->getAt(L"Gone");
  ASSERT_FALSE(gone.isNull());
  EXPECT_EQ(p->blockTableRecord(), gone);
  KaDbObjectIdArray ids;
  open(gone)->getBlockReferenceIds(ids);
  // The mended reference is also entered in the new block's list, not merely pointed at the block.
  EXPECT_EQ(ids.length(), 1);
}
} // namespace

namespace
{
// An insert moved to another block leaves the list of the block it showed before.
TEST_F(Blocks, AnInsertMovedToAnotherBlockLeavesTheFirstBlocksList)
{
  const KaDbObjectId first = block(L"First", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  const KaDbObjectId second = block(L"Second", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  KaDbBlockReferencePtr p = insert(first, {0, 0, 0});
  p->setBlockTableRecord(second);
  // Both lists are checked, since a move that only added to the second would leave the insert
  // counted twice.
  for (const auto& [id, expected] : {std::pair{first, 0u}, std::pair{second, 1u}})
  {
    KaDbObjectIdArray ids;
    open(id)->getBlockReferenceIds(ids);
    EXPECT_EQ(ids.length(), expected) << kaDbGetObjectIdName(id).toUtf8();
  }
}

// A block holds neither markers, sequence ends nor attributes of its own: each is refused with 25.
TEST_F(Blocks, ABlockRefusesMarkersSequenceEndsAndAttributes)
{
  const KaDbObjectId id = block(L"B", {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  const struct
  {
    const char* what;
    KaDbObjectPtr pEntity;
  } cases[] = {
      {"SEQEND", KaDbSequenceEnd::createObject().get()},
      {"BLOCK", KaDbBlockBegin::createObject().get()},
      {"ENDBLK", KaDbBlockEnd::createObject().get()},
      {"ATTRIB", KaDbAttribute::createObject().get()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kaResultOf([&] { open(id)->appendKaDbEntity(KaDbEntity::cast(c.pEntity.get()).get()); }),
              static_cast<KaResult>(25))
        << c.what;
  // The same block takes a line, so the refusals above are due to the class of the entity and not
  // to the block.
  EXPECT_EQ(kaResultOf([&] { open(id)->appendKaDbEntity(KaDbLine::createObject().get()); }), eOk);
}
} // namespace

namespace
{
// Adds nothing of its own; it uses another base fixture, whose host and logged() the test needs to
// read the messages.
class MissingBlocks : public KaEntityClassDbTest
{
};

// A block that inserts of a file name and the drawing lacks is made once for all of them, empty, under their
// name (an anonymous name of no known kind as "*U"), and named once in the log.
TEST_F(MissingBlocks, AreMadeOnceForEveryInsertOfTheName)
{
  const KaDbObjectId space = kaTestModelSpace(m_pDb.get());
  // Returns an id and lets go of the reference, so that the resolver can open it later.
  const auto byName = [&](const wchar_t* name) {
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    const KaDbObjectId id = KaDbBlockTableRecord::cast(space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
    KaDbBlockReferenceImpl::getImpl(p.get())->setBlockName(KaString(name));
    return id;
  };
  // Only the start of the made block's name is given, since an anonymous name may go on with a
  // number. An anonymous name of an unknown kind, such as *Mz, must turn into one starting with
  // *U.
  const struct
  {
    const wchar_t* name;
    const wchar_t* made; // the start of the made block's name
  } cases[] = {{L"WINDOW", L"WINDOW"}, {L"*Mz", L"*U"}, {L"*U42", L"*U"}};
  for (const auto& c : cases)
  {
    const KaDbObjectId first = byName(c.name);
    const KaDbObjectId second = byName(c.name);
    // The resolver starts with the first reference and takes the second by addReference, so one
    // call of resolve serves both.
    KaSmartPtr<KaDbBlockNameDxfLoadResolver> pResolver = KaDbBlockNameDxfLoadResolver::createObject(first, c.name, nullptr);
    pResolver->addReference(second);
    // Cleared after the inserts are made, so that only messages from resolve are counted.
    m_host.lines.clear();
    pResolver->resolve();
    const auto blockOf = [](const KaDbObjectId& id) {
      return KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForRead).get())->blockTableRecord();
    };
    const KaDbObjectId block = blockOf(first);
    ASSERT_FALSE(block.isNull()) << KaString(c.name).toUtf8();
    EXPECT_EQ(blockOf(second), block);
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForRead).get());
    // Position 0 means that the name begins with the expected text, not merely that it contains
    // it.
    EXPECT_EQ(pBlock->getName().find(c.made), 0) << pBlock->getName().toUtf8();
    EXPECT_TRUE(pBlock->newIterator()->done());
    KaDbObjectIdArray ids;
    pBlock->getBlockReferenceIds(ids);
    EXPECT_EQ(ids.length(), 2u);
    // Two inserts lacked the block, yet there must be one line in the log, and it names the first
    // of them.
    ASSERT_EQ(m_host.lines.size(), 1u);
    // The texts are the catalogue's (the program's log names the block, tests/e2e): the insert is named here.
    EXPECT_TRUE(logged(L"INSERT handle " + first.getHandle().ascii())) << m_host.lines[0].toUtf8();
  }
}
} // namespace
