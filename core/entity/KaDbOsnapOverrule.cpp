/*
 * Routes object snap queries along the chain of overrules. Each of the three defaults asks next
 * for the overrule after this one and repeats the same call on it; when there is none, the
 * entity's matching sub operation answers. The result comes back unchanged through every link.
 */
#include "KaDbOsnapOverrule.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbOsnapOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbOsnapOverrule::getOsnapPoints(const KaDbEntity* pSubject, KaDb::OsnapMode mode,
                                           std::intptr_t gsSelectionMark, const KaGePoint3d& pickPoint,
                                           const KaGePoint3d& lastPoint, const KaGeMatrix3d& viewXform,
                                           KaArray<KaGePoint3d>& snapPoints)
{
  // An override that wants to add to the usual points calls this base version, which fills the
  // same snapPoints array.
  if (KaDbOsnapOverrule* pNext = next(pSubject))
    return pNext->getOsnapPoints(pSubject, mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
  return pSubject->subGetOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
}

KaResult KaDbOsnapOverrule::getOsnapPoints(const KaDbEntity* pSubject, KaDb::OsnapMode mode,
                                           std::intptr_t gsSelectionMark, const KaGePoint3d& pickPoint,
                                           const KaGePoint3d& lastPoint, const KaGeMatrix3d& viewXform,
                                           KaArray<KaGePoint3d>& snapPoints, const KaGeMatrix3d& insertionMat)
{
  // The overload with the insertion matrix stays on its own path, down to the matching
  // subGetOsnapPoints, so the matrix is not lost on the way.
  if (KaDbOsnapOverrule* pNext = next(pSubject))
    return pNext->getOsnapPoints(pSubject, mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints,
                                 insertionMat);
  return pSubject->subGetOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints,
                                     insertionMat);
}

bool KaDbOsnapOverrule::isContentSnappable(const KaDbEntity* pSubject)
{
  if (KaDbOsnapOverrule* pNext = next(pSubject))
    return pNext->isContentSnappable(pSubject);
  return pSubject->subIsContentSnappable();
}
