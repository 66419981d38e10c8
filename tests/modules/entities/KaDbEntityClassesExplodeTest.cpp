/*
 * Builds small drawings by hand, breaks their entities into pieces and checks the result by class,
 * coordinates, properties, owner and id. Pieces arrive in one of two forms: loose entities in an
 * array, whose ids are null, or records appended to a block, which are read back through their
 * ids. The shared fixture registers the entities module and prepares the tables before a test
 * runs, and its helpers supply a block with a known line and circle, an insert of it and an
 * ordered list of a block's contents. Because that order is fixed, tests find pieces by index and
 * compare entity counts before and after a call. Pointers are often released before the same
 * object is opened again by id, or before a call that replaces or erases it.
 */
#include "KaDb2dPolyline.h"
#include "KaDb2dVertex.h"
#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineVertex.h"
#include "KaDbArc.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbDictionary.h"
#include "KaDbEllipse.h"
#include "KaDbSpline.h"
#include "KaDbXrecord.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbCircle.h"
#include "KaDbEntitiesModule.h"
#include "KaDbIdMappingImpl.h"
#include "KaRxObjectImpl.h"
#include "KaDbLine.h"
#include "KaDbEntityImpl.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbScale.h"
#include "KaResBuf.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbMInsertBlock.h"
#include "KaDbMText.h"
#include "KaDbPolyline.h"
#include "KaDbFace.h"
#include "KaDbFaceRecord.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbText.h"
#include "KaObjectContainer.h"
#include "KaGeExtents3d.h"
#include "KaEntityClassFixture.h"
#include "KaRxDynamicLinker.h"

#include <numbers>
#include <vector>

// Explode of the entity base and of the module's classes, block references exploded into an array and
// into blocks, entity copies and identity exchange, and moving entities between blocks.
namespace
{
class Explode : public KaEntityClassTest
{
protected:
  // The order matters: the base class comes first because m_pDb is used right after it, and the
  // standard tables have to exist before modelSpace opens the block table to look for or add the
  // space.
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    kaRegisterLinkedEntitiesModule();
    kadbCreateStandardTables(m_pDb.get());
    m_model = modelSpace(m_pDb.get());
  }
  // InsertExplodeRefusals takes the module away in its own body, so for that test these two calls
  // run a second time and have to cope with a module that is already gone.
  void TearDown() override
  {
    karxUnloadApp(KaDbEntitiesModule::kModuleName);
    karxUnregisterLinkedModule(KaDbEntitiesModule::kModuleName);
    KaEntityClassTest::TearDown();
  }
  // Gives back the model space a drawing already has, and otherwise adds a "*Model_Space" record
  // to its block table. It takes the drawing as a parameter because some tests need the space of a
  // second drawing besides the fixture's own.
  static KaDbObjectId modelSpace(KaDbDatabase* pDb)
  {
    if (!pDb->getModelSpaceId().isNull())
      return pDb->getModelSpaceId();
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
    pSpace->setName(KaString(L"*Model_Space"));
    return pTable->add(pSpace.get());
  }
  // Opens for writing unless told otherwise. Callers mostly use the result as a temporary, which
  // ends with the full statement, so the record is not held open between two steps of a test. Keep
  // the result in a variable only where several reads need it.
  KaDbBlockTableRecordPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForWrite)
  {
    return KaDbBlockTableRecord::cast(id.safeOpenObject(mode).get());
  }
  // A block "B" with a line from (0,0,0) to (1,0,0) and a circle at (0,1,0) of radius 0.5.
  KaDbObjectId lineAndCircleBlock(const wchar_t* name = L"B")
  {
    // The record joins the table before its entities are appended. The line goes in first and the
    // circle second, and tests depend on that: entitiesOf(block)[0] is taken as the line and [1]
    // as the circle, and exploded pieces are expected in the same order.
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    const KaDbObjectId id = pTable->add(pBlock.get());
    KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
    pLine->setStartPoint({0, 0, 0});
    pLine->setEndPoint({1, 0, 0});
    pBlock->appendKaDbEntity(pLine.get());
    KaSmartPtr<KaDbCircle> pCircle = KaDbCircle::createObject();
    pCircle->setCenter({0, 1, 0});
    pCircle->setRadius(0.5);
    pBlock->appendKaDbEntity(pCircle.get());
    return id;
  }
  // Places the insert in the fixture's model space whatever drawing the test is about, and returns
  // only its id. The local pointer ends here, so callers open the insert again in the mode they
  // need. The rotation is in radians.
  KaDbObjectId insert(const KaDbObjectId& block, const KaGePoint3d& at, const KaGeScale3d& scale, double rotation = 0.0)
  {
    KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
    pRef->setBlockTableRecord(block);
    pRef->setPosition(at);
    pRef->setScaleFactors(scale);
    pRef->setRotation(rotation);
    return open(m_model)->appendKaDbEntity(pRef.get());
  }
  // Collects the ids in the block's own order, so newly appended entities stand at the end and an
  // index taken before a call still points at the first new one after it. The result is a separate
  // list, which lets a caller erase the entities while it walks through the ids.
  std::vector<KaDbObjectId> entitiesOf(const KaDbObjectId& block)
  {
    std::vector<KaDbObjectId> ids;
    for (KaDbObjectIteratorPtr p = open(block, KaDb::kForRead)->newIterator(); !p->done(); p->step())
      ids.push_back(p->objectId());
    return ids;
  }
  // Id of the model space of m_pDb, set anew in SetUp. Tests keep the id and open the record when
  // needed instead of holding a pointer to it.
  KaDbObjectId m_model;
};

// For classes that a test builds through a constructor with arguments, such as a vertex with its
// position and bulge, where createObject() takes none. The attach tag makes the smart pointer take
// over the object that new has just produced.
template <class T, class... Args>
KaSmartPtr<T> made(Args&&... args)
{
  return KaSmartPtr<T>(new T(std::forward<Args>(args)...), kKaRxObjAttach);
}

// A piece of another class does not come back as a line, so the index has to name a straight
// segment. In the polyline tests the segment order settles that.
KaSmartPtr<KaDbLine> lineOf(const KaDbEntityPtrArray& pieces, unsigned i)
{
  return KaDbLine::cast(pieces[i].get());
}

