/*
 * Routes grip, stretch point and grip status requests for an entity, whole or by subentity path. A
 * public call first looks for an overrule on the entity, and if there is one, that alone answers;
 * otherwise the matching sub operation runs. The point operations among these then turn to the
 * grip points extension and, without one, mostly report eNotImplementedYet. The exception is
 * moving grips by index, which can fall back to translating the whole entity. Status notices have
 * no such second stage and end in empty defaults.
 */
#include "KaDbEntity.h"
#include "KaDbGripOverrule.h"
#include "KaDbGripPointsPE.h"
#include "KaDbSubentityOverrule.h"
#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"

KaResult KaDbEntity::getGripPointsAtSubentPath(const KaDbFullSubentPath& path, KaDbGripDataPtrArray& grips,
                                               double curViewUnitSize, int gripSize, const KaGeVector3d& curViewDir,
                                               int bitFlags) const
{
  assertReadEnabled();
  // Subentity paths are governed by the subentity overrule, while the whole-entity calls further
  // down ask the grip overrule. Overriding one kind does not affect the other.
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->getGripPointsAtSubentPath(this, path, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
  return subGetGripPointsAtSubentPath(path, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
}

KaResult KaDbEntity::moveGripPointsAtSubentPaths(const KaArray<KaDbFullSubentPath>& paths,
                                                 const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                                 int bitFlags)
{
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->moveGripPointsAtSubentPaths(this, paths, appData, offset, bitFlags);
  return subMoveGripPointsAtSubentPaths(paths, appData, offset, bitFlags);
}

void KaDbEntity::subentGripStatus(KaDb::GripStat status, const KaDbFullSubentPath& path)
{
  // Nothing is returned here, so the caller cannot tell whether an overrule or the entity itself
  // took the notice.
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    pOverrule->subentGripStatus(this, status, path);
  else
    subSubentGripStatus(status, path);
}

KaResult KaDbEntity::subGetGripPointsAtSubentPath(const KaDbFullSubentPath& path, KaDbGripDataPtrArray& grips,
                                                  double curViewUnitSize, int gripSize,
                                                  const KaGeVector3d& curViewDir, int bitFlags) const
{
  // The extension is held as a plain pointer and is not released here, unlike the smart pointer
  // used for intersections.
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->getGripPointsAtSubentPath(this, path, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
  return eNotImplementedYet;
}

KaResult KaDbEntity::subMoveGripPointsAtSubentPaths(const KaArray<KaDbFullSubentPath>& paths,
                                                    const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                                    int bitFlags)
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->moveGripPointsAtSubentPaths(this, paths, appData, offset, bitFlags);
  // Moving by path has no whole-entity fallback: without the extension the entity stays where it
  // is and the caller gets an error code.
  return eNotImplementedYet;
}

// Ignores the notice by default, so an entity that keeps no grip state needs no code for it.
void KaDbEntity::subSubentGripStatus(KaDb::GripStat, const KaDbFullSubentPath&) {}

KaResult KaDbEntity::getGripPoints(KaArray<KaGePoint3d>& points) const
{
  assertReadEnabled();
  if (KaDbGripOverrule* pOverrule = KaDbGripOverrule::first(this))
    return pOverrule->getGripPoints(this, points);
  return subGetGripPoints(points);
}

KaResult KaDbEntity::getGripPoints(KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                   const KaGeVector3d& curViewDir, int bitFlags) const
{
  assertReadEnabled();
  // Both forms of getGripPoints consult the same overrule class but call different overloads on
  // it, so an overrule has to deal with plain points and grip data separately.
  if (KaDbGripOverrule* pOverrule = KaDbGripOverrule::first(this))
    return pOverrule->getGripPoints(this, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
  return subGetGripPoints(grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
}

KaResult KaDbEntity::moveGripPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset)
{
  if (KaDbGripOverrule* pOverrule = KaDbGripOverrule::first(this))
    return pOverrule->moveGripPointsAt(this, indices, offset);
  return subMoveGripPointsAt(indices, offset);
}

KaResult KaDbEntity::moveGripPointsAt(const KaDbVoidPtrArray& gripAppData, const KaGeVector3d& offset, int bitFlags)
{
  // This form identifies grips by their application data instead of by index. The two forms stay
  // separate all the way down, and neither is converted into the other.
  if (KaDbGripOverrule* pOverrule = KaDbGripOverrule::first(this))
    return pOverrule->moveGripPointsAt(this, gripAppData, offset, bitFlags);
  return subMoveGripPointsAt(gripAppData, offset, bitFlags);
}

KaResult KaDbEntity::getStretchPoints(KaArray<KaGePoint3d>& points) const
{
  assertReadEnabled();
  if (KaDbGripOverrule* pOverrule = KaDbGripOverrule::first(this))
    return pOverrule->getStretchPoints(this, points);
  return subGetStretchPoints(points);
}

KaResult KaDbEntity::moveStretchPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset)
{
  // Stretch points share the grip overrule but have their own methods on it, so overruling grip
  // moves does not by itself change stretching.
  if (KaDbGripOverrule* pOverrule = KaDbGripOverrule::first(this))
    return pOverrule->moveStretchPointsAt(this, indices, offset);
  return subMoveStretchPointsAt(indices, offset);
}

void KaDbEntity::gripStatus(KaDb::GripStat status)
{
  if (KaDbGripOverrule* pOverrule = KaDbGripOverrule::first(this))
    pOverrule->gripStatus(this, status);
  else
    subGripStatus(status);
}

// Drag notices are dropped at once, with no overrule or extension consulted, unlike gripStatus.
void KaDbEntity::dragStatus(KaDb::DragStat) {}

KaResult KaDbEntity::subGetGripPoints(KaArray<KaGePoint3d>& points) const
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->getGripPoints(this, points);
  // Without the extension no points are given, although moveGripPointsAt by index still works.
  // Failure to fetch grips therefore does not mean that the entity cannot be moved by them.
  return eNotImplementedYet;
}

KaResult KaDbEntity::subGetGripPoints(KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                      const KaGeVector3d& curViewDir, int bitFlags) const
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->getGripPoints(this, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
  return eNotImplementedYet;
}

KaResult KaDbEntity::subMoveGripPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset)
{
  // The extension comes before the empty test, so it also receives empty index arrays and decides
  // for itself what they mean.
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->moveGripPointsAt(this, indices, offset);
  // Without anything finer, a grip drags the whole entity.
  if (indices.isEmpty())
    return eInvalidInput;
  // The indices only show that something was picked; their values and number do not matter. With
  // indices {0, 2} and an offset of (5, 0, 0), the entity moves 5 along x once, not once per
  // index. The result is that of transformBy.
  return transformBy(KaGeMatrix3d::translation(offset));
}

KaResult KaDbEntity::subMoveGripPointsAt(const KaDbVoidPtrArray& gripAppData, const KaGeVector3d& offset,
                                         int bitFlags)
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->moveGripPointsAt(this, gripAppData, offset, bitFlags);
  // There is no translation fallback for application data, so this overload can fail where the
  // index overload would move the entity.
  return eNotImplementedYet;
}

KaResult KaDbEntity::subGetStretchPoints(KaArray<KaGePoint3d>& points) const
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->getStretchPoints(this, points);
  return eNotImplementedYet;
}

KaResult KaDbEntity::subMoveStretchPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset)
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->moveStretchPointsAt(this, indices, offset);
  // Both outcomes leave the entity unmoved; only the reason differs. An empty array gives
  // eInvalidInput, while {1} gives eNotImplementedYet, because stretching is not replaced by a
  // move of the whole entity.
  return indices.isEmpty() ? eInvalidInput : eNotImplementedYet;
}

void KaDbEntity::subGripStatus(KaDb::GripStat) {}
