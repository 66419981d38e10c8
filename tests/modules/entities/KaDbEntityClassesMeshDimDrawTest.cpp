/*
 * Builds small entities with known coordinates, runs worldDraw on them with a recording drawer and
 * compares the primitives it kept: their kind, marker, nesting depth and points. The mesh helpers
 * fix the numbering of faces and edges, and the marker tests count on that order. Entities that
 * are reached through a block are first added to the fixture's database, because paths into them
 * are lists of object ids; many others are drawn without being added to a database. Two tests go
 * another way: one asks a block reference for copies of nested entities, and one renders through a
 * raster device and counts lit pixels.
 */
#include "KaAnnotationDrawingFixture.h"
#include "KaBlockDrawingFixture.h"
#include "KaDbAlignedDimension.h"
#include "KaDbAlignedDimensionObjectContextData.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbContextDataSubManager.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbEntityImpl.h"
#include "KaDbEntityObjectContextPE.h"
#include "KaDbObjectContextCollectionIterator.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextManager.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCircle.h"
#include "KaDbFaceRecord.h"
#include "KaDbHatch.h"
#include "KaDbHelix.h"
#include "KaDbLeader.h"
#include "KaDbLine.h"
#include "KaDbMText.h"
#include "KaDbMline.h"
#include "KaDbOle2Frame.h"
#include "KaDbPdfReference.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbPolygonMesh.h"
#include "KaDbPoint.h"
#include "KaDbPolygonMeshVertex.h"
#include "KaDbRasterImage.h"
#include "KaDbSection.h"
#include "KaDbSolid.h"
#include "KaDbSpline.h"
#include "KaDbTrace.h"
#include "KaDbSubDMesh.h"
#include "KaGeExtents3d.h"
#include "KaGiRecordingDraw.h"
#include "KaGsRasterDevice.h"
#include "KaGsRecordingView.h"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

// What dimensions and meshes hand a drawer: a dimension its block's entities, a mesh its edges (and its
// faces when the drawing shades), each part under a marker of its own that leads back to the part; and
// the entities a block reference shows, taken out through the nested references as placed copies.
namespace
{
// Adds lines and dimensions to the blocks that the base fixture makes. The helpers return object
// ids rather than open pointers, so a test can build paths from them and open the entity when it
// needs it.
class MeshDimDraw : public KaBlockDrawingTest
{
protected:
  static KaDbObjectId addLine(const KaDbObjectId& block, const KaGePoint3d& from, const KaGePoint3d& to)
  {
    KaDbLinePtr p = KaDbLine::createObject();
    p->setStartPoint(from);
    p->setEndPoint(to);
    return append(block, p.get());
  }
  // A dimension whose block holds a line and a circle.
  KaDbObjectId addDimension(KaDbObjectId* pLine = nullptr)
  {
    // The line goes into the block before the circle, and the tests rely on that order: the line
    // is the first primitive recorded and the circle the second.
    const KaDbObjectId block = addBlock(L"*D");
    const KaDbObjectId line = addLine(block, {0, 0, 0}, {10, 0, 0});
    KaDbCirclePtr pCircle = KaDbCircle::createObject();
    pCircle->setCenter({5, 2, 0});
    pCircle->setRadius(1.0);
    append(block, pCircle.get());
    KaDbAlignedDimensionPtr pDim = KaDbAlignedDimension::createObject();
    pDim->setDimBlockId(block);
    // The line's id is handed out only on request; a test needs it to name the line inside the
    // dimension in a path.
    if (pLine)
      *pLine = line;
    return append(m_model, pDim.get());
  }
};

// Corners run anticlockwise from the origin. The subdivision mesh refers to them by zero-based
// index, the face records by one-based number, so the corner (10, 10) is index 2 in one and vertex
// 3 in the other.
const std::vector<KaGePoint3d> kDrawSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

// Two triangles sharing the diagonal: faces 1-2, edges 1-5 (the sides, then the diagonal).
KaDbEntityPtr drawnSubDMesh()
{
  KaDbSubDMeshPtr p = KaDbSubDMesh::createObject();
  // Each face is a vertex count followed by that many indices, so 3, 0, 1, 2 is the first
  // triangle. Edges are plain index pairs, and their position in the list is their number: the
  // pair 0, 2 comes fifth, which makes the diagonal edge 5.
  EXPECT_EQ(p->setMesh(kDrawSquare, {3, 0, 1, 2, 3, 0, 2, 3}, {0, 1, 1, 2, 2, 3, 3, 0, 0, 2}, {}, 0), eOk);
  return p;
}

// The same triangles as face records; the diagonal (the side 3-1 of the first face, 1-3 of the second) is
// hidden by both.
KaDbEntityPtr drawnPolyFaceMesh()
{
  KaDbPolyFaceMeshPtr p = KaDbPolyFaceMesh::createObject();
  for (const KaGePoint3d& q : kDrawSquare)
    p->appendVertex(KaSmartPtr<KaDbPolyFaceMeshVertex>(new KaDbPolyFaceMeshVertex(q), kKaRxObjAttach).get());
  // A negative vertex number hides the side that starts at that vertex. Here -3 hides the side
  // from 3 back to 1, and -1 in the next record hides the side from 1 to 3; vertices have to be
  // appended before the faces that number them.
  p->appendVertex(KaSmartPtr<KaDbFaceRecord>(new KaDbFaceRecord(1, 2, -3), kKaRxObjAttach).get());
  p->appendVertex(KaSmartPtr<KaDbFaceRecord>(new KaDbFaceRecord(-1, 3, 4), kKaRxObjAttach).get());
  return p;
}

// Two rows of three: faces 1-2, edges 1-4 along the rows, 5-7 along the columns.
KaDbEntityPtr drawnPolygonMesh()
{
  KaDbPolygonMeshPtr p = KaDbPolygonMesh::createObject();
  EXPECT_EQ(p->setMSize(2), eOk);
  EXPECT_EQ(p->setNSize(3), eOk);
  // The M index is the outer loop, so vertices arrive row by row: (0,0), (10,0), (20,0), then the
  // same at y 10. Swapping the loops would give the mesh other cells and other edge numbers.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      p->appendVertex(
          KaSmartPtr<KaDbPolygonMeshVertex>(new KaDbPolygonMeshVertex(KaGePoint3d(j * 10, i * 10, 0)), kKaRxObjAttach)
              .get());
  return p;
}

