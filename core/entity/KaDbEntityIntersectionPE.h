#ifndef KA_DB_ENTITY_INTERSECTION_PE_H
#define KA_DB_ENTITY_INTERSECTION_PE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxObject.h"

// The extension through which an application gives the entities of a class their intersections with
// other entities, exact or of their boxes. The entity's own intersection operations hand the work to it
// when its class carries one (cast of the entity finds it).
class KA_EXPORT KaDbEntityIntersectionPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbEntityIntersectionPE);

  virtual KaResult intersectWith(const KaDbEntity* pEntity, const KaDbEntity* pOther, KaDb::Intersect intType,
                                 KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                 std::intptr_t otherGsMarker) = 0;
  virtual KaResult intersectWith(const KaDbEntity* pEntity, const KaDbEntity* pOther, KaDb::Intersect intType,
                                 const KaGePlane& projPlane, KaArray<KaGePoint3d>& points,
                                 std::intptr_t thisGsMarker, std::intptr_t otherGsMarker) = 0;
  virtual KaResult boundingBoxIntersectWith(const KaDbEntity* pEntity, const KaDbEntity* pOther,
                                            KaDb::Intersect intType, KaArray<KaGePoint3d>& points,
                                            std::intptr_t thisGsMarker, std::intptr_t otherGsMarker) = 0;
  virtual KaResult boundingBoxIntersectWith(const KaDbEntity* pEntity, const KaDbEntity* pOther,
                                            KaDb::Intersect intType, const KaGePlane& projPlane,
                                            KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                            std::intptr_t otherGsMarker) = 0;
};

#endif
