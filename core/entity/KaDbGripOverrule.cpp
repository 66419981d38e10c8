/*
 * Gives the grip, stretch and grip-status operations their default behaviour, which is to hand the
 * call on. next() looks for a further applicable overrule behind this one, and that overrule's
 * override decides whether to go on by calling its base method. When none is left, the entity's
 * sub operation does the work. Arguments and results pass through unchanged.
 */
#include "KaDbGripOverrule.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGripOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbGripOverrule::getGripPoints(const KaDbEntity* pSubject, KaArray<KaGePoint3d>& points)
{
  if (KaDbGripOverrule* pNext = next(pSubject))
    return pNext->getGripPoints(pSubject, points);
  return pSubject->subGetGripPoints(points);
}

KaResult KaDbGripOverrule::getGripPoints(const KaDbEntity* pSubject, KaDbGripDataPtrArray& grips,
                                         double curViewUnitSize, int gripSize, const KaGeVector3d& curViewDir,
                                         int bitFlags)
{
  // The two forms of getGripPoints are separate: an overrule that overrides only the plain point
  // form still passes this one on.
  if (KaDbGripOverrule* pNext = next(pSubject))
    return pNext->getGripPoints(pSubject, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
  return pSubject->subGetGripPoints(grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
}

KaResult KaDbGripOverrule::moveGripPointsAt(KaDbEntity* pSubject, const KaArray<int>& indices,
                                            const KaGeVector3d& offset)
{
  if (KaDbGripOverrule* pNext = next(pSubject))
    return pNext->moveGripPointsAt(pSubject, indices, offset);
  // The indices arrive as given, so an overrule that adds points of its own has to deal with their
  // indices before calling this default.
  return pSubject->subMoveGripPointsAt(indices, offset);
}

KaResult KaDbGripOverrule::moveGripPointsAt(KaDbEntity* pSubject, const KaDbVoidPtrArray& gripAppData,
                                            const KaGeVector3d& offset, int bitFlags)
{
  if (KaDbGripOverrule* pNext = next(pSubject))
    return pNext->moveGripPointsAt(pSubject, gripAppData, offset, bitFlags);
  return pSubject->subMoveGripPointsAt(gripAppData, offset, bitFlags);
}

KaResult KaDbGripOverrule::getStretchPoints(const KaDbEntity* pSubject, KaArray<KaGePoint3d>& points)
{
  if (KaDbGripOverrule* pNext = next(pSubject))
    return pNext->getStretchPoints(pSubject, points);
  return pSubject->subGetStretchPoints(points);
}

KaResult KaDbGripOverrule::moveStretchPointsAt(KaDbEntity* pSubject, const KaArray<int>& indices,
                                               const KaGeVector3d& offset)
{
  if (KaDbGripOverrule* pNext = next(pSubject))
    return pNext->moveStretchPointsAt(pSubject, indices, offset);
  return pSubject->subMoveStretchPointsAt(indices, offset);
}

void KaDbGripOverrule::gripStatus(KaDbEntity* pSubject, KaDb::GripStat status)
{
  // An override that leaves out the base call keeps the status from the later overrules and from
  // the entity.
  if (KaDbGripOverrule* pNext = next(pSubject))
    pNext->gripStatus(pSubject, status);
  else
    pSubject->subGripStatus(status);
}