// Kind and marker of each primitive, "polyline:3 polygon:1 ...".
std::string drawnSummary(const KaGiRecordingDraw& draw)
{
  // Primitives are joined in the order drawn, so comparing the string checks order, kind and
  // marker at once. Nothing drawn gives an empty string.
  std::string text;
  for (const auto& p : draw.primitives)
    text += (text.empty() ? "" : " ") + p.kind + ":" + std::to_string(p.marker);
  return text;
}

// An entity that is not in a database has a null id, which is left out: the path then holds the
// subentity alone. The index counts from 1 for faces, edges and vertices.
KaDbFullSubentPath meshPathOf(const KaDbEntity* p, KaInt32 type, KaInt64 index)
{
  KaDbObjectIdArray ids;
  if (!p->objectId().isNull())
    ids.append(p->objectId());
  return KaDbFullSubentPath(ids, KaDbSubentId(type, index));
}
} // namespace

// Markers number the faces first and the edges after them. All three meshes have two faces, so
// edge k has marker 2 + k, even in the standard drawing where no face is drawn.
TEST_F(MeshDimDraw, EachMeshDrawsItsPartsUnderTheirMarkers)
{
  struct Case
  {
    const char* name;
    std::function<KaDbEntityPtr()> make;
    const char* standard;
    const char* shaded;
  };
  // The polyface list has no marker 5: the hidden diagonal is the third side met, so it keeps edge
  // number 3 and marker 2 + 3 though it is not drawn. The polygon mesh has four row edges and
  // three column edges, hence markers 3 to 9.
  const Case cases[] = {
      {"subdivision", drawnSubDMesh, "polyline:3 polyline:4 polyline:5 polyline:6 polyline:7",
       "polygon:1 polygon:2 polyline:3 polyline:4 polyline:5 polyline:6 polyline:7"},
      {"polyface", drawnPolyFaceMesh, "polyline:3 polyline:4 polyline:6 polyline:7",
       "polygon:1 polygon:2 polyline:3 polyline:4 polyline:6 polyline:7"},
      {"polygon", drawnPolygonMesh, "polyline:3 polyline:4 polyline:5 polyline:6 polyline:7 polyline:8 polyline:9",
       "polygon:1 polygon:2 polyline:3 polyline:4 polyline:5 polyline:6 polyline:7 polyline:8 polyline:9"},
  };
  for (const Case& c : cases)
  {
    KaDbEntityPtr p = c.make();
    KaGiRecordingDraw standard;
    EXPECT_TRUE(p->worldDraw(&standard)) << c.name;
    EXPECT_EQ(drawnSummary(standard), c.standard) << c.name;
    KaGiRecordingDraw shaded;
    // With this regen value the meshes hand over their faces as well; the drawer's default value
    // above gives edges only.
    shaded.regen = 3;
    EXPECT_TRUE(p->worldDraw(&shaded)) << c.name;
    EXPECT_EQ(drawnSummary(shaded), c.shaded) << c.name;
    // The marker is back at 0 after the last edge, so whatever is drawn next does not count as
    // part of that edge.
    EXPECT_EQ(shaded.marker, 0) << c.name;
  }
  // The polygon mesh's second face is the cell of its second and third columns; its last row edge runs on
  // the top row.
  KaGiRecordingDraw shaded;
  shaded.regen = 3;
  drawnPolygonMesh()->worldDraw(&shaded);
  EXPECT_EQ(shaded.primitives[1].points,
            (std::vector<KaGePoint3d>{{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}));
  // Two polygons come first, so index 5 is the fourth edge: edges 1 and 2 lie on the bottom row, 3
  // and 4 on the top one.
  EXPECT_EQ(shaded.primitives[5].points, (std::vector<KaGePoint3d>{{10, 10, 0}, {20, 10, 0}}));
}

// Goes both ways between subentity and marker, then asks for a kind other than the one the marker
// stands for, where the pick point decides which neighbours are named.
TEST_F(MeshDimDraw, AMeshsMarkersLeadToItsPartsAndBack)
{
  KaDbEntityPtr p = drawnSubDMesh();
  const KaGeMatrix3d view;
  // Face k under marker k, edge k under 2 + k, a vertex under its edges'.
  for (KaInt64 k = 1; k <= 2; ++k)
  {
    KaDbGsMarkerArray markers;
    EXPECT_EQ(p->getGsMarkersAtSubentPath(meshPathOf(p.get(), KaDb::kFaceSubentType, k), markers), eOk);
    ASSERT_EQ(markers.length(), 1u);
    EXPECT_EQ(markers[0], k);
    KaArray<KaDbFullSubentPath> paths;
    EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kFaceSubentType, markers[0], {}, view, paths), eOk);
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].subentId(), KaDbSubentId(KaDb::kFaceSubentType, k));
  }
  for (KaInt64 k = 1; k <= 5; ++k)
  {
    KaDbGsMarkerArray markers;
    EXPECT_EQ(p->getGsMarkersAtSubentPath(meshPathOf(p.get(), KaDb::kEdgeSubentType, k), markers), eOk);
    ASSERT_EQ(markers.length(), 1u);
    EXPECT_EQ(markers[0], 2 + k);
    KaArray<KaDbFullSubentPath> paths;
    // The pick point is left at the origin on purpose: when the marker already stands for the kind
    // asked for, the part is found by number. Edge 2, from (10,0) to (10,10), is returned although
    // the origin is not on it.
    EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kEdgeSubentType, markers[0], {}, view, paths), eOk);
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].subentId(), KaDbSubentId(KaDb::kEdgeSubentType, k));
  }
  KaDbGsMarkerArray markers;
  EXPECT_EQ(p->getGsMarkersAtSubentPath(meshPathOf(p.get(), KaDb::kVertexSubentType, 1), markers), eOk);
  EXPECT_EQ(markers.length(), 3u); // the sides 1-2 and 4-1 and the diagonal
  // A pick on the diagonal near its upper end names the vertex there, and the faces on both sides.
  KaArray<KaDbFullSubentPath> paths;
  // Marker 7 is edge 5, the diagonal from vertex 1 to vertex 3; (9,9) lies nearer to vertex 3 at
  // (10,10).
  EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kVertexSubentType, 7, {9, 9, 0}, view, paths), eOk);
  EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kFaceSubentType, 7, {9, 9, 0}, view, paths), eOk);
  // Both calls add to the same array without emptying it: one vertex from the first and two faces
  // from the second. This is also why the array is cleared before the next question.
  ASSERT_EQ(paths.length(), 3u);
  EXPECT_EQ(paths[0].subentId(), KaDbSubentId(KaDb::kVertexSubentType, 3));
  EXPECT_EQ(paths[1].subentId(), KaDbSubentId(KaDb::kFaceSubentType, 1));
  EXPECT_EQ(paths[2].subentId(), KaDbSubentId(KaDb::kFaceSubentType, 2));
  // A face picked near its lower side names that side's edge.
  paths.clear();
  // In face 1 the point (6,1) is 1 away from the bottom side, about 3.5 from the diagonal and 4
  // from the right side, so edge 1 is the nearest.
  EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kEdgeSubentType, 1, {6, 1, 0}, view, paths), eOk);
  ASSERT_EQ(paths.length(), 1u);
  EXPECT_EQ(paths[0].subentId(), KaDbSubentId(KaDb::kEdgeSubentType, 1));
  // Markers never drawn, kinds without parts, parts the mesh lacks.
  EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kEdgeSubentType, 8, {}, view, paths), eInvalidInput);
  // Valid markers run from 1 to 7, two faces and five edges. Both 0 and 8 fall outside and are
  // refused, while a kind that has no parts gets a different result.
  EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kEdgeSubentType, 0, {}, view, paths), eInvalidInput);
  EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kNullSubentType, 1, {}, view, paths), eNotApplicable);
  // The mesh has five edges, so 6 is the first number past the end.
  EXPECT_EQ(p->getGsMarkersAtSubentPath(meshPathOf(p.get(), KaDb::kEdgeSubentType, 6), markers), eInvalidInput);
  EXPECT_EQ(p->getGsMarkersAtSubentPath(meshPathOf(p.get(), KaDb::kNullSubentType, 1), markers), KaResult(189));
}

