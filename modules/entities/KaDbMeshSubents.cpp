/*
 * Brings subdivision, polyface and polygon meshes to one form, KaDbMeshParts: points, plus edges
 * and faces that name them by position. kaMeshPartsOf picks a reader by the entity's class, and
 * each reader that finds parts also leaves a store function that puts moved points back in the
 * order they were read. kaMeshCheckPath has to accept an edge or face path before kaMeshCorners is
 * used on it, because kaMeshCorners indexes unchecked. kaMeshSubentPtr runs these steps in turn to
 * build a separate entity for one part.
 */
#include "KaDbMeshSubents.h"

#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineVertex.h"
#include "KaDbFace.h"
#include "KaDbFaceRecord.h"
#include "KaDbLine.h"
#include "KaDbPoint.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshImpl.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbPolygonMesh.h"
#include "KaDbPolygonMeshImpl.h"
#include "KaDbPolygonMeshVertex.h"
#include "KaDbVertexLikeImpl.h"
#include "KaDbSubDMesh.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Edges come as a flat list of pairs, faces as a count followed by that many vertex positions:
// 4,0,1,2,3,3,0,4,5 gives the faces {0,1,2,3} and {0,4,5}.
void subDMeshParts(KaDbSubDMesh* pMesh, KaDbMeshParts& parts)
{
  parts.vertices = pMesh->vertices();
  const std::vector<KaInt32> edges = pMesh->edgeList();
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2)
    parts.edges.emplace_back(edges[i], edges[i + 1]);
  const std::vector<KaInt32> faces = pMesh->faceList();
  for (std::size_t i = 0; i < faces.size();)
  {
    // A negative count is taken as 0 and a face that runs past the list is cut at its end, so the
    // iterators stay in range. Such a face is still added, possibly empty, and so keeps its
    // number; i moves on by at least 1, which ends the loop.
    const std::size_t count = std::size_t(std::max(faces[i], 0));
    const std::size_t from = std::min(i + 1, faces.size());
    const std::size_t to = std::min(i + 1 + count, faces.size());
    parts.faces.emplace_back(faces.begin() + std::ptrdiff_t(from), faces.begin() + std::ptrdiff_t(to));
    i += count + 1;
  }
  // Faces, edges, creases and level are read again from the mesh, so the call changes only the
  // points. The lambda holds a bare pointer and must not outlive the open mesh.
  parts.store = [pMesh](const std::vector<KaGePoint3d>& vertices) {
    return pMesh->setMesh(vertices, pMesh->faceList(), pMesh->edgeList(), pMesh->creases(), pMesh->subdivisionLevel());
  };
}

void polyFaceMeshParts(KaDbPolyFaceMesh* pMesh, KaDbMeshParts& parts)
{
  const KaDbPolyFaceMeshImpl* pImpl = KaDbPolyFaceMeshImpl::getImpl(pMesh);
  pImpl->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pEntity) {
    if (const auto* pVertex = dynamic_cast<const KaDbPolyFaceMeshVertex*>(pEntity))
      parts.vertices.push_back(pVertex->position());
    else if (const auto* pRecord = dynamic_cast<const KaDbFaceRecord*>(pEntity))
    {
      // Vertex numbers from 1, negative before an invisible edge, 0 for none.
      std::vector<int> face;
      for (KaUInt16 i = 0; i < 4; ++i)
      {
        KaInt16 number = 0;
        // The numbers 1, -2, 3, 0 give the corners 0, 1, 2. The sign is dropped, so a side marked
        // invisible still becomes an edge below.
        if (pRecord->getVertexAt(i, number) == eOk && number != 0)
          face.push_back(std::abs(number) - 1);
      }
      parts.faces.push_back(std::move(face));
    }
  });
  // Sides are gathered after the walk, in face order, and a side shared by two faces counts once
  // whichever way it runs: {0,1,2} and {2,1,3} give 0-1, 1-2, 2-0, 1-3, 3-2. A face of two corners
  // gives a single edge.
  for (const std::vector<int>& face : parts.faces)
    for (std::size_t i = 0; face.size() > 1 && i < face.size(); ++i)
    {
      const int a = face[i];
      const int b = face[(i + 1) % face.size()];
      // A corner repeated next to itself passes as known, so it makes no edge of zero length.
      const bool known = a == b || std::any_of(parts.edges.begin(), parts.edges.end(), [&](const auto& e) {
                           return (e.first == a && e.second == b) || (e.first == b && e.second == a);
                         });
      if (!known)
        parts.edges.emplace_back(a, b);
    }
  parts.store = [pImpl](const std::vector<KaGePoint3d>& vertices) {
    // Points are matched to vertices by their place in the walk, so this walk has to visit them in
    // the same order as the reading one. Face records are passed over without counting.
    std::size_t index = 0;
    pImpl->forEachVertex(KaDb::kForWrite, [&](KaDbEntity* pEntity) {
      if (auto* pVertex = dynamic_cast<KaDbPolyFaceMeshVertex*>(pEntity))
      {
        if (index < vertices.size())
          pVertex->setPosition(vertices[index]);
        ++index;
      }
    });
    return eOk;
  };
}

