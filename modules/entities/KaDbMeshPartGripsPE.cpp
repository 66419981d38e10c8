#include "KaDbMeshPartGripsPE.h"

#include "KaDbFaceRecord.h"
#include "KaDbFullSubentPath.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshImpl.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbSubDMesh.h"
#include "KaGeMatrix3d.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace
{
KaStaticRxObject<KaDbMeshPartGripsPE> g_meshPartGrips;

// A mesh as its grips see it; vertices from 0. `store` writes all vertices back.
struct MeshParts
{
  std::vector<KaGePoint3d> vertices;
  std::vector<std::pair<int, int>> edges;
  std::vector<std::vector<int>> faces;
  std::function<KaResult(const std::vector<KaGePoint3d>&)> store;
};

bool subDMeshParts(KaDbSubDMesh* pMesh, MeshParts& parts)
{
  parts.vertices = pMesh->vertices();
  const std::vector<KaInt32> edges = pMesh->edgeList();
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2)
    parts.edges.emplace_back(edges[i], edges[i + 1]);
  const std::vector<KaInt32> faces = pMesh->faceList();
  for (std::size_t i = 0; i < faces.size();)
  {
    const std::size_t count = std::size_t(std::max(faces[i], 0));
    std::vector<int> face(faces.begin() + std::ptrdiff_t(std::min(i + 1, faces.size())),
                          faces.begin() + std::ptrdiff_t(std::min(i + 1 + count, faces.size())));
    parts.faces.push_back(std::move(face));
    i += count + 1;
  }
  parts.store = [pMesh](const std::vector<KaGePoint3d>& vertices) {
    return pMesh->setMesh(vertices, pMesh->faceList(), pMesh->edgeList(), pMesh->creases(), pMesh->subdivisionLevel());
  };
  return true;
}

bool polyFaceMeshParts(KaDbPolyFaceMesh* pMesh, MeshParts& parts)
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
        if (pRecord->getVertexAt(i, number) == eOk && number != 0)
          face.push_back(std::abs(number) - 1);
      }
      parts.faces.push_back(std::move(face));
    }
  });
  for (const std::vector<int>& face : parts.faces)
    for (std::size_t i = 0; face.size() > 1 && i < face.size(); ++i)
    {
      const int a = face[i];
      const int b = face[(i + 1) % face.size()];
      if (a == b)
        continue;
      const bool known = std::any_of(parts.edges.begin(), parts.edges.end(), [&](const std::pair<int, int>& e) {
        return (e.first == a && e.second == b) || (e.first == b && e.second == a);
      });
      if (!known)
        parts.edges.emplace_back(a, b);
    }
  parts.store = [pImpl](const std::vector<KaGePoint3d>& vertices) {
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
  return true;
}

bool partsOf(const KaDbEntity* pEntity, MeshParts& parts)
{
  if (auto* pSubD = dynamic_cast<KaDbSubDMesh*>(const_cast<KaDbEntity*>(pEntity)))
    return subDMeshParts(pSubD, parts);
  if (auto* pPolyFace = dynamic_cast<KaDbPolyFaceMesh*>(const_cast<KaDbEntity*>(pEntity)))
    return polyFaceMeshParts(pPolyFace, parts);
  return false;
}

// The grips' application data: the kind of what a grip drags (1 vertex, 2 edge middle, 3 face centre) above
// its index from 1.
enum GripKind : std::intptr_t
{
  kVertexGrip = 1,
  kEdgeGrip = 2,
  kFaceGrip = 3
};

std::intptr_t codeOf(GripKind kind, int index)
{
  return (std::intptr_t(kind) << 32) | std::intptr_t(index + 1);
}

bool validVertex(const MeshParts& parts, int v)
{
  return v >= 0 && v < int(parts.vertices.size());
}

KaResult checkPath(const KaDbEntity* pEntity, const MeshParts& parts, const KaDbFullSubentPath& path)
{
  const KaDbObjectIdArray& ids = path.objectIds();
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
  // A part whose vertex numbers run past the vertices (an unaudited file) has nothing to grip.
  const int k = int(id.index()) - 1;
  if (id.type() == KaDb::kEdgeSubentType &&
      !(validVertex(parts, parts.edges[std::size_t(k)].first) && validVertex(parts, parts.edges[std::size_t(k)].second)))
    return eInvalidInput;
  if (id.type() == KaDb::kFaceSubentType)
    for (int v : parts.faces[std::size_t(k)])
      if (!validVertex(parts, v))
        return eInvalidInput;
  return eOk;
}