// A dimension has no geometry of its own here: drawing, markers and picks are all passed on to the
// entities of its block.
TEST_F(MeshDimDraw, ADimensionDrawsItsBlocksEntitiesOrNothing)
{
  KaDbObjectId line;
  const KaDbObjectId dim = addDimension(&line);
  {
    KaDbEntityPtr p = KaDbEntity::cast(dim.safeOpenObject().get());
    KaGiRecordingDraw draw;
    EXPECT_TRUE(p->worldDraw(&draw));
    // Both primitives carry marker 1, since each nested entity numbers its own parts from 1. A
    // marker alone therefore cannot tell the line from the circle, and a pick needs the stack of
    // ids below.
    EXPECT_EQ(drawnSummary(draw), "polyline:1 circle:1");
    // Depth counts the blocks entered: the line is drawn one level down, inside the dimension's
    // block.
    EXPECT_EQ(draw.primitives[0].depth, 1);
    EXPECT_EQ(draw.primitives[0].points[1], KaGePoint3d(10, 0, 0));
    // The line's markers through the dimension, and back from a pick of it.
    KaDbObjectIdArray ids;
    // A path given to the dimension runs from the outside in, the dimension first and the line
    // last.
    ids.append(dim);
    ids.append(line);
    KaDbGsMarkerArray markers;
    EXPECT_EQ(p->getGsMarkersAtSubentPath(KaDbFullSubentPath(ids, KaDbSubentId(KaDb::kEdgeSubentType, 1)), markers),
              eOk);
    ASSERT_EQ(markers.length(), 1u);
    EXPECT_EQ(markers[0], 1);
    // The pick's stack runs the other way, innermost entity first, and the path that comes back
    // begins with the line too.
    KaDbObjectIdArray stack;
    stack.append(line);
    stack.append(dim);
    KaArray<KaDbFullSubentPath> paths;
    EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kEdgeSubentType, 1, {5, 0, 0}, KaGeMatrix3d(), paths, &stack), eOk);
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].objectIds().first(), line);
    // The same pick without a stack fails, as nothing says which entity of the block was hit.
    EXPECT_EQ(p->getSubentPathsAtGsMarker(KaDb::kEdgeSubentType, 1, {}, KaGeMatrix3d(), paths), eInvalidInput);
    // With the line taken off, the path asks for edge 1 of the dimension itself, which has none.
    ids.removeLast();
    EXPECT_EQ(p->getGsMarkersAtSubentPath(KaDbFullSubentPath(ids, KaDbSubentId(KaDb::kEdgeSubentType, 1)), markers),
              eInvalidInput);
  }
  // Without a block: nothing, and the drawing is complete.
  KaDbAlignedDimensionPtr pBare = KaDbAlignedDimension::createObject();
  KaGiRecordingDraw draw;
  EXPECT_TRUE(pBare->worldDraw(&draw));
  EXPECT_TRUE(draw.primitives.empty());
}