TEST_F(Explode, LightPolylineGivesLinesAndArcsWithItsProperties)
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  p->setColorIndex(3);
  // A unit square whose second side bulges out as a half circle; closed.
  p->addVertexAt(0, {0, 0});
  // A bulge belongs to the side that starts at its vertex, here the one from (1,0) to (1,1). It is
  // the tangent of a quarter of the arc's angle: 1.0 is tan(45°), so the arc spans 180°.
  p->addVertexAt(1, {1, 0}, 1.0);
  p->addVertexAt(2, {1, 1});
  p->addVertexAt(3, {0, 1});
  p->setClosed(true);
  // The vertices are two-dimensional; the elevation supplies the z of 2 that the arc centre and
  // the line ends are expected to have.
  p->setElevation(2.0);
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(p->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 4u);
  KaSmartPtr<KaDbArc> pArc = KaDbArc::cast(pieces[1].get());
  ASSERT_FALSE(pArc.isNull());
  EXPECT_TRUE(kaNear(pArc->center(), KaGePoint3d(1, 0.5, 2)));
  EXPECT_TRUE(kaNear(pArc->radius(), 0.5));
  // Seen from the centre (1,0.5), the side starts straight below at (1,0), which is 270°, and ends
  // straight above at (1,1), which is 90°. The arc runs counterclockwise between them through
  // (1.5,0.5), so the start angle is larger than the end angle.
  EXPECT_TRUE(kaNear(pArc->startAngle(), 1.5 * std::numbers::pi));
  EXPECT_TRUE(kaNear(pArc->endAngle(), 0.5 * std::numbers::pi));
  // The fourth piece exists only because the polyline is closed: it leads from the last vertex
  // (0,1) back to the first. Four vertices left open would give three pieces.
  EXPECT_TRUE(kaNear(lineOf(pieces, 3)->endPoint(), KaGePoint3d(0, 0, 2)));
  for (unsigned i = 0; i < pieces.length(); ++i)
    EXPECT_EQ(pieces[i]->colorIndex(), 3);
}

