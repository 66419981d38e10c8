#ifndef KA_DB_MESH_SUBENTS_H
#define KA_DB_MESH_SUBENTS_H

// The parts of the module's meshes, named by index from 1: vertex k, edge k (a subdivision mesh's edge
// list; a polyface mesh's face sides in the order they first appear; a polygon mesh's edges along each
// row, row by row, then along each column) and face k (a polygon mesh's quads row by row). Meshes are not drawn
// piece by piece, so their parts are found by index, not under graphics markers.

#include "KaDbEntity.h"
#include "KaDbFullSubentPath.h"
#include "KaGePoint3d.h"

#include <functional>
#include <utility>
#include <vector>

struct KaDbMeshParts
{
  // Vertices from 0; edges and faces by those positions.
  std::vector<KaGePoint3d> vertices;
  std::vector<std::pair<int, int>> edges;
  std::vector<std::vector<int>> faces;
  // Writes all vertices back into the mesh (opened for write).
  std::function<KaResult(const std::vector<KaGePoint3d>&)> store;
};

// False for an entity that is no subdivision, polyface or polygon mesh.
bool kaMeshPartsOf(const KaDbEntity* pEntity, KaDbMeshParts& parts);

// 5 for a path whose last id is another entity's, or an index the mesh does not have (or whose vertices
// run past the mesh's); 189 ("Wrong subentity type") for a kind other than vertex, edge or face.
KaResult kaMeshCheckPath(const KaDbEntity* pEntity, const KaDbMeshParts& parts, const KaDbFullSubentPath& path);

// The corners of a checked edge or face path, in order.
std::vector<int> kaMeshCorners(const KaDbMeshParts& parts, const KaDbSubentId& id);

// The part as a new entity with the mesh's properties: a point, a line, a 3D face (three or four corners)
// or a closed 3D polyline; null for a path that names no part.
KaSmartPtr<KaDbEntity> kaMeshSubentPtr(const KaDbEntity* pEntity, const KaDbFullSubentPath& path);

#endif