// A nested entity is returned as a copy with the transforms of all the inserts on its path
// applied, the innermost first.
TEST_F(MeshDimDraw, ANestedEntityOfAReferenceIsACopyPlacedThroughEveryBlock)
{
  // Line (0,0)-(10,0) in B; B inserted at (10,0) in A; A inserted at (100,0) twice as large.
  const KaDbObjectId inner = addBlock(L"B");
  const KaDbObjectId line = addLine(inner, {0, 0, 0}, {10, 0, 0});
  const KaDbObjectId outer = addBlock(L"A");
  KaDbBlockReferencePtr pB = KaDbBlockReference::createObject();
  pB->setBlockTableRecord(inner);
  pB->setPosition({10, 0, 0});
  const KaDbObjectId insertB = append(outer, pB.get());
  pB.release();
  KaDbBlockReferencePtr pA = KaDbBlockReference::createObject();
  pA->setBlockTableRecord(outer);
  pA->setPosition({100, 0, 0});
  pA->setScaleFactors(KaGeScale3d(2, 2, 2));
  const KaDbObjectId insertA = append(m_model, pA.get());
  pA.release();
  KaDbEntityPtr p = KaDbEntity::cast(insertA.safeOpenObject().get());
  // The whole entity is asked for with the null type and index 0; for a real kind the index is 1,
  // the line's only edge.
  const auto path = [](std::initializer_list<KaDbObjectId> list, KaInt32 type) {
    KaDbObjectIdArray ids;
    for (const KaDbObjectId& id : list)
      ids.append(id);
    return KaDbFullSubentPath(ids, KaDbSubentId(type, type == KaDb::kNullSubentType ? 0 : 1));
  };
  // Asking for the line or for its edge gives the same result, a copy of the whole line.
  for (KaInt32 type : {KaDb::kNullSubentType, KaDb::kEdgeSubentType})
  {
    KaDbLinePtr pCopy = KaDbLine::cast(p->subentPtr(path({insertA, insertB, line}, type)).get());
    ASSERT_FALSE(pCopy.isNull()) << type;
    EXPECT_TRUE(pCopy->objectId().isNull());
    // The start goes from 0 to 10 through the insert in A, then to 100 + 2 * 10 = 120. The end
    // goes from 10 to 20, then to 100 + 2 * 20 = 140. Applying the inserts in the other order
    // would give other values.
    EXPECT_EQ(pCopy->startPoint(), KaGePoint3d(120, 0, 0)) << type;
    EXPECT_EQ(pCopy->endPoint(), KaGePoint3d(140, 0, 0)) << type;
  }
  // The line in its block is as it was; paths that skip a block, start elsewhere or end at a reference
  // name nothing.
  EXPECT_EQ(KaDbLine::cast(line.safeOpenObject().get())->startPoint(), KaGePoint3d(0, 0, 0));
  // In turn: the insert of B is skipped; the path starts at an insert other than the one asked; it
  // ends at the nested reference; it holds the reference alone; and it asks a line for a face.
  for (const KaDbFullSubentPath& bad :
       {path({insertA, line}, KaDb::kNullSubentType), path({insertB, line}, KaDb::kNullSubentType),
        path({insertA, insertB}, KaDb::kNullSubentType), path({insertA}, KaDb::kNullSubentType),
        path({insertA, insertB, line}, KaDb::kFaceSubentType)})
    EXPECT_TRUE(p->subentPtr(bad).isNull());
}

