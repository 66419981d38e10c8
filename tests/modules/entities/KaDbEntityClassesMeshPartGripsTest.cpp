/*
 * Checks that one vertex, edge or face of a subdivision, polyface or polygon mesh can be gripped,
 * moved and copied out by its type and index. A test builds a small mesh, asks for a part's grips
 * as text through pathOf, then hands the collected grip data to move and reads the mesh again to
 * see which vertices went along. Part indexes count from 1, while vertices() and the grip arrays
 * count from 0. The grips have to be collected before a move, since their app data tells the mesh
 * what to shift.
 */
#include "KaDbFace.h"
#include "KaDbFaceRecord.h"
#include "KaDbLine.h"
#include "KaDbPoint.h"
#include "KaGeExtents3d.h"
#include "KaDbGripData.h"
#include "KaDbGripPointsPE.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbPolygonMesh.h"
#include "KaDbPolygonMeshVertex.h"
#include "KaDbSubDMesh.h"
#include "KaEntityClassFixture.h"
#include "KaTestGripsText.h"

#include <string>
#include <tuple>

// The grips of the parts of meshes by index: a vertex's on it, an edge's on its ends and middle, a face's
// on its corners and centre; moving them moves the vertices they name.
namespace
{
using MeshPartGrips = KaEntityClassTest;

// The object id array stays empty, so the path names a part of whatever entity it is handed to.
KaDbFullSubentPath pathOf(KaInt32 type, KaInt64 index)
{
  return KaDbFullSubentPath(KaDbObjectIdArray(), KaDbSubentId(type, index));
}

// Moves one grip of one part: the path says which part, and the app data of grips[which] says
// which of its points. The array must already be filled, as which is zero-based and not checked.
KaResult move(KaDbEntity* p, const KaDbFullSubentPath& path, const KaDbGripDataPtrArray& grips, int which,
              const KaGeVector3d& offset)
{
  KaArray<KaDbFullSubentPath> paths;
  paths.append(path);
  KaDbVoidPtrArray data;
  data.append(grips[unsigned(which)]->appData());
  return p->moveGripPointsAtSubentPaths(paths, data, offset, 0);
}

const std::vector<KaGePoint3d> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
} // namespace

TEST_F(MeshPartGrips, ASubdivisionMeshsVerticesEdgesAndFaces)
{
  KaDbSubDMeshPtr p = KaDbSubDMesh::createObject();
  // The face list is a count followed by that many zero-based vertex indexes, here one quad. Edges
  // are index pairs, so edge 2 is the pair 1, 2 and runs from (10,0,0) to (10,10,0).
  ASSERT_EQ(p->setMesh(kSquare, {4, 0, 1, 2, 3}, {0, 1, 1, 2, 2, 3, 3, 0}, {}, 0), eOk);
  ASSERT_NE(KaDbGripPointsPE::of(p.get()), nullptr);
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kVertexSubentType, 3)), "0 10,10,0");
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kEdgeSubentType, 2)), "0 10,0,0 10,10,0 10,5,0");
  KaDbGripDataPtrArray face;
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kFaceSubentType, 1), &face), "0 0,0,0 10,0,0 10,10,0 0,10,0 5,5,0");
  // Indexes just outside the range on either side give 5 and no points; a null type gives 189.
  for (const auto& [type, index, answer] : {std::tuple(KaDb::kVertexSubentType, 5, "5"),
                                            std::tuple(KaDb::kEdgeSubentType, 0, "5"),
                                            std::tuple(KaDb::kFaceSubentType, 2, "5"),
                                            std::tuple(KaDb::kNullSubentType, 1, "189")})
    EXPECT_EQ(kaTestGripsText(p.get(), pathOf(type, index)), answer) << type << " " << index;

  // The centre lifts the whole face; a corner moves alone.
  EXPECT_EQ(move(p.get(), pathOf(KaDb::kFaceSubentType, 1), face, 4, {0, 0, 5}), eOk);
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kFaceSubentType, 1)), "0 0,0,5 10,0,5 10,10,5 0,10,5 5,5,5");
  // The grips collected before the lift still work: grip 1 is the face's second corner, now at
  // (10,0,5), and only its x grows.
  EXPECT_EQ(move(p.get(), pathOf(KaDb::kFaceSubentType, 1), face, 1, {1, 0, 0}), eOk);
  EXPECT_EQ(p->vertices()[1], KaGePoint3d(11, 0, 5));
  EXPECT_EQ(p->faceList().size(), 5u);
  // A grip of another part is refused, nothing moved.
  KaDbGripDataPtrArray vertex;
  // This collects the grip of vertex 3, but the path below names vertex 1, and the mismatch must
  // fail.
  kaTestGripsText(p.get(), pathOf(KaDb::kVertexSubentType, 3), &vertex);
  EXPECT_EQ(move(p.get(), pathOf(KaDb::kVertexSubentType, 1), vertex, 0, {1, 0, 0}), eInvalidInput);
  EXPECT_EQ(p->vertices()[2], KaGePoint3d(10, 10, 5));
}