// The grips of a checked part: codes and points, in order.
void gripsOf(const MeshParts& parts, const KaDbSubentId& id, std::vector<std::pair<std::intptr_t, KaGePoint3d>>& out)
{
  const int k = int(id.index()) - 1;
  if (id.type() == KaDb::kVertexSubentType)
  {
    out.emplace_back(codeOf(kVertexGrip, k), parts.vertices[std::size_t(k)]);
    return;
  }
  const std::vector<int> corners = id.type() == KaDb::kEdgeSubentType
                                       ? std::vector<int>{parts.edges[std::size_t(k)].first,
                                                          parts.edges[std::size_t(k)].second}
                                       : parts.faces[std::size_t(k)];
  KaGeVector3d sum;
  for (int v : corners)
  {
    out.emplace_back(codeOf(kVertexGrip, v), parts.vertices[std::size_t(v)]);
    sum += parts.vertices[std::size_t(v)].asVector();
  }
  if (corners.empty())
    return;
  const KaGePoint3d middle = KaGePoint3d() + sum / double(corners.size());
  out.emplace_back(codeOf(id.type() == KaDb::kEdgeSubentType ? kEdgeGrip : kFaceGrip, k), middle);
}

// The vertices a grip drags.
void verticesOf(const MeshParts& parts, std::intptr_t code, std::vector<int>& vertices)
{
  const int k = int(code & 0xFFFFFFFF) - 1;
  switch (code >> 32)
  {
  case kVertexGrip:
    vertices.push_back(k);
    break;
  case kEdgeGrip:
    vertices.push_back(parts.edges[std::size_t(k)].first);
    vertices.push_back(parts.edges[std::size_t(k)].second);
    break;
  default:
    vertices.insert(vertices.end(), parts.faces[std::size_t(k)].begin(), parts.faces[std::size_t(k)].end());
  }
}
} // namespace

KaResult KaDbMeshPartGripsPE::getGripPointsAtSubentPath(const KaDbEntity* pEntity, const KaDbFullSubentPath& path,
                                                        KaDbGripDataPtrArray& grips, double, int, const KaGeVector3d&,
                                                        int)
{
  MeshParts parts;
  if (!pEntity)
    return eNotApplicable;
  pEntity->assertReadEnabled();
  if (!partsOf(pEntity, parts))
    return eNotApplicable;
  const KaResult res = checkPath(pEntity, parts, path);
  if (res != eOk)
    return res;
  std::vector<std::pair<std::intptr_t, KaGePoint3d>> found;
  gripsOf(parts, path.subentId(), found);
  for (const auto& [code, point] : found)
    grips.append(KaDbGripDataPtr(new KaDbGripData(point, reinterpret_cast<void*>(code))));
  return eOk;
}

KaResult KaDbMeshPartGripsPE::moveGripPointsAtSubentPaths(KaDbEntity* pEntity, const KaArray<KaDbFullSubentPath>& paths,
                                                          const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                                          int)
{
  MeshParts parts;
  if (!pEntity)
    return eNotApplicable;
  pEntity->assertReadEnabled();
  if (!partsOf(pEntity, parts))
    return eNotApplicable;
  if (paths.isEmpty() || appData.isEmpty())
    return eInvalidInput;
  std::vector<std::pair<std::intptr_t, KaGePoint3d>> named;
  for (const KaDbFullSubentPath& path : paths)
  {
    const KaResult res = checkPath(pEntity, parts, path);
    if (res != eOk)
      return res;
    gripsOf(parts, path.subentId(), named);
  }
  std::vector<int> vertices;
  for (void* pData : appData)
  {
    const std::intptr_t code = reinterpret_cast<std::intptr_t>(pData);
    if (std::none_of(named.begin(), named.end(), [&](const auto& grip) { return grip.first == code; }))
      return eInvalidInput;
    verticesOf(parts, code, vertices);
  }
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  pEntity->assertWriteEnabled();
  for (int v : vertices)
    parts.vertices[std::size_t(v)] += offset;
  return parts.store(parts.vertices);
}

KaResult KaDbMeshPartGripsPE::moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices,
                                               const KaGeVector3d& offset)
{
  if (!pEntity || indices.isEmpty())
    return eInvalidInput;
  return pEntity->transformBy(KaGeMatrix3d::translation(offset));
}

void KaDbMeshPartGripsPE::attach()
{
  if (!KaDbGripPointsPE::desc())
    return;
  KaDbSubDMesh::desc()->addX(KaDbGripPointsPE::desc(), &g_meshPartGrips);
  KaDbPolyFaceMesh::desc()->addX(KaDbGripPointsPE::desc(), &g_meshPartGrips);
}

void KaDbMeshPartGripsPE::detach()
{
  if (!KaDbGripPointsPE::desc())
    return;
  KaDbPolyFaceMesh::desc()->delX(KaDbGripPointsPE::desc());
  KaDbSubDMesh::desc()->delX(KaDbGripPointsPE::desc());
}
