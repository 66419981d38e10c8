#ifndef KA_DB_NESTED_PART_GRIPS_PE_H
#define KA_DB_NESTED_PART_GRIPS_PE_H

#include "KaDbGripPointsPE.h"
#include "KaGeMatrix3d.h"

// The grips of the parts of the entities that a block reference or a dimension shows. A path names the
// reference (or dimension) first, then the references it goes through, each one an entity of the block
// before, then the entity with its part. The grips are the entity's own for that part, placed where the
// reference shows them (a dimension shows its block as it is). Moving them through a reference moves
// the part of the entity in its block, so every reference of the block shows the change; a dimension's
// block is its picture, made from the dimension, and is not changed so. The reference itself has no
// parts with grips. The other grip operations keep the entity's defaults.
class KaDbNestedPartGripsPE : public KaDbGripPointsPE
{
public:
  // 5 for a path that does not start with this entity or whose ids are not each an entity of the block
  // before; 189 ("Wrong subentity type") for a path that ends at a reference or at the entity itself;
  // otherwise the nested entity's answer. Nothing is appended on failure.
  KaResult getGripPointsAtSubentPath(const KaDbEntity* pEntity, const KaDbFullSubentPath& path,
                                     KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                     const KaGeVector3d& curViewDir, int bitFlags) override;
  // The paths must all name one nested entity (5 otherwise, or for none); the offset is taken into the
  // block's coordinates. 4 for a dimension, and for an entity of an external reference's block, which is
  // not this drawing's to change.
  KaResult moveGripPointsAtSubentPaths(KaDbEntity* pEntity, const KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                       int bitFlags) override;
  // The whole entity moves, as without the extension; 5 for no indices.
  KaResult moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices, const KaGeVector3d& offset) override;

  // Where a path through a block reference or dimension leads: the nested entity and the world placement
  // of its block. The answers of getGripPointsAtSubentPath for a path that leads to none.
  static KaResult nestedEntityOf(const KaDbEntity* pOuter, const KaDbFullSubentPath& path, KaDbObjectId& entity,
                                 KaGeMatrix3d& toWorld);

  static void attach();
  static void detach();
};

#endif