TEST_F(MeshDimDraw, AThumbnailShowsADimensionAndAMesh)
{
  // The dimension's block lies on y 0 to 3 of x 0 to 10; the polygon mesh is moved to x 20 to 40.
  const KaDbObjectId dim = addDimension();
  KaDbEntityPtr pMesh = drawnPolygonMesh();
  // The move leaves a gap between x 10 and x 20, so the pixel boxes of the two entities cannot
  // overlap.
  ASSERT_EQ(pMesh->transformBy(KaGeMatrix3d::translation({20, 0, 0})), eOk);
  const KaDbObjectId mesh = append(m_model, pMesh.get());
  pMesh.release();
  KaDbEntityPtr pDim = KaDbEntity::cast(dim.safeOpenObject().get());
  KaDbEntityPtr pMeshOpen = KaDbEntity::cast(mesh.safeOpenObject().get());

  constexpr int kSize = 100;
  KaSmartPtr<KaGsRasterDevice> pDevice = KaGsRasterDevice::createObject(kSize, kSize);
  // All palette entries are white and the background is black, so a pixel that is not zero was
  // drawn, whatever colour the entity has.
  std::vector<std::uint32_t> palette(256, 0xFFFFFF);
  pDevice->setLogicalPalette(palette.data(), int(palette.size()));
  pDevice->setBackgroundColor(0);
  KaSmartPtr<KaGsView> pView = pDevice->createView(nullptr, false);
  pDevice->addView(pView.get());
  // One world unit a pixel, the picture's middle at (20, 5).
  pView->setView({20, 5, 1}, {20, 5, 0}, KaGeVector3d::kYAxis, kSize, kSize, KaGsView::kParallel);
  pView->setViewport(KaGePoint2d(0, 0), KaGePoint2d(1, 1));
  pView->add(pDim.get(), nullptr);
  pView->add(pMeshOpen.get(), nullptr);
  pDevice->update();
  const QImage& image = pDevice->image();
  // Lit pixels in a box of the world, x from x0 to x1 and y from y0 to y1.
  const auto lit = [&](double x0, double x1, double y0, double y1) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
      {
        // Takes the pixel's centre back to the world. Image rows run downwards while y runs up,
        // hence the minus: pixel (0, 0) is at (-29.5, 54.5), and the view covers x from -30 to 70.
        const double wx = 20 + (x + 0.5 - kSize / 2.0), wy = 5 - (y + 0.5 - kSize / 2.0);
        if (wx >= x0 && wx <= x1 && wy >= y0 && wy <= y1 && (image.pixel(x, y) & 0xFFFFFF) != 0)
          ++count;
      }
    return count;
  };
  // The counts are lower bounds well below the full length of the lines, so the exact pixels
  // chosen by the rasteriser do not matter.
  EXPECT_GE(lit(-1, 11, -1, 4), 10);  // the dimension's line and circle
  EXPECT_GE(lit(19, 41, -1, 11), 60); // the mesh's grid
  // Left of the dimension and right of the mesh the picture must stay empty; this catches geometry
  // drawn at a wrong place or scale.
  EXPECT_EQ(lit(-40, -2, -40, 40) + lit(50, 80, -40, 40), 0);
}

TEST_F(MeshDimDraw, PointsSolidsTracesAndSplinesDrawTheirGeometry)
{
  KaDbPointPtr pPoint = KaDbPoint::createObject();
  pPoint->setPosition({1, 2, 3});
  KaDbSolidPtr pTriangle = KaDbSolid::createObject();
  // The third and fourth points coincide, which makes the solid a triangle: the polygon must come
  // out with three points, not with a repeated corner.
  for (KaUInt16 i = 0; i < 4; ++i)
    pTriangle->setPointAt(i, i == 0 ? KaGePoint3d(0, 0, 0) : i == 1 ? KaGePoint3d(4, 0, 0) : KaGePoint3d(0, 3, 0));
  KaDbTracePtr pQuad = KaDbTrace::createObject();
  // Corners of a trace are stored in zigzag order, the last two running the same way as the first
  // two. Drawn in that order they would cross, so the expected outline swaps them: (4,1) comes
  // before (0,1).
  pQuad->setPointAt(0, {0, 0, 0});
  pQuad->setPointAt(1, {4, 0, 0});
  pQuad->setPointAt(2, {0, 1, 0});
  pQuad->setPointAt(3, {4, 1, 0});
  KaDbSplinePtr pSpline = KaDbSpline::createObject();
  // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. Repeating the end knots three
  // times makes the curve start and end on the outer control points, which the expected ends
  // depend on.
  ASSERT_EQ(pSpline->setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}}), eOk);
  KaDbSplinePtr pEmpty = KaDbSpline::createObject();
  struct Case
  {
    const KaDbEntity* p;
    const char* kind;
    std::vector<KaGePoint3d> ends; // first and last point; all of them for the fills
  };
  const Case cases[] = {
      {pPoint.get(), "polyline", {{1, 2, 3}}},
      {pTriangle.get(), "polygon", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}},
      {pQuad.get(), "polygon", {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}}},
      {pSpline.get(), "polyline", {{0, 0, 0}, {10, 0, 0}}},
  };
  for (const Case& c : cases)
  {
    KaGiRecordingDraw draw;
    EXPECT_TRUE(c.p->worldDraw(&draw)) << c.kind;
    ASSERT_EQ(draw.primitives.size(), 1u) << (&c - cases);
    const auto& points = draw.primitives[0].points;
    EXPECT_EQ(draw.primitives[0].kind, c.kind);
    // Only the sampled curve is compared by its ends. The point also arrives as a polyline, but
    // with a single point, so it is compared whole like the fills.
    if (c.ends.size() <= 2 && c.kind == std::string("polyline") && points.size() > 2)
      EXPECT_EQ((std::vector<KaGePoint3d>{points.front(), points.back()}), c.ends);
    else
      EXPECT_EQ(points, c.ends) << (&c - cases);
  }
  // The spline's middle passes through the top of its curve.
  KaGiRecordingDraw spline;
  pSpline->worldDraw(&spline);
  // More than eight points show that the curve was sampled, as joining the three control points
  // would give only three.
  EXPECT_GT(spline.primitives[0].points.size(), 8u);
  KaGiRecordingDraw empty;
  EXPECT_TRUE(pEmpty->worldDraw(&empty));
  // A spline without data draws nothing and still reports success.
  EXPECT_TRUE(empty.primitives.empty());
  // A helix made from its values alone: round its axis, rising a turn height a turn.
  KaDbHelixPtr pHelix = KaDbHelix::createObject();
  ASSERT_EQ(pHelix->setHelix({0, 0, 0}, {0, 0, 1}, {5, 0, 0}, 5.0, 2.0, 1.0, true, 0), eOk);
  KaGiRecordingDraw helix;
  EXPECT_TRUE(pHelix->worldDraw(&helix));
  ASSERT_EQ(helix.primitives.size(), 1u);
  // The radius gets a wide tolerance because the drawn points may come from an approximation of
  // the helix; the height at the end is checked closely, 2.0 * 1.0 = 2.
  for (const KaGePoint3d& q : helix.primitives[0].points)
    EXPECT_NEAR(std::hypot(q.x, q.y), 5.0, 0.1);
  EXPECT_NEAR(helix.primitives[0].points.back().z, 2.0, 1e-6);
}

