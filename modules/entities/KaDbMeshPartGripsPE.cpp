/*
 * Lets grips drag the vertices, edges and faces of three kinds of mesh. Both part calls read the
 * mesh into a KaDbMeshParts and check the paths before anything else. A grip's identity travels in
 * its application data pointer as a number, and the move turns that number back into the vertices
 * to shift. The move edits the copied points and hands them to the store function, which writes
 * the mesh. One static object without state of its own serves the three classes, from attach until
 * detach.
 */
#include "KaDbMeshPartGripsPE.h"

#include "KaDbMeshSubents.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolygonMesh.h"
#include "KaDbSubDMesh.h"
#include "KaGeMatrix3d.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// Handed to addX by address, so this one instance is shared by the three mesh classes.
KaStaticRxObject<KaDbMeshPartGripsPE> g_meshPartGrips;

// The grips' application data: the kind of what a grip drags (1 vertex, 2 edge middle, 3 face centre)
// above its index from 1.
enum MeshGripKind : std::intptr_t
{
  kVertexGrip = 1,
  kEdgeGrip = 2,
  kFaceGrip = 3
};

// Index 4 of a vertex gives 0x100000005: kind 1 above the low 32 bits, 5 within them. The shift
// needs a std::intptr_t of more than 32 bits.
std::intptr_t meshGripCode(MeshGripKind kind, int index)
{
  return (std::intptr_t(kind) << 32) | std::intptr_t(index + 1);
}

// The grips of a checked part: codes and points, in order.
void meshGripsOf(const KaDbMeshParts& parts, const KaDbSubentId& id,
                 std::vector<std::pair<std::intptr_t, KaGePoint3d>>& out)
{
  const int k = int(id.index()) - 1;
  if (id.type() == KaDb::kVertexSubentType)
  {
    out.emplace_back(meshGripCode(kVertexGrip, k), parts.vertices[std::size_t(k)]);
    return;
  }
  const std::vector<int> corners = kaMeshCorners(parts, id);
  KaGeVector3d sum;
  for (int v : corners)
  {
    out.emplace_back(meshGripCode(kVertexGrip, v), parts.vertices[std::size_t(v)]);
    sum += parts.vertices[std::size_t(v)].asVector();
  }
  // A part without corners has no middle, and going on would divide by zero.
  if (corners.empty())
    return;
  // The middle is the mean of the corners: (0,0,0) and (4,2,0) sum to (4,2,0), which halved gives
  // (2,1,0).
  const KaGePoint3d middle = KaGePoint3d() + sum / double(corners.size());
  out.emplace_back(meshGripCode(id.type() == KaDb::kEdgeSubentType ? kEdgeGrip : kFaceGrip, k), middle);
}

// The vertices a grip drags.
void meshVerticesOf(const KaDbMeshParts& parts, std::intptr_t code, std::vector<int>& vertices)
{
  // Undoes meshGripCode: 0x100000005 gives kind 1 and index 4. The index is used without a range
  // check, so the code must be one that meshGripsOf made from the same parts.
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

// The mesh's parts, read from an entity checked open for reading; false for none.
bool readMeshParts(const KaDbEntity* pEntity, KaDbMeshParts& parts)
{
  if (!pEntity)
    return false;
  pEntity->assertReadEnabled();
  return kaMeshPartsOf(pEntity, parts);
}
} // namespace

KaResult KaDbMeshPartGripsPE::getGripPointsAtSubentPath(const KaDbEntity* pEntity, const KaDbFullSubentPath& path,
                                                        KaDbGripDataPtrArray& grips, double, int, const KaGeVector3d&,
                                                        int)
{
  KaDbMeshParts parts;
  if (!readMeshParts(pEntity, parts))
    return eNotApplicable;
  const KaResult res = kaMeshCheckPath(pEntity, parts, path);
  if (res != eOk)
    return res;
  std::vector<std::pair<std::intptr_t, KaGePoint3d>> found;
  meshGripsOf(parts, path.subentId(), found);
  for (const auto& [code, point] : found)
    grips.append(KaDbGripDataPtr(new KaDbGripData(point, reinterpret_cast<void*>(code))));
  return eOk;
}

KaResult KaDbMeshPartGripsPE::moveGripPointsAtSubentPaths(KaDbEntity* pEntity, const KaArray<KaDbFullSubentPath>& paths,
                                                          const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                                          int)
{
  KaDbMeshParts parts;
  if (!readMeshParts(pEntity, parts))
    return eNotApplicable;
  if (paths.isEmpty() || appData.isEmpty())
    return eInvalidInput;
  // Every path is checked and every grip matched before the mesh is opened for write, so a bad
  // last entry leaves it as it was.
  std::vector<std::pair<std::intptr_t, KaGePoint3d>> named;
  for (const KaDbFullSubentPath& path : paths)
  {
    const KaResult res = kaMeshCheckPath(pEntity, parts, path);
    if (res != eOk)
      return res;
    meshGripsOf(parts, path.subentId(), named);
  }
  std::vector<int> vertices;
  for (void* pData : appData)
  {
    const std::intptr_t code = reinterpret_cast<std::intptr_t>(pData);
    // A code counts only if the given paths would yield it themselves, which also keeps the
    // lookups of meshVerticesOf within their arrays.
    if (std::none_of(named.begin(), named.end(), [&](const auto& grip) { return grip.first == code; }))
      return eInvalidInput;
    meshVerticesOf(parts, code, vertices);
  }
  // Dragging vertex 2 together with an edge that ends there names it twice; without this step it
  // would move by double the offset.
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
  // The indices need only exist; which ones they are makes no difference, since the whole entity
  // is translated.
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
  KaDbPolygonMesh::desc()->addX(KaDbGripPointsPE::desc(), &g_meshPartGrips);
}

void KaDbMeshPartGripsPE::detach()
{
  if (!KaDbGripPointsPE::desc())
    return;
  KaDbPolygonMesh::desc()->delX(KaDbGripPointsPE::desc());
  KaDbPolyFaceMesh::desc()->delX(KaDbGripPointsPE::desc());
  KaDbSubDMesh::desc()->delX(KaDbGripPointsPE::desc());
}