TEST_F(Explode, OldPolylinesGiveTheirSegmentsWithoutControlPoints)
{
  KaDb2dPolylinePtr p2 = KaDb2dPolyline::createObject();
  // The negative bulge turns clockwise, from (0,0) over (1,1) to (2,0). An arc is described
  // counterclockwise, so its start angle 0 lies at the segment's end (2,0) and its end angle pi at
  // the segment's start (0,0).
  p2->appendVertex(made<KaDb2dVertex>(KaGePoint3d(0, 0, 0), -1.0).get());
  p2->appendVertex(made<KaDb2dVertex>(KaGePoint3d(2, 0, 0)).get());
  KaSmartPtr<KaDb2dVertex> pControl = made<KaDb2dVertex>(KaGePoint3d(5, 5, 0));
  // The flag marks this vertex as a control point, which is not on the drawn curve. Three of the
  // four vertices count, so two pieces remain: the arc and a line from (2,0) to (2,2). If the
  // vertex were not skipped, there would be three pieces with a detour through (5,5).
  pControl->setFlags(16);
  p2->appendVertex(pControl.get());
  p2->appendVertex(made<KaDb2dVertex>(KaGePoint3d(2, 2, 0)).get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(p2->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  KaSmartPtr<KaDbArc> pArc = KaDbArc::cast(pieces[0].get());
  ASSERT_FALSE(pArc.isNull()); // clockwise half circle below the chord
  EXPECT_TRUE(kaNear(pArc->center(), KaGePoint3d(1, 0, 0)));
  EXPECT_TRUE(kaNear(pArc->startAngle(), 0.0));
  EXPECT_TRUE(kaNear(pArc->endAngle(), std::numbers::pi));

  KaDb3dPolylinePtr p3 = KaDb3dPolyline::createObject();
  for (const KaGePoint3d& at : {KaGePoint3d(0, 0, 0), KaGePoint3d(1, 0, 1), KaGePoint3d(1, 1, 2)})
    p3->appendVertex(made<KaDb3dPolylineVertex>(at).get());
  // Closing adds the third line, from the last vertex (1,1,2) back to the first. Its two ends
  // differ in z, which shows that the segments keep the height of their own vertices.
  p3->setClosed(true);
  KaDbEntityPtrArray lines;
  ASSERT_EQ(p3->explode(lines), eOk);
  ASSERT_EQ(lines.length(), 3u);
  EXPECT_TRUE(kaNear(lineOf(lines, 2)->startPoint(), KaGePoint3d(1, 1, 2)));
  EXPECT_TRUE(kaNear(lineOf(lines, 2)->endPoint(), KaGePoint3d(0, 0, 0)));
}

TEST_F(Explode, MTextGivesATextAParagraph)
{
  KaDbMTextPtr p = KaDbMText::createObject();
  p->setLocation({1, 10, 0});
  p->setTextHeight(3.0);
  // In MText contents \P starts a new paragraph, while \f up to the semicolon picks a font and is
  // no text. Two paragraphs therefore give two pieces, and the font code does not produce one of
  // its own.
  p->setContents(KaString(L"\\fArial;first\\Psecond"));
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(p->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  KaDbTextPtr pSecond = KaDbText::cast(pieces[1].get());
  ASSERT_FALSE(pSecond.isNull());
  EXPECT_EQ(pSecond->textString(), KaString(L"second"));
  // The default distance between lines is 5/3 of the text height: 3.0 gives 5, so the second
  // paragraph lies at y = 10 - 5 = 5, with the same x as the first.
  EXPECT_TRUE(kaNear(pSecond->alignmentPoint(), KaGePoint3d(1, 5, 0)));
  EXPECT_TRUE(kaNear(pSecond->height(), 3.0));
}

// A line has nothing to be broken into. The three calls have to say so by their result and not
// hand back a copy of the line, which a caller would take for a piece.
TEST_F(Explode, ClassesWithoutPiecesAnswerNotApplicableAndAppendNothing)
{
  KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
  KaDbEntityPtrArray pieces;
  EXPECT_EQ(pLine->explode(pieces), eNotApplicable);
  EXPECT_EQ(pLine->explodeGeometry(pieces), eNotApplicable);
  const std::size_t before = entitiesOf(m_model).size();
  EXPECT_EQ(pLine->explodeToBlock(open(m_model).get()), eNotApplicable);
  EXPECT_EQ(entitiesOf(m_model).size(), before);
}

TEST_F(Explode, BreakToBlockGathersSeveralPiecesInAnXBlockAndHandsOverOne)
{
  // Draws a zigzag through (0,0), (1,1), (2,0) and so on, where n vertices give n - 1 straight
  // pieces. It is appended to model space because a hand-over needs an id to pass on. The returned
  // pointer still holds the polyline, so the test releases it before it opens that id again.
  auto polyline = [&](int vertices) {
    KaDbPolylinePtr p = KaDbPolyline::createObject();
    for (int i = 0; i < vertices; ++i)
      p->addVertexAt(i, {double(i), double(i % 2)});
    p->setColorIndex(3);
    open(m_model)->appendKaDbEntity(p.get());
    return p;
  };
  // Three pieces, not handed over: an insert in no database of a new "*X" block holding them.
  KaDbPolylinePtr pThree = polyline(4);
  // With false as the last argument the source stays as it is, and the answer is a new object the
  // caller has to place. That is why the same polyline can be broken a second time below. The
  // insert takes over the source's colour, as a single piece would.
  KaDbObjectPtr pAnswer = KaDbEntityImpl::BreakToBlock(pThree.get(), KaDb::kDHL_2018, false);
  KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(pAnswer.get());
  ASSERT_FALSE(pRef.isNull());
  EXPECT_TRUE(pRef->objectId().isNull());
  EXPECT_EQ(pRef->colorIndex(), 3);
  KaDbBlockTableRecordPtr pX = open(pRef->blockTableRecord(), KaDb::kForRead);
  EXPECT_EQ(pX->getName().left(2), KaString(L"*X"));
  EXPECT_EQ(entitiesOf(pX->objectId()).size(), 3u);
  // Handed over: the insert takes the polyline's place and id.
  const KaDbObjectId id = pThree->objectId();
  EXPECT_TRUE(KaDbEntityImpl::BreakToBlock(pThree.get(), KaDb::kDHL_2018, true).isNull());
  pThree.release();
  EXPECT_FALSE(KaDbBlockReference::cast(id.safeOpenObject().get()).isNull());
  // One piece handed over: the line takes the id.
  KaDbPolylinePtr pOne = polyline(2);
  const KaDbObjectId oneId = pOne->objectId();
  EXPECT_TRUE(KaDbEntityImpl::BreakToBlock(pOne.get(), KaDb::kDHL_2018, true).isNull());
  pOne.release();
  EXPECT_FALSE(KaDbLine::cast(oneId.safeOpenObject().get()).isNull());
  // A class the module cannot break is left alone, not erased.
  KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
  open(m_model)->appendKaDbEntity(pLine.get());
  // The call fails before anything is replaced. Were the source erased first, a class without
  // pieces would disappear from the drawing with nothing in its place.
  EXPECT_THROW(KaDbEntityImpl::BreakToBlock(pLine.get(), KaDb::kDHL_2018, true), KaError);
  EXPECT_FALSE(pLine->isErased());
}

// For R12 the pieces are what that version holds: curves it lacks become chords within the deviation,
// the rest breaks as for later versions; outside a drawing there is no deviation to read (122).
TEST_F(Explode, BreakToBlockForR12GivesChordsOfCurvesR12Lacks)
{
  // A polyline of straight sides needs no chords, so the R12 path has to give the same three
  // pieces in a block as the 2018 path does in the test above.
  KaDbPolylinePtr pThree = KaDbPolyline::createObject();
  for (int i = 0; i < 4; ++i)
    pThree->addVertexAt(i, {double(i), double(i % 2)});
  open(m_model)->appendKaDbEntity(pThree.get());
  KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(KaDbEntityImpl::BreakToBlock(pThree.get(), KaDb::kDHL_R12, false).get());
  ASSERT_FALSE(pRef.isNull());
  EXPECT_EQ(entitiesOf(pRef->blockTableRecord()).size(), 3u);

  // A whole ellipse (a circle of radius 2 here) takes its place as one closed 3D polyline on the curve.
  KaDbEllipsePtr pEllipse = KaDbEllipse::createObject();
  // The ratio 1.0 makes the minor axis as long as the major one. That gives the vertices a simple
  // check: a point on the curve is exactly 2 away from (1,1,0).
  ASSERT_EQ(pEllipse->set(KaGePoint3d(1, 1, 0), KaGeVector3d::kZAxis, KaGeVector3d(2, 0, 0), 1.0), eOk);
  pEllipse->setColorIndex(5);
  const KaDbObjectId ellipseId = open(m_model)->appendKaDbEntity(pEllipse.get());
  EXPECT_TRUE(KaDbEntityImpl::BreakToBlock(pEllipse.get(), KaDb::kDHL_R12, true).isNull());
  pEllipse.release();
  KaDb3dPolylinePtr pChords = KaDb3dPolyline::cast(ellipseId.safeOpenObject().get());
  ASSERT_FALSE(pChords.isNull());
  EXPECT_TRUE(pChords->isClosed());
  EXPECT_EQ(pChords->colorIndex(), 5);
  // Only a lower bound, since the number of chords follows from the drawing's deviation and the
  // size of the curve. An exact count would tie the test to that setting.
  EXPECT_GE(pChords->numVerts(), 8u);
  for (KaDbObjectIteratorPtr it = pChords->vertexIterator(); !it->done(); it->step())
  {
    KaDb3dPolylineVertexPtr pVertex = KaDb3dPolylineVertex::cast(it->objectId().safeOpenObject().get());
    // The tight tolerance applies to the vertices and not to the chords between them: the corners
    // have to lie on the curve itself, while the middle of a chord may fall inside it by up to the
    // deviation.
    EXPECT_NEAR(pVertex->position().distanceTo(KaGePoint3d(1, 1, 0)), 2.0, 1e-9);
  }

  // A spline, not handed over: the answer is its polyline, in no drawing.
  KaDbSplinePtr pSpline = KaDbSpline::createObject();
  // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. Repeating the end knots three
  // times makes the curve start at (0,0,0) and end at (2,0,0), so it is open. Its bend needs at
  // least one vertex between the two ends, hence the minimum of three.
  ASSERT_EQ(pSpline->setNurbsData(2, {0, 0, 0, 1, 1, 1}, {KaGePoint3d(0, 0, 0), KaGePoint3d(1, 2, 0), KaGePoint3d(2, 0, 0)}), eOk);
  open(m_model)->appendKaDbEntity(pSpline.get());
  KaDb3dPolylinePtr pSampled = KaDb3dPolyline::cast(KaDbEntityImpl::BreakToBlock(pSpline.get(), KaDb::kDHL_R12, false).get());
  ASSERT_FALSE(pSampled.isNull());
  EXPECT_TRUE(pSampled->objectId().isNull());
  EXPECT_FALSE(pSampled->isClosed());
  EXPECT_GE(pSampled->numVerts(), 3u);

  KaDbEllipsePtr pLoose = KaDbEllipse::createObject();
  // A try block and not EXPECT_THROW, because the error code is checked as well as the type. The
  // ellipse was never appended, so it has no drawing to take a deviation from.
  try
  {
    KaDbEntityImpl::BreakToBlock(pLoose.get(), KaDb::kDHL_R12, false);
    ADD_FAILURE() << "broken outside a drawing";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
}

TEST_F(Explode, PolylineToBlockAppendsPiecesWithItsExtendedDataAfterTheIdsGiven)
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  p->addVertexAt(0, {0, 0});
  p->addVertexAt(1, {1, 0});
  p->addVertexAt(2, {1, 1});
  open(m_model)->appendKaDbEntity(p.get());
  // Extended data is a chain that begins with the application name in group 1001, followed by that
  // application's values, here one string in group 1000. The pieces have to receive the chain from
  // the polyline.
  KaResBufPtr pXData = KaResBuf::newRb(1001, KaString(L"ACAD"));
  pXData->setNext(KaResBuf::newRb(1000, KaString(L"kept")).get());
  p->setXData(pXData.get());
  KaDbObjectIdArray ids;
  // The null id already in the array shows that explodeToBlock adds to what the caller passes in
  // and does not clear it. The two pieces therefore stand at positions 1 and 2.
  ids.append(KaDbObjectId());
  ASSERT_EQ(p->explodeToBlock(open(m_model).get(), &ids), eOk);
  ASSERT_EQ(ids.length(), 3u);
  EXPECT_TRUE(ids[0].isNull());
  KaDbEntityPtr pPiece = KaDbEntity::cast(ids[2].safeOpenObject().get());
  ASSERT_FALSE(pPiece->xData(L"ACAD").isNull());
  EXPECT_EQ(pPiece->ownerId(), m_model);
}

TEST_F(Explode, InsertIntoAnArrayPlacesTheBlocksEntities)
{
  const KaDbObjectId block = lineAndCircleBlock();
  KaDbBlockReferencePtr pRef =
      KaDbBlockReference::cast(insert(block, {10, 0, 0}, {2, 2, 2}, std::numbers::pi / 2).safeOpenObject().get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(pRef->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  EXPECT_TRUE(pieces[0]->objectId().isNull());
  EXPECT_TRUE(kaNear(lineOf(pieces, 0)->endPoint(), KaGePoint3d(10, 2, 0)));
  KaSmartPtr<KaDbCircle> pCircle = KaDbCircle::cast(pieces[1].get());
  EXPECT_TRUE(kaNear(pCircle->center(), KaGePoint3d(8, 0, 0)));
  EXPECT_TRUE(kaNear(pCircle->radius(), 1.0));
  // The block's own entities stay as they were.
  EXPECT_TRUE(kaNear(KaSmartPtr<KaDbLine>(KaDbLine::cast(entitiesOf(block)[0].safeOpenObject().get()))->endPoint(),
                     KaGePoint3d(1, 0, 0)));
}

TEST_F(Explode, InsertExplodeRefusals)
{
  const KaDbObjectId block = lineAndCircleBlock();
  KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(insert(block, {0, 0, 0}, {1, 1, 1}).safeOpenObject().get());
  KaDbEntityPtrArray pieces;
  // The block itself can forbid exploding. Both ways of exploding the insert ask for this and add
  // nothing: the array holds exactly two pieces after the geometry call that follows, so it was
  // still empty before it.
  open(block)->setExplodable(false);
  EXPECT_EQ(pRef->explode(pieces), static_cast<KaResult>(153));
  EXPECT_EQ(pRef->explodeToBlock(open(m_model).get()), static_cast<KaResult>(153));
  // Geometry does not ask the block.
  EXPECT_EQ(pRef->explodeGeometry(pieces), eOk);
  EXPECT_EQ(pieces.length(), 2u);
  // Allowed again, so that the next refusal can only come from the absent module and not from the
  // block.
  open(block)->setExplodable(true);
  // Without the entity module.
  karxUnloadApp(KaDbEntitiesModule::kModuleName);
  karxUnregisterLinkedModule(KaDbEntitiesModule::kModuleName);
  KaDbEntityPtrArray none;
  EXPECT_EQ(pRef->explode(none), eNotImplementedYet);
  EXPECT_EQ(none.length(), 0u);
  // Without the module the array form answers with a result code, while the block form throws.
  // Callers have to be ready for both.
  EXPECT_THROW(pRef->explodeToBlock(nullptr), KaError);
}

// Pieces of an external reference would stay on the other drawing's layers: refused, loaded or not, while the
// reference itself still measures the drawing it shows.
TEST_F(Explode, AnInsertOfAnExternalReferenceDoesNotExplodeIntoPieces)
{
  // The second drawing stands in for the referenced file: it is handed to the block record
  // directly further down. Its one line spans (1,0,0) to (2,1,0).
  KaDbDatabasePtr pXref = newDatabase();
  kadbCreateStandardTables(pXref.get());
  {
    KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
    pLine->setStartPoint({1, 0, 0});
    pLine->setEndPoint({2, 1, 0});
    open(modelSpace(pXref.get()))->appendKaDbEntity(pLine.get());
  }
  KaDbObjectId xref;
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"XR"));
    // What makes the record an external reference is this flag, set through the implementation
    // object. The block has no entities of its own, so what an insert shows comes from the drawing
    // attached to the record.
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->setFlag(KaDbBlockTableRecordImpl::kXref, true);
    pBlock->setPathName(KaString(L"xr.dwg"));
    xref = pTable->add(pBlock.get());
  }
  const KaDbObjectId id = insert(xref, {10, 0, 0}, {1, 1, 1});
  struct Case
  {
    const char* what;
    KaDbDatabase* pDrawing;
  };
  // The loaded case has to come last, because the extents check after the loop relies on the
  // drawing that this pass leaves attached.
  for (const Case& c : {Case{"not loaded", nullptr}, Case{"loaded", pXref.get()}})
  {
    SCOPED_TRACE(c.what);
    KaDbBlockTableRecordImpl::setXRefDatabase(open(xref).get(), c.pDrawing);
    KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(id.safeOpenObject().get());
    KaDbEntityPtrArray pieces;
    EXPECT_EQ(pRef->explode(pieces), static_cast<KaResult>(153));
    EXPECT_EQ(pRef->explodeGeometry(pieces), static_cast<KaResult>(153));
    EXPECT_EQ(pieces.length(), 0u);
  }
  KaGeExtents3d extents;
  ASSERT_EQ(KaDbBlockReference::cast(id.safeOpenObject().get())->getGeomExtents(extents), eOk);
  // The line's box from (1,0,0) to (2,1,0), moved by the insert position (10,0,0), gives (11,0,0)
  // to (12,1,0).
  EXPECT_TRUE(kaNear(extents.minPoint(), KaGePoint3d(11, 0, 0)));
  EXPECT_TRUE(kaNear(extents.maxPoint(), KaGePoint3d(12, 1, 0)));
  // The record was given a plain pointer to pXref, which is local to this test, while m_pDb
  // belongs to the fixture. The link is cut here, before the local drawing goes away.
  KaDbBlockTableRecordImpl::setXRefDatabase(open(xref).get(), nullptr);
}

TEST_F(Explode, InsertIntoItsOwnerKeepsOrMovesClones)
{
  struct Case
  {
    const char* what;
    KaGePoint3d at;
    KaGeScale3d scale;
    KaResult result;
    KaGePoint3d lineEnd;
  };
  // For the uniform case the line end (1,0,0) doubles to (2,0,0) and moves by 5 to (7,0,0).
  // Unequal factors are refused here altogether, so that row needs no line end.
  const Case cases[] = {
      {"identity", {0, 0, 0}, {1, 1, 1}, eOk, {1, 0, 0}},
      {"uniform", {5, 0, 0}, {2, 2, 2}, eOk, {7, 0, 0}},
      {"scales differ", {0, 0, 0}, {2, 3, 2}, eNotApplicable, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const KaDbObjectId block = lineAndCircleBlock(L"B");
    const KaDbObjectId refId = insert(block, c.at, c.scale);
    // The count already includes the insert. A success adds exactly the block's two entities to
    // it, so the insert itself stays, and after[before] is the first new one, the line.
    const std::size_t before = entitiesOf(m_model).size();
    KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(refId.safeOpenObject().get());
    EXPECT_EQ(pRef->explodeToOwnerSpace(), c.result);
    pRef.release();
    const std::vector<KaDbObjectId> after = entitiesOf(m_model);
    if (c.result != eOk)
    {
      EXPECT_EQ(after.size(), before);
    }
    else
    {
      ASSERT_EQ(after.size(), before + 2);
      KaSmartPtr<KaDbLine> pLine = KaDbLine::cast(after[before].safeOpenObject().get());
      ASSERT_FALSE(pLine.isNull());
      EXPECT_EQ(pLine->ownerId(), m_model);
      EXPECT_TRUE(kaNear(pLine->endPoint(), c.lineEnd));
      // The pieces are clones: the block definition keeps its own line and circle, which other
      // inserts may still show.
      EXPECT_EQ(entitiesOf(block).size(), 2u);
    }
    // Clears the block and the whole model space, so that the next pass can add a block named "B"
    // again and start from an empty space.
    open(block)->erase();
    for (const KaDbObjectId& id : entitiesOf(m_model))
      id.safeOpenObject(KaDb::kForWrite)->erase();
  }
  // An insert that was never appended has no owner whose space could take the pieces.
  KaDbBlockReferencePtr pLoose = KaDbBlockReference::createObject();
  EXPECT_EQ(pLoose->explodeToOwnerSpace(), eNotInDatabase);
}

// With factors 1, 2, 1 a line can still be transformed as a line, but a circle would no longer be
// a circle. The circle is therefore put into a new block as it is, and one insert of that block
// carries the scale. The ids list the line first and that insert second.
TEST_F(Explode, WhatAScaleCannotCarryGoesUntransformedIntoAnEBlockInsertedOnce)
{
  const KaDbObjectId block = lineAndCircleBlock();
  KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(insert(block, {0, 0, 0}, {1, 2, 1}).safeOpenObject().get());
  KaDbObjectIdArray ids;
  ASSERT_EQ(pRef->explodeToBlock(open(m_model).get(), &ids), eOk);
  ASSERT_EQ(ids.length(), 2u);
  KaSmartPtr<KaDbLine> pLine = KaDbLine::cast(ids[0].safeOpenObject().get());
  ASSERT_FALSE(pLine.isNull());
  KaDbBlockReferencePtr pNested = KaDbBlockReference::cast(ids[1].safeOpenObject().get());
  ASSERT_FALSE(pNested.isNull());
  EXPECT_TRUE(kaNear(pNested->scaleFactors().sy, 2.0));
  KaDbBlockTableRecordPtr pE = open(pNested->blockTableRecord(), KaDb::kForRead);
  EXPECT_TRUE(pE->isAnonymous());
  EXPECT_EQ(pE->getName().left(2), KaString(L"*E"));
  const std::vector<KaDbObjectId> inE = entitiesOf(pE->objectId());
  ASSERT_EQ(inE.size(), 1u);
  KaSmartPtr<KaDbCircle> pCircle = KaDbCircle::cast(inE[0].safeOpenObject().get());
  ASSERT_FALSE(pCircle.isNull());
  // The centre is still (0,1,0) and not (0,2,0): the factor 2 sits in the nested insert, and
  // applying it to the circle as well would scale it twice.
  EXPECT_TRUE(kaNear(pCircle->center(), KaGePoint3d(0, 1, 0)));
}

TEST_F(Explode, IntoAnotherDrawingTheRecordsComeAlongOnceAndTheStandardOnesMapOntoItsOwn)
{
  // Source block "B": a line on layer "Walls", a circle on "0" and an insert of "Inner".
  auto addLayer = [](KaDbDatabase* pDb, const wchar_t* name, KaInt16 color) {
    KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    pLayer->setColorIndex(color);
    return pLayers->add(pLayer.get());
  };
  const KaDbObjectId block = lineAndCircleBlock();
  addLayer(m_pDb.get(), L"0", 7);
  const KaDbObjectId walls = addLayer(m_pDb.get(), L"Walls", 3);
  KaDbEntity::cast(entitiesOf(block)[0].safeOpenObject(KaDb::kForWrite).get())->setLayer(walls);
  KaDbEntity::cast(entitiesOf(block)[1].safeOpenObject(KaDb::kForWrite).get())->setLayer(m_pDb->getLayerZeroId());
  const KaDbObjectId inner = lineAndCircleBlock(L"Inner");
  KaDbBlockReferencePtr pNested = KaDbBlockReference::createObject();
  pNested->setBlockTableRecord(inner);
  pNested->setLayer(m_pDb->getLayerZeroId());
  open(block)->appendKaDbEntity(pNested.get());
  pNested.release();

  KaDbDatabasePtr pOther = newDatabase();
  kadbCreateStandardTables(pOther.get());
  addLayer(pOther.get(), L"0", 7);
  const KaDbObjectId otherModel = modelSpace(pOther.get());
  struct Case
  {
    const char* what;
    KaGeScale3d scale;
    std::size_t appended;
  };
  // Uniform scale appends the three entities one by one. With unequal factors two ids come back,
  // the line and one insert of a "*E" block, so neither the circle nor the nested insert is
  // appended on its own. The uniform case runs twice to show that a repeated explode finds the
  // records the first one brought along.
  const Case cases[] = {{"uniform", {2, 2, 2}, 3}, {"uniform again", {2, 2, 2}, 3}, {"scales differ", {1, 2, 1}, 2}};
  KaDbObjectId wallsThere;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(insert(block, {5, 0, 0}, c.scale).safeOpenObject().get());
    KaDbObjectIdArray ids;
    ASSERT_EQ(pRef->explodeToBlock(open(otherModel).get(), &ids), eOk);
    ASSERT_EQ(ids.length(), c.appended);
    for (unsigned i = 0; i < ids.length(); ++i)
    {
      EXPECT_EQ(ids[i].database(), pOther.get());
      KaDbEntityPtr pEntity = KaDbEntity::cast(ids[i].safeOpenObject().get());
      EXPECT_EQ(pEntity->ownerId(), otherModel);
      // The owner alone is not enough: a clone that kept the layer id of the source would point
      // into another drawing.
      EXPECT_EQ(pEntity->layerId().database(), pOther.get()) << i;
    }
    KaSmartPtr<KaDbLine> pLine = KaDbLine::cast(ids[0].safeOpenObject().get());
    ASSERT_FALSE(pLine.isNull());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(pLine->layerId().safeOpenObject().get());
    EXPECT_EQ(pLayer->getName(), KaString(L"Walls"));
    EXPECT_EQ(pLayer->colorIndex(), 3);
    // The first pass remembers the record of "Walls", and the later ones have to arrive at the
    // same one. A fresh copy for each explode would have another id.
    if (wallsThere.isNull())
      wallsThere = pLayer->objectId();
    EXPECT_EQ(pLayer->objectId(), wallsThere); // a name the drawing has maps onto its record
    if (c.appended == 3)
    {
      EXPECT_TRUE(kaNear(pLine->endPoint(), KaGePoint3d(7, 0, 0)));
      EXPECT_EQ(KaDbEntity::cast(ids[1].safeOpenObject().get())->layerId(), pOther->getLayerZeroId());
      KaDbBlockReferencePtr pInner = KaDbBlockReference::cast(ids[2].safeOpenObject().get());
      ASSERT_FALSE(pInner.isNull());
      KaDbBlockTableRecordPtr pInnerThere = open(pInner->blockTableRecord(), KaDb::kForRead);
      EXPECT_EQ(pInnerThere->database(), pOther.get());
      EXPECT_EQ(pInnerThere->getName(), KaString(L"Inner"));
      // The nested block comes along with its contents. On the second uniform pass the count still
      // has to be 2; bringing the entities over again would make it 4.
      EXPECT_EQ(entitiesOf(pInnerThere->objectId()).size(), 2u);
    }
    else
    {
      // What the scale cannot carry goes into a "*E" block of that drawing.
      KaDbBlockReferencePtr pE = KaDbBlockReference::cast(ids[1].safeOpenObject().get());
      ASSERT_FALSE(pE.isNull());
      KaDbBlockTableRecordPtr pEBlock = open(pE->blockTableRecord(), KaDb::kForRead);
      EXPECT_EQ(pEBlock->database(), pOther.get());
      EXPECT_EQ(pEBlock->getName().left(2), KaString(L"*E"));
    }
  }
  // One "Walls" and one "Inner" in the other drawing after three explodes.
  int wallsCount = 0;
  KaDbLayerTablePtr pThere = KaDbLayerTable::cast(pOther->getLayerTableId().safeOpenObject().get());
  // Adds the comparison itself, which counts as 1 for a matching name and as 0 otherwise.
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pThere->newIterator(); !it->done(); it->step())
    wallsCount += KaDbLayerTableRecord::cast(it->getRecordId().safeOpenObject().get())->getName() == KaString(L"Walls");
  EXPECT_EQ(wallsCount, 1);
  // The source is untouched.
  EXPECT_EQ(entitiesOf(block).size(), 3u);
}

namespace
{
// Links the buffers in the order given and returns the first, which stands for the whole chain. An
// empty list gives a null pointer. The plain pointer to the last item is enough, since the list
// keeps the items alive while the loop runs.
KaResBufPtr chainOf(std::initializer_list<KaResBufPtr> items)
{
  KaResBufPtr pFirst;
  KaResBuf* pLast = nullptr;
  for (const KaResBufPtr& p : items)
  {
    if (pLast)
      pLast->setNext(p.get());
    else
      pFirst = p;
    pLast = p.get();
  }
  return pFirst;
}

// Extended data names its application, and that name has to stand in the drawing's table of
// registered applications. The lookup first keeps the name from being added twice.
void registerApp(KaDbDatabase* pDb, const wchar_t* name)
{
  KaSmartPtr<KaDbRegAppTable> pApps = KaDbRegAppTable::cast(pDb->getRegAppTableId().safeOpenObject(KaDb::kForWrite).get());
  if (pApps->getAt(KaString(name)).isNull())
  {
    KaSmartPtr<KaDbRegAppTableRecord> pApp = KaDbRegAppTableRecord::createObject();
    pApp->setName(KaString(name));
    pApps->add(pApp.get());
  }
}
} // namespace

TEST_F(Explode, AnnotativeContentOfABlockIsCountedThenMadePlain)
{
  registerApp(m_pDb.get(), L"AcadAnnotative");
  const KaDbObjectId annotative = lineAndCircleBlock(L"A");
  // The chain marks the block as annotative: application name, a string, then two integers between
  // the braces of group 1002. An opening brace needs its closing one, so keep the pair together
  // when changing the values.
  open(annotative)->setXData(chainOf({KaResBuf::newRb(1001, KaString(L"AcadAnnotative")),
                                      KaResBuf::newRb(1000, KaString(L"AnnotativeData")),
                                      KaResBuf::newRb(1002, KaString(L"{")), KaResBuf::newRb(1070, KaInt16(1)),
                                      KaResBuf::newRb(1070, KaInt16(1)), KaResBuf::newRb(1002, KaString(L"}"))})
                                 .get());
  const KaDbObjectId holder = lineAndCircleBlock(L"H");
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  pRef->setBlockTableRecord(annotative);
  pRef->setPosition({10, 0, 0});
  const KaDbObjectId refId = open(holder)->appendKaDbEntity(pRef.get());
  pRef.release();
  // Starts at -1, a value no count can have, so that the 1 checked below must come from the call.
  int count = -1;
  ASSERT_EQ(open(holder, KaDb::kForRead)->postProcessAnnotativeBTR(count, true), eOk);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(entitiesOf(holder).size(), 3u); // counting changes nothing
  // Without the second argument the call does the replacement. The holder had a line, a circle and
  // the insert; the insert goes and two pieces come, 3 - 1 + 2 = 4. The pieces follow the holder's
  // own two entities, which puts the placed line at index 2, its end moved from (1,0,0) to
  // (11,0,0).
  ASSERT_EQ(open(holder, KaDb::kForRead)->postProcessAnnotativeBTR(count), eOk);
  EXPECT_EQ(count, 1);
  // The insert gave way to the block's line and circle, placed.
  const std::vector<KaDbObjectId> after = entitiesOf(holder);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_TRUE(refId.isErased());
  KaSmartPtr<KaDbLine> pLine = KaDbLine::cast(after[2].safeOpenObject().get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_TRUE(kaNear(pLine->endPoint(), KaGePoint3d(11, 0, 0)));
  // A further run finds nothing left to replace, because the pieces are plain entities. It also
  // has to reset the count to 0 and not leave the earlier 1.
  ASSERT_EQ(open(holder, KaDb::kForRead)->postProcessAnnotativeBTR(count), eOk);
  EXPECT_EQ(count, 0);
}

TEST_F(Explode, AnEntityOnALayerOfOneScaleGoesBackToItsLayer)
{
  registerApp(m_pDb.get(), L"AcadAnnotativeDecomposition");
  // Erased records stay, as in an editing session.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  auto addLayer = [&](const wchar_t* name) {
    KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    return pLayers->add(pLayer.get());
  };
  addLayer(L"0");
  const KaDbObjectId home = addLayer(L"Notes");
  KaSmartPtr<KaDbScale> pScale = KaDbScale::createObject();
  const KaDbObjectId scale = m_pDb->addKaDbObject(pScale.get());
  pScale.release();
  // A per-scale layer: the decomposition marker, and the scale and the home layer in its record.
  auto scaleLayer = [&](const wchar_t* name, const KaDbObjectId& scaleId) {
    const KaDbObjectId id = addLayer(name);
    KaDbObjectPtr pLayer = id.safeOpenObject(KaDb::kForWrite);
    pLayer->setXData(chainOf({KaResBuf::newRb(1001, KaString(L"AcadAnnotativeDecomposition")),
                              KaResBuf::newRb(1070, KaInt16(1))})
                         .get());
    // The extension dictionary has to be created before its id can be opened, and the record joins
    // the dictionary before it is filled with references into the drawing.
    pLayer->createExtensionDictionary();
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pLayer->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbXrecord> pInfo = KaDbXrecord::createObject();
    pDict->setAt(KaString(L"ASDK_XREC_ANNO_SCALE_INFO"), pInfo.get());
    // Both references use group 340, so only their order tells them apart: the scale comes first
    // and the home layer second.
    KaResBufPtr pFirst = KaResBuf::newRb(340);
    pFirst->setObjectId(scaleId);
    KaResBufPtr pSecond = KaResBuf::newRb(340);
    pSecond->setObjectId(home);
    pFirst->setNext(pSecond.get());
    EXPECT_EQ(pInfo->setFromRbChain(pFirst.get(), m_pDb.get()), eOk);
    return id;
  };
  const KaDbObjectId atScale = scaleLayer(L"Notes_1_2", scale);
  const KaDbObjectId scaleGone = scaleLayer(L"Notes_gone", KaDbObjectId());
  // The line returns to "Notes" only while the scale can be found. Without the scale it keeps its
  // per-scale layer, and if that layer was erased it has to be brought back. A layer without the
  // marker is left alone.
  const struct
  {
    const char* what;
    KaDbObjectId layer;
    bool eraseLayer;
    KaDbObjectId expected;
  } cases[] = {
      {"scale found", atScale, false, home},
      {"scale gone, layer erased", scaleGone, true, scaleGone},
      {"a plain layer", home, false, home},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
    open(m_model)->appendKaDbEntity(pLine.get());
    // The layer is assigned while it still exists and erased afterwards, which leaves the line on
    // an erased layer, the situation the second case is about.
    pLine->setLayer(c.layer);
    if (c.eraseLayer)
      c.layer.safeOpenObject(KaDb::kForWrite)->erase(true);
    KaDbEntityImpl::getImpl(pLine.get())->restoreAnnotativeLayer(pLine.get(), true);
    EXPECT_EQ(pLine->layerId(), c.expected);
    // This matters for the second case: the line keeps its layer id, and the record behind that id
    // must be alive again, or the entity would sit on an erased layer.
    EXPECT_FALSE(c.expected.isErased());
  }
}

TEST_F(Explode, MultipleInsertGivesOneInsertPerCell)
{
  const KaDbObjectId block = lineAndCircleBlock();
  KaDbMInsertBlockPtr p = KaDbMInsertBlock::createObject();
  p->setBlockTableRecord(block);
  p->setPosition({1, 1, 0});
  p->setRows(2);
  p->setColumns(2);
  p->setRowSpacing(10);
  p->setColumnSpacing(5);
  open(m_model)->appendKaDbEntity(p.get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(p->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 4u);
  // The last cell is one column and one row away from the position (1,1,0): x = 1 + 5 = 6 and y =
  // 1 + 10 = 11. It comes last whether the cells are walked by rows or by columns.
  EXPECT_TRUE(kaNear(KaDbBlockReference::cast(pieces[3].get())->position(), KaGePoint3d(6, 11, 0)));
  EXPECT_EQ(KaDbBlockReference::cast(pieces[3].get())->blockTableRecord(), block);
}

TEST_F(Explode, CopyGetsSubentitiesOfItsOwn)
{
  KaDb2dPolylinePtr p = KaDb2dPolyline::createObject();
  p->appendVertex(made<KaDb2dVertex>(KaGePoint3d(0, 0, 0)).get());
  p->appendVertex(made<KaDb2dVertex>(KaGePoint3d(1, 0, 0)).get());
  open(m_model)->appendKaDbEntity(p.get());
  // A slot of the container holds either an object or just an id, so the id is taken from the
  // object if there is one. An entity whose container is of another kind gives an empty list.
  auto idsOf = [](const KaDbEntity* pOwner) {
    std::vector<KaDbObjectId> ids;
    auto* pList = dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pOwner)->entContainer());
    for (std::size_t i = 0; pList && i < pList->slotCount(); ++i)
      ids.push_back(pList->slotAt(i).object().isNull() ? pList->slotAt(i).id() : pList->slotAt(i).object()->objectId());
    return ids;
  };
  const std::vector<KaDbObjectId> sourceVertices = idsOf(p.get());
  ASSERT_EQ(sourceVertices.size(), 2u);
  EXPECT_FALSE(sourceVertices[0].isNull());
  KaDb2dPolylinePtr pCopy = KaDb2dPolyline::cast(p->clone().get());
  ASSERT_FALSE(pCopy.isNull());
  auto* pList = dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pCopy.get())->entContainer());
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->slotCount(), 2u);
  // The clone is in no drawing yet, so its vertices can only exist as objects in the slots,
  // without ids. Had the clone copied the ids, it would share the vertices of its source.
  for (std::size_t i = 0; i < 2; ++i)
  {
    ASSERT_FALSE(pList->slotAt(i).object().isNull());
    EXPECT_TRUE(pList->slotAt(i).object()->objectId().isNull());
  }
  EXPECT_TRUE(pCopy->seqEndId().isNull());
  // Into a drawing, the copy's vertices join it as its own.
  open(m_model)->appendKaDbEntity(pCopy.get());
  EXPECT_FALSE(pCopy->seqEndId().isNull());
  for (const KaDbObjectId& id : idsOf(pCopy.get()))
  {
    EXPECT_FALSE(id.isNull());
    EXPECT_NE(id, sourceVertices[0]);
    EXPECT_NE(id, sourceVertices[1]);
  }
}