TEST_F(MeshDimDraw, LeadersImagesAndMTextsDrawTheirLinesAndFrames)
{
  KaDbLeaderPtr pLeader = KaDbLeader::createObject();
  for (const KaGePoint3d& q : {KaGePoint3d(0, 0, 0), KaGePoint3d(5, 5, 0), KaGePoint3d(9, 5, 0)})
    pLeader->appendVertex(q);
  KaGiRecordingDraw leader;
  EXPECT_TRUE(pLeader->worldDraw(&leader));
  // The vertices come first as one polyline, then the arrowhead as a primitive of its own.
  ASSERT_EQ(leader.primitives.size(), 2u);
  EXPECT_EQ(leader.primitives[0].points,
            (std::vector<KaGePoint3d>{{0, 0, 0}, {5, 5, 0}, {9, 5, 0}}));
  EXPECT_EQ(leader.primitives[1].kind, "polygon"); // its arrowhead

  KaDbRasterImagePtr pImage = KaDbRasterImage::createObject();
  ASSERT_EQ(pImage->setImageSize({10, 5}), eOk);
  ASSERT_EQ(pImage->setOrientation({1, 1, 0}, {1, 0, 0}, {0, 1, 0}), eOk);
  KaGiRecordingDraw image;
  EXPECT_TRUE(pImage->worldDraw(&image));
  ASSERT_EQ(image.primitives.size(), 1u);
  const auto& frame = image.primitives[0].points;
  // Four corners and the first one repeated, which closes the frame.
  ASSERT_EQ(frame.size(), 5u);
  EXPECT_EQ(frame.front(), frame.back());
  // The frame is compared by its extents, so the corner it starts from and its direction do not
  // matter; what is drawn and what getGeomExtents reports must agree.
  KaGeExtents3d drawn, extents;
  for (const KaGePoint3d& q : frame)
    drawn.addPoint(q);
  ASSERT_EQ(pImage->getGeomExtents(extents), eOk);
  EXPECT_TRUE(drawn.minPoint().isEqualTo(extents.minPoint()));
  EXPECT_TRUE(drawn.maxPoint().isEqualTo(extents.maxPoint()));
  // Clipped inside out: the whole frame and the boundary's.
  ASSERT_EQ(pImage->setClipBoundary(KaDbRasterImage::kRect, {{1, 1}, {4, 3}}), eOk);
  pImage->setClipped(true);
  pImage->setClipInverted(true);
  KaGiRecordingDraw inverted;
  pImage->worldDraw(&inverted);
  EXPECT_EQ(inverted.primitives.size(), 2u);

  // A paragraph text: the outline of its box.
  KaDbMTextPtr pText = KaDbMText::createObject();
  pText->setLocation({2, 8, 0});
  ASSERT_EQ(pText->setTextHeight(2.0), eOk);
  ASSERT_EQ(pText->setWidth(10.0), eOk);
  pText->setContents(L"two\\Plines");
  KaGiRecordingDraw text;
  EXPECT_TRUE(pText->worldDraw(&text));
  ASSERT_EQ(text.primitives.size(), 1u);
  KaGeExtents3d box;
  for (const KaGePoint3d& q : text.primitives[0].points)
    box.addPoint(q);
  // Reuses the extents variable of the image, so the result of this call must be read before the
  // comparison; the text's box and its reported extents have to match.
  ASSERT_EQ(pText->getGeomExtents(extents), eOk);
  EXPECT_TRUE(box.minPoint().isEqualTo(extents.minPoint()));
  EXPECT_TRUE(box.maxPoint().isEqualTo(extents.maxPoint()));
  EXPECT_EQ(text.primitives[0].points.front(), text.primitives[0].points.back());
}