TEST_F(MeshPartGrips, APolyfaceMeshsEdgesAreItsFacesSides)
{
  KaDbPolyFaceMeshPtr p = KaDbPolyFaceMesh::createObject();
  for (const KaGePoint3d& q : kSquare)
    p->appendVertex(KaSmartPtr<KaDbPolyFaceMeshVertex>(new KaDbPolyFaceMeshVertex(q), kKaRxObjAttach).get());
  p->appendVertex(KaSmartPtr<KaDbFaceRecord>(new KaDbFaceRecord(1, 2, 3), kKaRxObjAttach).get());
  // The minus sign does not hide vertex 3 from the grips. The side 1-3 is already edge 3, so this
  // face adds two edges and the total is five.
  p->appendVertex(KaSmartPtr<KaDbFaceRecord>(new KaDbFaceRecord(1, -3, 4), kKaRxObjAttach).get());
  // Sides 1-2, 2-3, 3-1, then 3-4 and 4-1 of the second face.
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kEdgeSubentType, 3)), "0 10,10,0 0,0,0 5,5,0");
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kEdgeSubentType, 5)), "0 0,10,0 0,0,0 0,5,0");
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kEdgeSubentType, 6)), "5");
  KaDbGripDataPtrArray grips;
  // The centre is the mean of three corners, (3.33, 6.67, 0), which the text cuts to whole
  // numbers.
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kFaceSubentType, 2), &grips), "0 0,0,0 10,10,0 0,10,0 3,6,0");
  EXPECT_EQ(move(p.get(), pathOf(KaDb::kFaceSubentType, 2), grips, 2, {0, 2, 0}), eOk);
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kVertexSubentType, 4)), "0 0,12,0");
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kVertexSubentType, 3)), "0 10,10,0");
}

TEST_F(MeshPartGrips, EachPartIsAnEntityOfItsOwn)
{
  KaDbSubDMeshPtr p = KaDbSubDMesh::createObject();
  // Only two edges are listed, so edge 3 does not exist although the triangles have more sides.
  ASSERT_EQ(p->setMesh(kSquare, {3, 0, 1, 2, 3, 0, 2, 3}, {0, 1, 1, 2}, {}, 0), eOk);
  p->setColorIndex(3);
  KaDbPointPtr pPoint = KaDbPoint::cast(p->subentPtr(pathOf(KaDb::kVertexSubentType, 2)).get());
  ASSERT_FALSE(pPoint.isNull());
  EXPECT_EQ(pPoint->position(), KaGePoint3d(10, 0, 0));
  EXPECT_EQ(pPoint->colorIndex(), 3);
  KaDbLinePtr pLine = KaDbLine::cast(p->subentPtr(pathOf(KaDb::kEdgeSubentType, 2)).get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->startPoint(), KaGePoint3d(10, 0, 0));
  EXPECT_EQ(pLine->endPoint(), KaGePoint3d(10, 10, 0));
  // A triangle's last corner is the face's fourth as well.
  KaDbFacePtr pFace = KaDbFace::cast(p->subentPtr(pathOf(KaDb::kFaceSubentType, 2)).get());
  ASSERT_FALSE(pFace.isNull());
  KaGePoint3d corner;
  pFace->getVertexAt(3, corner);
  EXPECT_EQ(corner, KaGePoint3d(0, 10, 0));
  KaGeExtents3d extents;
  EXPECT_EQ(p->getSubentPathGeomExtents(pathOf(KaDb::kFaceSubentType, 1), extents), eOk);
  EXPECT_EQ(extents.maxPoint(), KaGePoint3d(10, 10, 0));
  EXPECT_TRUE(p->subentPtr(pathOf(KaDb::kFaceSubentType, 3)).isNull());
  EXPECT_TRUE(p->subentPtr(pathOf(KaDb::kNullSubentType, 1)).isNull());
  EXPECT_EQ(p->getSubentPathGeomExtents(pathOf(KaDb::kEdgeSubentType, 3), extents), eNotApplicable);
}

TEST_F(MeshPartGrips, APolygonMeshsGridClosedInN)
{
  // Two rows of three, closed along each row.
  KaDbPolygonMeshPtr p = KaDbPolygonMesh::createObject();
  ASSERT_EQ(p->setMSize(2), eOk);
  ASSERT_EQ(p->setNSize(3), eOk);
  p->setNClosed(true);
  // The inner index runs fastest, so vertices 1 to 3 lie at z 0 and 4 to 6 at z 10.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      p->appendVertex(
          KaSmartPtr<KaDbPolygonMeshVertex>(new KaDbPolygonMeshVertex(KaGePoint3d(j * 10, 0, i * 10)), kKaRxObjAttach)
              .get());
  // Row edges 1-3 and 4-6 (the third closing each row), then the columns' 7-9.
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kEdgeSubentType, 3)), "0 20,0,0 0,0,0 10,0,0");
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kEdgeSubentType, 8)), "0 10,0,0 10,0,10 10,0,5");
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kEdgeSubentType, 10)), "5");
  KaDbGripDataPtrArray grips;
  // Closing in N gives a third face that wraps from the last column to the first: vertices 3, 1, 4
  // and 6. Grip 1 is therefore vertex 1.
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kFaceSubentType, 3), &grips), "0 20,0,0 0,0,0 0,0,10 20,0,10 10,0,5");
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kFaceSubentType, 4)), "5");
  EXPECT_EQ(move(p.get(), pathOf(KaDb::kFaceSubentType, 3), grips, 1, {0, 3, 0}), eOk);
  EXPECT_EQ(kaTestGripsText(p.get(), pathOf(KaDb::kVertexSubentType, 1)), "0 0,3,0");
  KaDbLinePtr pLine = KaDbLine::cast(p->subentPtr(pathOf(KaDb::kEdgeSubentType, 7)).get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->endPoint(), KaGePoint3d(0, 0, 10));
}
