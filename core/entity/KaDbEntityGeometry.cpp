// The entity's intersections and geometric extents, through the geometry overrules to the sub operations,
// and from there to the intersection extension of the class; the box intersections and the entity's
// coordinate system, which no overrule takes.
#include "KaDbEntity.h"
#include "KaDbEntityIntersectionPE.h"
#include "KaDbGeometryOverrule.h"
#include "KaGeMatrix3d.h"

namespace
{
// Finds the intersection extension for an entity, or gives back a null pointer. The callers test
// that pointer in an if, so null is the ordinary answer for "no extension" and leads them to
// eNotImplementedYet.
KaSmartPtr<KaDbEntityIntersectionPE> intersectionOf(const KaDbEntity* pEntity)
{
  // The class descriptor has to be there before the cast is tried. While desc() yields null, every
  // entity is answered as having no extension.
  if (!KaDbEntityIntersectionPE::desc())
    return KaSmartPtr<KaDbEntityIntersectionPE>();
  return KaDbEntityIntersectionPE::cast(pEntity);
}
} // namespace

KaResult KaDbEntity::getGeomExtents(KaGeExtents3d& extents) const
{
  // An overrule replaces the sub operation entirely: its result is returned as it stands, and
  // subGetGeomExtents is not tried afterwards, even if the overrule fails.
  if (KaDbGeometryOverrule* pOverrule = KaDbGeometryOverrule::first(this))
    return pOverrule->getGeomExtents(this, extents);
  return subGetGeomExtents(extents);
}

KaResult KaDbEntity::intersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, KaArray<KaGePoint3d>& points,
                                   std::intptr_t thisGsMarker, std::intptr_t otherGsMarker) const
{
  assertReadEnabled();
  // The overrule is looked up on this entity alone, so one that applies only to pOther has no say
  // here. Swapping the two entities can therefore take a different route.
  if (KaDbGeometryOverrule* pOverrule = KaDbGeometryOverrule::first(this))
    return pOverrule->intersectWith(this, pOther, intType, points, thisGsMarker, otherGsMarker);
  return subIntersectWith(pOther, intType, points, thisGsMarker, otherGsMarker);
}

KaResult KaDbEntity::intersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, const KaGePlane& projPlane,
                                   KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                   std::intptr_t otherGsMarker) const
{
  assertReadEnabled();
  if (KaDbGeometryOverrule* pOverrule = KaDbGeometryOverrule::first(this))
    return pOverrule->intersectWith(this, pOther, intType, projPlane, points, thisGsMarker, otherGsMarker);
  return subIntersectWith(pOther, intType, projPlane, points, thisGsMarker, otherGsMarker);
}

KaResult KaDbEntity::boundingBoxIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType,
                                              KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                              std::intptr_t otherGsMarker) const
{
  assertReadEnabled();
  // The null test must come before the read check on pOther, which would otherwise be called
  // through a null pointer.
  if (!pOther)
    return eInvalidInput;
  pOther->assertReadEnabled();
  // The extension is asked directly, with no overrule lookup, so an overrule that changes
  // intersectWith leaves the box result alone. The smart pointer lives until the end of the if
  // statement and so outlasts the call.
  if (KaSmartPtr<KaDbEntityIntersectionPE> pExt = intersectionOf(this))
    return pExt->boundingBoxIntersectWith(this, pOther, intType, points, thisGsMarker, otherGsMarker);
  return eNotImplementedYet;
}

KaResult KaDbEntity::boundingBoxIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType,
                                              const KaGePlane& projPlane, KaArray<KaGePoint3d>& points,
                                              std::intptr_t thisGsMarker, std::intptr_t otherGsMarker) const
{
  assertReadEnabled();
  if (!pOther)
    return eInvalidInput;
  pOther->assertReadEnabled();
  if (KaSmartPtr<KaDbEntityIntersectionPE> pExt = intersectionOf(this))
    return pExt->boundingBoxIntersectWith(this, pOther, intType, projPlane, points, thisGsMarker, otherGsMarker);
  return eNotImplementedYet;
}

void KaDbEntity::getEcs(KaGeMatrix3d& ecs) const
{
  // Whatever the caller had in the matrix is overwritten, so ecs needs no setup beforehand.
  ecs.setToIdentity();
}

KaDb::CollisionType KaDbEntity::collisionType() const
{
  return KaDb::kCollisionTypeSolid;
}

KaResult KaDbEntity::subGetGeomExtents(KaGeExtents3d& extents) const
{
  // Turns a yes or no into a result code: false from getObjectExtents becomes eNullExtents, so
  // callers should check the result before using extents.
  return getObjectExtents(this, extents) ? eOk : eNullExtents;
}

KaResult KaDbEntity::subIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType,
                                      KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                      std::intptr_t otherGsMarker) const
{
  if (KaSmartPtr<KaDbEntityIntersectionPE> pExt = intersectionOf(this))
    return pExt->intersectWith(this, pOther, intType, points, thisGsMarker, otherGsMarker);
  // The points array is left as it came in here. A caller must look at the result, since an empty
  // array with eNotImplementedYet does not mean that the entities fail to meet.
  return eNotImplementedYet;
}

KaResult KaDbEntity::subIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, const KaGePlane& projPlane,
                                      KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                      std::intptr_t otherGsMarker) const
{
  // The extension is chosen by this entity's class, and the projection plane is handed on
  // untouched; no projection is done at this level.
  if (KaSmartPtr<KaDbEntityIntersectionPE> pExt = intersectionOf(this))
    return pExt->intersectWith(this, pOther, intType, projPlane, points, thisGsMarker, otherGsMarker);
  return eNotImplementedYet;
}