TEST_F(MeshDimDraw, AHatchDrawsItsLoopsAndASolidFill)
{
  KaDbHatchPtr p = KaDbHatch::createObject();
  KaDbHatch::Loop loop;
  loop.type = KaDbHatch::kExternal | KaDbHatch::kPolyline;
  // The loop's vertices are two-dimensional and the first is not repeated; the fill comes out with
  // the same four points at z 0.
  loop.vertices = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  ASSERT_EQ(p->appendLoop(loop), eOk);
  ASSERT_EQ(p->setPattern(1, L"SOLID"), eOk);
  ASSERT_TRUE(p->isSolidFill());
  KaGiRecordingDraw solid;
  EXPECT_TRUE(p->worldDraw(&solid));
  ASSERT_EQ(solid.primitives.size(), 1u);
  EXPECT_EQ(solid.primitives[0].kind, "polygon");
  EXPECT_EQ(solid.primitives[0].points,
            (std::vector<KaGePoint3d>{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}));
  // With a hole the fill goes round it, in pieces.
  loop.type = KaDbHatch::kPolyline;
  // A triangular hole inside the square. The fill is then expected as four polygons that leave the
  // hole open, with no separate outlines among them.
  loop.vertices = {{1, 1}, {2, 1}, {2, 2}};
  ASSERT_EQ(p->appendLoop(loop), eOk);
  KaGiRecordingDraw holed;
  p->worldDraw(&holed);
  ASSERT_EQ(holed.primitives.size(), 4u);
  for (const auto& piece : holed.primitives)
    EXPECT_EQ(piece.kind, "polygon");
  // An OLE object: its frame.
  KaDbOle2FramePtr pOle = KaDbOle2Frame::createObject();
  pOle->setCorners({1, 5, 0}, {4, 2, 0});
  KaGiRecordingDraw ole;
  EXPECT_TRUE(pOle->worldDraw(&ole));
  ASSERT_EQ(ole.primitives.size(), 1u);
  // Two opposite corners are enough: the other two take x from one and y from the other, and the
  // first is repeated to close the frame.
  EXPECT_EQ(ole.primitives[0].points,
            (std::vector<KaGePoint3d>{{1, 5, 0}, {4, 5, 0}, {4, 2, 0}, {1, 2, 0}, {1, 5, 0}}));
}

namespace
{
// Gives access to the annotation scales of the database and makes blocks that can be told apart by
// the length of their only line.
class AnnotativeDimDraw : public KaAnnotationDrawingTest
{
protected:
  KaDbObjectContextCollection* scales()
  {
    return kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  }
  // A block of one line from the origin to (length, 0).
  KaDbObjectId lineBlock(double length)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"*D"));
    const KaDbObjectId block =
        KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    // Only the end is set; the start stays at the line's default, the origin.
    pLine->setEndPoint({length, 0, 0});
    pBlock->appendKaDbEntity(pLine.get());
    return block;
  }
};
} // namespace

TEST_F(AnnotativeDimDraw, AnAnnotativeDimensionDrawsTheBlockOfTheScaleThatApplies)
{
  // The scale of ratio 1 and another.
  KaDbObjectContextPtr pOne, pTwo;
  for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = scales()->newIterator(); !it->done(); it->next())
  {
    KaSmartPtr<KaDbAnnotationScale> p = KaDbAnnotationScale::cast(it->getContext().get());
    double ratio = 0.0;
    // Contexts that are not annotation scales, or that give no ratio, are passed over.
    if (p.isNull() || p->getScale(ratio) != eOk)
      continue;
    // Takes the first scale of ratio exactly 1 and the first positive one of another ratio,
    // wherever they stand in the collection.
    if (ratio == 1.0 && pOne.isNull())
      pOne = KaDbObjectContext::cast(p.get());
    else if (ratio > 0.0 && ratio != 1.0 && pTwo.isNull())
      pTwo = KaDbObjectContext::cast(p.get());
  }
  ASSERT_FALSE(pOne.isNull());
  ASSERT_FALSE(pTwo.isNull());
  // The lengths 10 and 20 show which block was drawn, so reading one x value is enough later.
  const KaDbObjectId own = lineBlock(10), half = lineBlock(20);
  KaDbAlignedDimensionPtr pDim = KaDbAlignedDimension::createObject();
  pDim->setDimBlockId(own);
  KaDbBlockTableRecord::cast(m_model.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pDim.get());
  // The entity needs its context data manager before the sub-manager can be added to it further
  // down.
  kadbCreateContextDataManagerForEntity(pDim.get());
  auto pSub = std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  // Each scale gets its own block, and the scale of ratio 1 is marked as the default.
  for (const auto& [pContext, block] : {std::pair(pOne, own), std::pair(pTwo, half)})
  {
    KaSmartPtr<KaDbAlignedDimensionObjectContextData> pData = KaDbAlignedDimensionObjectContextData::createObject();
    pData->setContext(pContext.get());
    pData->setIsDefault(pContext == pOne);
    pData->setBlockId(block);
    pSub->addContextData(pData.get());
  }
  ASSERT_EQ(KaDbEntityImpl::getImpl(pDim.get())->contextDataManager()->addSubManager(std::move(pSub)), eOk);
  const auto endOfDrawnLine = [&]() {
    KaGiRecordingDraw draw;
    EXPECT_TRUE(pDim->worldDraw(&draw));
    // Gives -1 when anything but one primitive was drawn, a value that neither block can produce.
    return draw.primitives.size() == 1 ? draw.primitives[0].points.back().x : -1.0;
  };
  // Only the current scale changes between the two draws. The dimension's own block is still the
  // one of length 10, so 20 can come only from the context data.
  ASSERT_EQ(scales()->setCurrentContext(pTwo.get()), eOk);
  EXPECT_EQ(endOfDrawnLine(), 20.0);
  ASSERT_EQ(scales()->setCurrentContext(pOne.get()), eOk);
  EXPECT_EQ(endOfDrawnLine(), 10.0);
}

