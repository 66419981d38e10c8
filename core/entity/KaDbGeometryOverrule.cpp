/*
 * Supplies the default links of a chain of overrules for intersections and extents. An override
 * that calls its base method passes the request to the next applicable overrule, and the last one
 * reaches the entity's sub operation. An override that does not call the base ends the chain
 * there, and its own result is the answer.
 */
#include "KaDbGeometryOverrule.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeometryOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbGeometryOverrule::intersectWith(const KaDbEntity* pSubject, const KaDbEntity* pOther,
                                             KaDb::Intersect intType, KaArray<KaGePoint3d>& points,
                                             std::intptr_t thisGsMarker, std::intptr_t otherGsMarker)
{
  // The subject is dereferenced untested once the chain ends, so it must not be null.
  if (KaDbGeometryOverrule* pNext = next(pSubject))
    return pNext->intersectWith(pSubject, pOther, intType, points, thisGsMarker, otherGsMarker);
  return pSubject->subIntersectWith(pOther, intType, points, thisGsMarker, otherGsMarker);
}

KaResult KaDbGeometryOverrule::intersectWith(const KaDbEntity* pSubject, const KaDbEntity* pOther,
                                             KaDb::Intersect intType, const KaGePlane& projPlane,
                                             KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                             std::intptr_t otherGsMarker)
{
  // Overriding the form without a plane does not take over this one.
  if (KaDbGeometryOverrule* pNext = next(pSubject))
    return pNext->intersectWith(pSubject, pOther, intType, projPlane, points, thisGsMarker, otherGsMarker);
  return pSubject->subIntersectWith(pOther, intType, projPlane, points, thisGsMarker, otherGsMarker);
}

KaResult KaDbGeometryOverrule::getGeomExtents(const KaDbEntity* pSubject, KaGeExtents3d& extents)
{
  if (KaDbGeometryOverrule* pNext = next(pSubject))
    return pNext->getGeomExtents(pSubject, extents);
  return pSubject->subGetGeomExtents(extents);
}
