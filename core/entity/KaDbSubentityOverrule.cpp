/*
 * Default bodies of the subentity overrule, each one link in a chain. A body asks next() for the
 * overrule that follows this one for the same subject and calls the same operation on it; when
 * there is none, it calls the entity's own sub operation. Arguments go down unchanged, and a
 * result comes back just as the callee gave it. A derived overrule that replaces an operation must
 * call the base version if the later overrules and the entity are still to have their turn;
 * returning without that call ends the chain there.
 */
#include "KaDbSubentityOverrule.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSubentityOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

// With overrules A and B applying in that order and neither replacing this operation, A finds B, B
// finds null, and subDeleteSubentPaths runs once, from B.
KaResult KaDbSubentityOverrule::deleteSubentPaths(KaDbEntity* pSubject, const KaArray<KaDbFullSubentPath>& paths)
{
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->deleteSubentPaths(pSubject, paths);
  return pSubject->subDeleteSubentPaths(paths);
}

KaResult KaDbSubentityOverrule::addSubentPaths(KaDbEntity* pSubject, const KaArray<KaDbFullSubentPath>& paths)
{
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->addSubentPaths(pSubject, paths);
  return pSubject->subAddSubentPaths(paths);
}

KaResult KaDbSubentityOverrule::transformSubentPathsBy(KaDbEntity* pSubject, const KaArray<KaDbFullSubentPath>& paths,
                                                       const KaGeMatrix3d& xform)
{
  // The matrix is passed on by reference as it came, so an override that wants another transform
  // further down hands its own matrix to the base version.
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->transformSubentPathsBy(pSubject, paths, xform);
  return pSubject->subTransformSubentPathsBy(paths, xform);
}

KaResult KaDbSubentityOverrule::getSubentPathsAtGsMarker(const KaDbEntity* pSubject, KaInt32 type, std::intptr_t marker,
                                                         const KaGePoint3d& pickPoint, const KaGeMatrix3d& viewXform,
                                                         KaArray<KaDbFullSubentPath>& paths,
                                                         const KaDbObjectIdArray* pEntAndInsertStack)
{
  // The array is neither cleared nor examined here: what it holds on return is up to the link that
  // does the work. A null pEntAndInsertStack is passed on as null.
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->getSubentPathsAtGsMarker(pSubject, type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
  return pSubject->subGetSubentPathsAtGsMarker(type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbSubentityOverrule::getGsMarkersAtSubentPath(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                                         KaDbGsMarkerArray& markers)
{
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->getGsMarkersAtSubentPath(pSubject, path, markers);
  return pSubject->subGetGsMarkersAtSubentPath(path, markers);
}

KaSmartPtr<KaDbEntity> KaDbSubentityOverrule::subentPtr(const KaDbEntity* pSubject, const KaDbFullSubentPath& path)
{
  // The counted pointer is returned untested, so a null from further down reaches the caller as
  // null.
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->subentPtr(pSubject, path);
  return pSubject->subSubentPtr(path);
}

KaResult KaDbSubentityOverrule::getCompoundObjectTransform(const KaDbEntity* pSubject, KaGeMatrix3d& xform)
{
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->getCompoundObjectTransform(pSubject, xform);
  return pSubject->subGetCompoundObjectTransform(xform);
}

KaResult KaDbSubentityOverrule::getSubentPathGeomExtents(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                                         KaGeExtents3d& extents)
{
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->getSubentPathGeomExtents(pSubject, path, extents);
  return pSubject->subGetSubentPathGeomExtents(path, extents);
}

KaResult KaDbSubentityOverrule::getSubentClassId(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                                 KaString* pClassId)
{
  // pClassId is handed on without a test for null; whoever finally handles the call has to deal
  // with that.
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->getSubentClassId(pSubject, path, pClassId);
  return pSubject->subGetSubentClassId(path, pClassId);
}

KaResult KaDbSubentityOverrule::getGripPointsAtSubentPath(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                                          KaDbGripDataPtrArray& grips, double curViewUnitSize,
                                                          int gripSize, const KaGeVector3d& curViewDir, int bitFlags)
{
  // One grip array serves the whole chain, so an override that calls the base version first can
  // then work on the grips the later links left in it.
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->getGripPointsAtSubentPath(pSubject, path, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
  return pSubject->subGetGripPointsAtSubentPath(path, grips, curViewUnitSize, gripSize, curViewDir, bitFlags);
}

KaResult KaDbSubentityOverrule::moveGripPointsAtSubentPaths(KaDbEntity* pSubject,
                                                            const KaArray<KaDbFullSubentPath>& paths,
                                                            const KaDbVoidPtrArray& appData,
                                                            const KaGeVector3d& offset, int bitFlags)
{
  // The lengths of paths and appData are not compared here.
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    return pNext->moveGripPointsAtSubentPaths(pSubject, paths, appData, offset, bitFlags);
  return pSubject->subMoveGripPointsAtSubentPaths(paths, appData, offset, bitFlags);
}

void KaDbSubentityOverrule::subentGripStatus(KaDbEntity* pSubject, KaDb::GripStat status,
                                             const KaDbFullSubentPath& path)
{
  // There is no result to return early with, so the else is what keeps the entity's own operation
  // from running a second time after the next overrule has passed the call down.
  if (KaDbSubentityOverrule* pNext = next(pSubject))
    pNext->subentGripStatus(pSubject, status, path);
  else
    pSubject->subSubentGripStatus(status, path);
}