TEST_F(Explode, HandOverAndSwapMoveTheLinkRecords)
{
  KaSmartPtr<KaDbLine> pA = KaDbLine::createObject();
  KaSmartPtr<KaDbLine> pB = KaDbLine::createObject();
  const KaDbObjectId a = open(m_model)->appendKaDbEntity(pA.get());
  const KaDbObjectId b = open(m_model)->appendKaDbEntity(pB.get());
  // The first argument is the link to the entity before and the second the link to the one after.
  // A gets (null, b) and B gets (a, null), so the two form a chain in which A comes first.
  KaDbEntityImpl::getImpl(pA.get())->attachEntityStub(KaDbObjectId(), b);
  KaDbEntityImpl::getImpl(pB.get())->attachEntityStub(a, KaDbObjectId());

  const auto links = [](KaDbEntity* pEntity) {
    std::pair<KaDbObjectId, KaDbObjectId> both;
    KaDbEntityImpl::getImpl(pEntity)->entityLinks(both.first, both.second);
    return both;
  };
  // The link records stay with the ids and not with the objects. After the swap pA has id b and
  // with it the record (a, null), while pB has id a and the record (null, b). Otherwise an entity
  // would name itself as its own neighbour.
  pA->swapIdWith(b);
  ASSERT_TRUE(KaDbEntityImpl::getImpl(pA.get())->hasLinks());
  EXPECT_EQ(links(pA.get()).first, a);
  EXPECT_EQ(links(pB.get()).second, b);

  KaSmartPtr<KaDbLine> pNew = KaDbLine::createObject();
  // The replacement takes the id's place in the chain, so the record moves: pB has no links
  // afterwards, and pNew has the ones pB received in the swap.
  pB->handOverTo(pNew.get());
  EXPECT_FALSE(KaDbEntityImpl::getImpl(pB.get())->hasLinks());
  EXPECT_EQ(links(pNew.get()).second, b);

  // A replacement that is no entity is refused before any link record moves.
  KaDbObjectPtr pObject = KaDbObject::cast(KaDbBlockTableRecord::createObject().get());
  EXPECT_THROW(pNew->handOverTo(pObject.get()), KaError);
  EXPECT_TRUE(KaDbEntityImpl::getImpl(pNew.get())->hasLinks());
}