// The M by N control vertices, row by row; a smoothed mesh's fitted vertices are left out. A mesh whose
// vertices do not make the grid has no parts.
void polygonMeshParts(KaDbPolygonMesh* pMesh, KaDbMeshParts& parts)
{
  const KaDbPolygonMeshImpl* pImpl = KaDbPolygonMeshImpl::getImpl(pMesh);
  const int m = pMesh->mSize();
  const int n = pMesh->nSize();
  std::vector<KaGePoint3d> all;
  std::vector<KaGePoint3d> control;
  pImpl->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pEntity) {
    if (const auto* pVertex = dynamic_cast<const KaDbPolygonMeshVertex*>(pEntity))
    {
      all.push_back(pVertex->position());
      if (pVertex->flags() & KaDbVertexLikeImpl::kControlPoint)
        control.push_back(pVertex->position());
    }
  });
  const std::size_t grid = std::size_t(std::max(m, 0)) * std::size_t(std::max(n, 0));
  // A 3 by 4 mesh with 12 vertices is taken whole. With 52, of which 12 are flagged as control
  // points, the total misses the grid but the flagged ones fill it, and they alone are used.
  const bool onlyControl = all.size() != grid && control.size() == grid;
  if (grid == 0 || (all.size() != grid && !onlyControl))
    return;
  parts.vertices = onlyControl ? control : all;
  const auto at = [n](int i, int j) { return i * n + j; };
  // An open direction has one edge fewer than it has vertices; a closed one has as many, the
  // remainder bringing the last back to the start: with n = 4, column 3 joins (3 + 1) % 4 = 0. An
  // open 3 by 4 mesh has 9 row edges, 8 column edges and 6 faces.
  const int rowEdges = pMesh->isNClosed() ? n : n - 1;
  const int columnEdges = pMesh->isMClosed() ? m : m - 1;
  // Along each row, row by row; then along each column, column by column.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < rowEdges; ++j)
      parts.edges.emplace_back(at(i, j), at(i, (j + 1) % n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < columnEdges; ++i)
      parts.edges.emplace_back(at(i, j), at((i + 1) % m, j));
  // The corners go round the quad, not across it: with n = 4 the first face is 0, 1, 5, 4.
  for (int i = 0; i < columnEdges; ++i)
    for (int j = 0; j < rowEdges; ++j)
      parts.faces.push_back({at(i, j), at(i, (j + 1) % n), at((i + 1) % m, (j + 1) % n), at((i + 1) % m, j)});
  // Skips the same vertices as the reading did, or the points would land on the wrong ones.
  // onlyControl is captured by value because the lambda outlives this function.
  parts.store = [pImpl, onlyControl](const std::vector<KaGePoint3d>& vertices) {
    std::size_t index = 0;
    pImpl->forEachVertex(KaDb::kForWrite, [&](KaDbEntity* pEntity) {
      auto* pVertex = dynamic_cast<KaDbPolygonMeshVertex*>(pEntity);
      if (!pVertex || (onlyControl && !(pVertex->flags() & KaDbVertexLikeImpl::kControlPoint)))
        return;
      if (index < vertices.size())
        pVertex->setPosition(vertices[index]);
      ++index;
    });
    return eOk;
  };
}

bool meshVertexValid(const KaDbMeshParts& parts, int v)
{
  return v >= 0 && v < int(parts.vertices.size());
}
} // namespace

