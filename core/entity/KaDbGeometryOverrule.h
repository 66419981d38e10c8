#ifndef KA_DB_GEOMETRY_OVERRULE_H
#define KA_DB_GEOMETRY_OVERRULE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

// Takes over the intersections and the geometric extents of the entities it applies to. Each default goes
// on to the next applicable overrule and, at the end of the chain, to the entity's own sub operation.
class KA_EXPORT KaDbGeometryOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbGeometryOverrule);

  static constexpr int kOverrulingType = 3;

  virtual KaResult intersectWith(const KaDbEntity* pSubject, const KaDbEntity* pOther, KaDb::Intersect intType,
                                 KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                 std::intptr_t otherGsMarker);
  virtual KaResult intersectWith(const KaDbEntity* pSubject, const KaDbEntity* pOther, KaDb::Intersect intType,
                                 const KaGePlane& projPlane, KaArray<KaGePoint3d>& points,
                                 std::intptr_t thisGsMarker, std::intptr_t otherGsMarker);
  virtual KaResult getGeomExtents(const KaDbEntity* pSubject, KaGeExtents3d& extents);

  static bool addOverrule(KaRxClass* pClass, KaDbGeometryOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbGeometryOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable overrule; null at once while overruling is off.
  static KaDbGeometryOverrule* first(const KaRxObject* pSubject)
  {
    if (!KaRxOverrule::s_bIsOverruling)
      return nullptr;
    return static_cast<KaDbGeometryOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }

private:
  KaDbGeometryOverrule* next(const KaRxObject* pSubject)
  {
    return static_cast<KaDbGeometryOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject));
  }
};

#endif
