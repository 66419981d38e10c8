#ifndef KA_DB_GRIP_POINTS_PE_H
#define KA_DB_GRIP_POINTS_PE_H

#include "KaDbEntity.h"
#include "KaDbGripData.h"
#include "KaRxMembers.h"
#include "KaRxObject.h"

// The extension through which an application gives the entities of a class their grips, stretch
// points and object snaps, whole or of one part. The entity's own operations hand the work to it when
// its class carries one. Each default answers 3 (not implemented yet) and touches nothing, so that an
// application overrides only what it offers.
class KA_EXPORT KaDbGripPointsPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGripPointsPE);

  virtual KaResult getGripPoints(const KaDbEntity* pEntity, KaArray<KaGePoint3d>& points);
  virtual KaResult moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices, const KaGeVector3d& offset);
  virtual KaResult getGripPoints(const KaDbEntity* pEntity, KaDbGripDataPtrArray& grips, double curViewUnitSize,
                                 int gripSize, const KaGeVector3d& curViewDir, int bitFlags);
  virtual KaResult moveGripPointsAt(KaDbEntity* pEntity, const KaDbVoidPtrArray& gripAppData,
                                    const KaGeVector3d& offset, int bitFlags);
  virtual KaResult getStretchPoints(const KaDbEntity* pEntity, KaArray<KaGePoint3d>& points);
  virtual KaResult moveStretchPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices, const KaGeVector3d& offset);
  virtual KaResult getOsnapPoints(const KaDbEntity* pEntity, KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                  const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                  const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints);
  // The default asks the entity for its snaps without the matrix (through the osnap overrules again).
  virtual KaResult getOsnapPoints(const KaDbEntity* pEntity, KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                  const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                  const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints,
                                  const KaGeMatrix3d& insertionMat);
  virtual KaResult getGripPointsAtSubentPath(const KaDbEntity* pEntity, const KaDbFullSubentPath& path,
                                             KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                             const KaGeVector3d& curViewDir, int bitFlags);
  virtual KaResult moveGripPointsAtSubentPaths(KaDbEntity* pEntity, const KaArray<KaDbFullSubentPath>& paths,
                                               const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                               int bitFlags);

  // The extension the entity's class carries; null without one.
  static KaDbGripPointsPE* of(const KaDbEntity* pEntity);
};

#endif