bool kaMeshPartsOf(const KaDbEntity* pEntity, KaDbMeshParts& parts)
{
  // Const is cast away because store later writes through the same pointer. A null entity fails
  // each cast and ends in false.
  if (auto* pSubD = dynamic_cast<KaDbSubDMesh*>(const_cast<KaDbEntity*>(pEntity)))
    subDMeshParts(pSubD, parts);
  else if (auto* pPolyFace = dynamic_cast<KaDbPolyFaceMesh*>(const_cast<KaDbEntity*>(pEntity)))
    polyFaceMeshParts(pPolyFace, parts);
  else if (auto* pPolygon = dynamic_cast<KaDbPolygonMesh*>(const_cast<KaDbEntity*>(pEntity)))
    polygonMeshParts(pPolygon, parts);
  else
    return false;
  return true;
}

std::vector<int> kaMeshCorners(const KaDbMeshParts& parts, const KaDbSubentId& id)
{
  // A kind other than edge is looked up as a face, so callers deal with vertices before they come
  // here.
  const std::size_t k = std::size_t(id.index() - 1);
  if (id.type() == KaDb::kEdgeSubentType)
    return {parts.edges[k].first, parts.edges[k].second};
  return parts.faces[k];
}

KaResult kaMeshCheckPath(const KaDbEntity* pEntity, const KaDbMeshParts& parts, const KaDbFullSubentPath& path)
{
  const KaDbObjectIdArray& ids = path.objectIds();
  // A path without ids is accepted, and of a longer one only the last id is compared, so the
  // containers before it play no part.
  if (!ids.isEmpty() && ids.last() != pEntity->objectId())
    return eInvalidInput;
  const KaDbSubentId& id = path.subentId();
  std::size_t count = 0;
  if (id.type() == KaDb::kVertexSubentType)
    count = parts.vertices.size();
  else if (id.type() == KaDb::kEdgeSubentType)
    count = parts.edges.size();
  else if (id.type() == KaDb::kFaceSubentType)
    count = parts.faces.size();
  else
    return KaResult(189);
  if (id.index() < 1 || id.index() > KaInt64(count))
    return eInvalidInput;
  // A part whose vertex numbers run past the vertices (a file not yet audited) has nothing to show.
  if (id.type() != KaDb::kVertexSubentType)
  {
    const std::vector<int> corners = kaMeshCorners(parts, id);
    const auto valid = [&](int v) { return meshVertexValid(parts, v); };
    if (corners.empty() || !std::all_of(corners.begin(), corners.end(), valid))
      return eInvalidInput;
  }
  return eOk;
}

KaSmartPtr<KaDbEntity> kaMeshSubentPtr(const KaDbEntity* pEntity, const KaDbFullSubentPath& path)
{
  KaDbMeshParts parts;
  if (!kaMeshPartsOf(pEntity, parts) || kaMeshCheckPath(pEntity, parts, path) != eOk)
    return KaSmartPtr<KaDbEntity>();
  const KaDbSubentId& id = path.subentId();
  KaSmartPtr<KaDbEntity> pPart;
  if (id.type() == KaDb::kVertexSubentType)
  {
    KaDbPointPtr pPoint = KaDbPoint::createObject();
    pPoint->setPosition(parts.vertices[std::size_t(id.index() - 1)]);
    pPart = pPoint.get();
  }
  else
  {
    std::vector<KaGePoint3d> points;
    for (int v : kaMeshCorners(parts, id))
      points.push_back(parts.vertices[std::size_t(v)]);
    // The kind of entity follows the number of corners, not the kind of part, so a face of two
    // corners comes out as a line too.
    if (points.size() == 2)
    {
      KaDbLinePtr pLine = KaDbLine::createObject();
      pLine->setStartPoint(points[0]);
      pLine->setEndPoint(points[1]);
      pPart = pLine.get();
    }
    else if (points.size() >= 3 && points.size() <= 4)
    {
      KaDbFacePtr pFace = KaDbFace::createObject();
      // The face takes four corners, so a triangle repeats its last: for i = 3 with three points,
      // points[2] is used again.
      for (KaUInt16 i = 0; i < 4; ++i)
        pFace->setVertexAt(i, points[std::min<std::size_t>(i, points.size() - 1)]);
      pPart = pFace.get();
    }
    else
    {
      // Reached by faces of five or more corners, and by a face of just one.
      KaSmartPtr<KaDb3dPolyline> pLine = KaDb3dPolyline::createObject();
      for (const KaGePoint3d& q : points)
        pLine->appendVertex(KaSmartPtr<KaDb3dPolylineVertex>(new KaDb3dPolylineVertex(q), kKaRxObjAttach).get());
      pLine->setClosed(true);
      pPart = pLine.get();
    }
  }
  pPart->setPropertiesFrom(pEntity, false);
  return pPart;
}