TEST_F(MeshDimDraw, AMultilineDrawsEachOfItsLines)
{
  // Two lines, one a unit either side, along (0,0)-(10,0)-(10,10), closed.
  KaDbMlinePtr p = KaDbMline::createObject();
  // A line's point is the vertex plus its offset times the miter. At the corner, (10,0) + 1 *
  // (-1,1) = (9,1) and with -1 it is (11,-1). The corner's miter is longer than 1 so that both
  // lines keep their distance along the two segments.
  for (const auto& [at, direction, miter] :
       {std::tuple(KaGePoint3d(0, 0, 0), KaGeVector3d(1, 0, 0), KaGeVector3d(0, 1, 0)),
        std::tuple(KaGePoint3d(10, 0, 0), KaGeVector3d(0, 1, 0), KaGeVector3d(-1, 1, 0)),
        std::tuple(KaGePoint3d(10, 10, 0), KaGeVector3d(-1, 0, 0), KaGeVector3d(-1, 0, 0))})
  {
    KaDbMline::Vertex v;
    v.position = at;
    v.direction = direction;
    v.miter = miter;
    // One parameter list for each line of the multiline; the first number in each is the offset
    // along the miter.
    v.params = {{1.0}, {-1.0}};
    v.fillParams = {{}, {}};
    p->appendVertex(v);
  }
  KaGiRecordingDraw open;
  EXPECT_TRUE(p->worldDraw(&open));
  ASSERT_EQ(open.primitives.size(), 2u);
  EXPECT_EQ(open.primitives[0].points, (std::vector<KaGePoint3d>{{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}));
  EXPECT_EQ(open.primitives[1].points, (std::vector<KaGePoint3d>{{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}));
  p->setFlags(p->flags() | KaDbMline::kClosed);
  KaGiRecordingDraw closed;
  p->worldDraw(&closed);
  ASSERT_EQ(closed.primitives.size(), 2u);
  // Three vertices when open, and a fourth point back at the start once the closed flag is set.
  EXPECT_EQ(closed.primitives[0].points.size(), 4u);
}

TEST_F(MeshDimDraw, AnUnderlayDrawsTheFrameOfItsClipBoundaryOrNothing)
{
  KaDbPdfReferencePtr p = KaDbPdfReference::createObject();
  ASSERT_EQ(p->setPosition({10, 0, 0}), eOk);
  ASSERT_EQ(p->setScaleFactors(KaGeScale3d(2, 2, 2)), eOk);
  KaGiRecordingDraw bare;
  EXPECT_TRUE(p->worldDraw(&bare));
  EXPECT_TRUE(bare.primitives.empty());
  // Each boundary point is scaled, then moved by the position: (3,1) becomes (10 + 2 * 3, 2 * 1) =
  // (16,2). The triangle is given without a repeated point and drawn with the first one again at
  // the end.
  ASSERT_EQ(p->setClipBoundary({{0, 0}, {3, 0}, {3, 1}}), eOk);
  KaGiRecordingDraw clipped;
  EXPECT_TRUE(p->worldDraw(&clipped));
  ASSERT_EQ(clipped.primitives.size(), 1u);
  EXPECT_EQ(clipped.primitives[0].points, (std::vector<KaGePoint3d>{{10, 0, 0}, {16, 0, 0}, {16, 2, 0}, {10, 0, 0}}));
}

TEST_F(MeshDimDraw, ASectionPlaneDrawsItsLine)
{
  KaDbSectionPtr p = KaDbSection::createObject();
  KaGiRecordingDraw bare;
  EXPECT_TRUE(p->worldDraw(&bare));
  EXPECT_TRUE(bare.primitives.empty());
  // The vertices are drawn as given and left open, and a section without vertices draws nothing.
  const std::vector<KaGePoint3d> line = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
  ASSERT_EQ(p->setVertices(line), eOk);
  KaGiRecordingDraw drawn;
  EXPECT_TRUE(p->worldDraw(&drawn));
  ASSERT_EQ(drawn.primitives.size(), 1u);
  EXPECT_EQ(drawn.primitives[0].points, line);
}
