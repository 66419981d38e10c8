#ifndef KA_DB_PICKED_SUBENT_PATHS_H
#define KA_DB_PICKED_SUBENT_PATHS_H

#include "KaDbEntity.h"
#include "KaDbFullSubentPath.h"

#include <cstdint>

// For an entity that shows others (a reference, a dimension): the question goes on to the entity first on
// the stack, the one picked inside it. One of the asking class there is refused: it would ask itself again.
template <class Shower>
KaResult kadbPickedSubentPaths(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                               const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                               const KaDbObjectIdArray* pEntAndInsertStack)
{
  if (!pEntAndInsertStack || pEntAndInsertStack->isEmpty())
    return eInvalidInput;
  const KaDbObjectId first = pEntAndInsertStack->first();
  if (first.isNull())
    return eNullObjectId;
  KaDbEntityPtr pEntity = KaDbEntity::cast(first.openObject(KaDb::kForRead).get());
  if (pEntity.isNull() || !Shower::cast(pEntity.get()).isNull())
    return eInvalidInput;
  return pEntity->getSubentPathsAtGsMarker(type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

#endif
