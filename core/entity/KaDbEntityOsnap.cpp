// The entity's object snaps, each through the osnap overrules to its sub operation, and from there to the
// grip-points extension of the class.
#include "KaDbEntity.h"
#include "KaDbGripPointsPE.h"
#include "KaDbOsnapOverrule.h"
#include "KaGeMatrix3d.h"

// The caller's array goes unchanged through every level, and the result of whichever level answers
// is returned as it is.
KaResult KaDbEntity::getOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark, const KaGePoint3d& pickPoint,
                                    const KaGePoint3d& lastPoint, const KaGeMatrix3d& viewXform,
                                    KaArray<KaGePoint3d>& snapPoints) const
{
  assertReadEnabled();
  // The first overrule found for this entity takes the whole call. The sub operation is not run
  // from here, so the default result is used only if the overrule itself asks for it.
  if (KaDbOsnapOverrule* pOverrule = KaDbOsnapOverrule::first(this))
    return pOverrule->getOsnapPoints(this, mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
  return subGetOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
}

// The form with an insertion matrix has its own path at each level: a class or overrule that
// replaces only the other form does not change this one.
KaResult KaDbEntity::getOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark, const KaGePoint3d& pickPoint,
                                    const KaGePoint3d& lastPoint, const KaGeMatrix3d& viewXform,
                                    KaArray<KaGePoint3d>& snapPoints, const KaGeMatrix3d& insertionMat) const
{
  assertReadEnabled();
  if (KaDbOsnapOverrule* pOverrule = KaDbOsnapOverrule::first(this))
    return pOverrule->getOsnapPoints(this, mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints,
                                     insertionMat);
  return subGetOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints, insertionMat);
}

bool KaDbEntity::isContentSnappable() const
{
  // The read check comes before the overrule lookup, so it covers the overruled path too.
  assertReadEnabled();
  if (KaDbOsnapOverrule* pOverrule = KaDbOsnapOverrule::first(this))
    return pOverrule->isContentSnappable(this);
  return subIsContentSnappable();
}

// Default for classes without snap points of their own: the extension found for the entity
// answers, and receives the entity because it is a separate object.
KaResult KaDbEntity::subGetOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                       const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints) const
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->getOsnapPoints(this, mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
  // Without an extension the array is left as it came, so a caller must look at the result and not
  // only at the number of points.
  return eNotImplementedYet;
}

KaResult KaDbEntity::subGetOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                       const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints,
                                       const KaGeMatrix3d& insertionMat) const
{
  if (KaDbGripPointsPE* pExt = KaDbGripPointsPE::of(this))
    return pExt->getOsnapPoints(this, mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints,
                                insertionMat);
  return eNotImplementedYet;
}

// Unlike the snap points, this default does not ask the grip-points extension: content is
// snappable unless an overrule or a derived class says otherwise.
bool KaDbEntity::subIsContentSnappable() const
{
  return true;
}
