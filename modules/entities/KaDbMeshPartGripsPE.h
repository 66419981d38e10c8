#ifndef KA_DB_MESH_PART_GRIPS_PE_H
#define KA_DB_MESH_PART_GRIPS_PE_H

#include "KaDbGripPointsPE.h"

// The grips of the parts of subdivision, polyface and polygon meshes, named by index from 1 as
// KaDbMeshSubents.h tells: vertex k (its grip on the vertex), edge k (its ends and its middle) and face k
// (its corners and its centre). A middle or
// centre drags the whole edge or face. Moving grips moves the vertices they name, each once. The other
// grip operations keep the entity's defaults.
class KaDbMeshPartGripsPE : public KaDbGripPointsPE
{
public:
  // 189 ("Wrong subentity type") for a kind other than vertex, edge or face; 5 for an index the mesh
  // does not have or a path whose last id is another entity's. Nothing is appended on failure.
  KaResult getGripPointsAtSubentPath(const KaDbEntity* pEntity, const KaDbFullSubentPath& path,
                                     KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                     const KaGeVector3d& curViewDir, int bitFlags) override;
  // The same answers for a bad path; 5 for no paths, no grips, or a grip that is none of the named parts'.
  // Nothing moves on failure.
  KaResult moveGripPointsAtSubentPaths(KaDbEntity* pEntity, const KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                       int bitFlags) override;
  // The whole mesh moves, as without the extension; 5 for no indices.
  KaResult moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices, const KaGeVector3d& offset) override;

  static void attach();
  static void detach();
};

#endif