TEST_F(Explode, CloneKeepsTheGraphicsModifiedState)
{
  KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
  open(m_model)->appendKaDbEntity(pLine.get());
  // Both values are tried, because a clone that simply set or cleared the flag would pass one of
  // them. Each pass appends another clone to model space.
  for (bool modified : {true, false})
  {
    KaDbObjectImpl::getImpl(pLine.get())->setFlag(kObjModifiedGraphics, modified);
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    pMapping->setOrigDb(m_pDb.get());
    KaDbObjectPtr pClone = pLine->deepClone(*pMapping, open(m_model).get(), true);
    ASSERT_FALSE(pClone.isNull());
    EXPECT_EQ(pClone->isModifiedGraphics(), modified);
    // Appended to a block, it joins the block's list whatever the pair says.
    KaDbIdPair pair(pLine->objectId(), pClone->objectId(), true);
    pClone->appendToOwner(pair, open(m_model).get(), *pMapping);
    const std::vector<KaDbObjectId> ids = entitiesOf(m_model);
    // The new clone has to be the last entity of the block, which also holds on the second pass,
    // when an earlier clone is already there.
    EXPECT_EQ(ids.back(), pClone->objectId());
  }
}
} // namespace

namespace
{
TEST_F(Explode, NestedInsertsHandTheirExtensionDictionaryEntriesToTheirCopies)
{
  const KaDbObjectId inner = lineAndCircleBlock(L"INNER");
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pOuter = KaDbBlockTableRecord::createObject();
  pOuter->setName(KaString(L"OUTER"));
  const KaDbObjectId outer = pTable->add(pOuter.get());
  KaDbBlockReferencePtr pNested = KaDbBlockReference::createObject();
  pNested->setBlockTableRecord(inner);
  pOuter->appendKaDbEntity(pNested.get());
  pNested->createExtensionDictionary();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pNested->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  // The two entries are treated differently later: "X" is to reach the copy, "ACAD_FIELD" is not.
  for (const wchar_t* name : {L"X", L"ACAD_FIELD"})
    pXDict->setAt(KaString(name), KaDbXrecord::createObject().get());
  pXDict.release();
  pNested.release();
  // The last of three releases, from the dictionary outwards to the block, so that none of these
  // objects is held open for writing when the insert is exploded.
  pOuter.release();

  KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(insert(outer, {0, 0, 0}, {1, 1, 1}).safeOpenObject().get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(pRef->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u) << pieces[1]->isA()->name().toUtf8() << " " << pieces[0]->isA()->name().toUtf8();
  KaDbBlockReferencePtr pCopy = KaDbBlockReference::cast(pieces[0].get());
  ASSERT_FALSE(pCopy.isNull());
  EXPECT_TRUE(pCopy->extensionDictionary().isNull());
  // Exploding gives a loose copy without a dictionary, and this second step hands the entries
  // over. It also gives the copy an id, since a dictionary has to be owned by an object in the
  // drawing. The copy has no place in a block yet; appending it to model space comes last and sets
  // its owner.
  KaDbBlockReferenceImpl::applyNestedXDictAfterExplode(pCopy.get(), false);
  ASSERT_FALSE(pCopy->objectId().isNull());
  KaDbDictionaryPtr pCopied = KaDbDictionary::cast(pCopy->extensionDictionary().safeOpenObject().get());
  ASSERT_FALSE(pCopied.isNull());
  EXPECT_FALSE(pCopied->getAt(L"X").isNull());
  EXPECT_TRUE(pCopied->getAt(L"ACAD_FIELD").isNull());
  open(m_model)->appendKaDbEntity(pCopy.get());
  EXPECT_EQ(pCopy->ownerId(), m_model);
}
} // namespace

namespace
{
TEST_F(Explode, PolyfaceMeshGivesAFaceARecord)
{
  KaDbPolyFaceMeshPtr pMesh = KaDbPolyFaceMesh::createObject();
  open(m_model)->appendKaDbEntity(pMesh.get());
  // Positions and face records go into the same list through appendVertex, positions first. Face
  // records refer to the positions by number, counted from 1.
  for (const KaGePoint3d& at : {KaGePoint3d(0, 0, 0), KaGePoint3d(1, 0, 0), KaGePoint3d(1, 1, 0), KaGePoint3d(0, 1, 1)})
    pMesh->appendVertex(made<KaDbPolyFaceMeshVertex>(at).get());
  KaSmartPtr<KaDbFaceRecord> pQuad = made<KaDbFaceRecord>(KaInt16(1), KaInt16(2), KaInt16(3), KaInt16(4));
  pMesh->appendVertex(pQuad.get());
  // Uses positions 1, 3 and 4 and leaves the fourth corner out. Edge 1 counts from 0, so the
  // hidden edge is the second one, between positions 3 and 4.
  KaSmartPtr<KaDbFaceRecord> pTriangle = made<KaDbFaceRecord>(KaInt16(1), KaInt16(3), KaInt16(4));
  pTriangle->makeEdgeInvisibleAt(1);
  pTriangle->setColorIndex(5);
  pMesh->appendVertex(pTriangle.get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(pMesh->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  KaSmartPtr<KaDbFace> pFace = KaDbFace::cast(pieces[1].get());
  ASSERT_FALSE(pFace.isNull());
  KaGePoint3d last;
  // A face always has four corners, so a triangle repeats its last one: corner 3 is the same point
  // as corner 2, position 4 at (0,1,1).
  pFace->getVertexAt(3, last);
  EXPECT_TRUE(kaNear(last, KaGePoint3d(0, 1, 1)));
  // Starts as true, so that false can only come from the face.
  bool visible = true;
  pFace->isEdgeVisibleAt(1, visible);
  EXPECT_FALSE(visible);
  EXPECT_EQ(pFace->colorIndex(), 5);

  // The mesh has four positions and this record asks for the ninth. The two good records before it
  // must not leave pieces behind: an error means the array is unchanged.
  pMesh->appendVertex(made<KaDbFaceRecord>(KaInt16(1), KaInt16(2), KaInt16(9)).get());
  KaDbEntityPtrArray none;
  EXPECT_EQ(pMesh->explode(none), eInvalidInput);
  EXPECT_EQ(none.length(), 0u);
}
} // namespace
