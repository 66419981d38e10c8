/*
 * Declares the subentity operations that can be replaced for chosen classes of entity, and the
 * typed access to the overrule registry behind them. An overrule is registered for a class with
 * addOverrule; a caller then gets the head of the chain for an entity from first() and calls the
 * operation on it, and the defaults move along the chain with next(). Registration and lookup
 * share one type number, on which the unchecked casts back to this class rest.
 */
#ifndef KA_DB_SUBENTITY_OVERRULE_H
#define KA_DB_SUBENTITY_OVERRULE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

// Takes over the subentity operations (and the compound-object transform) of the entities it applies to.
// Each default goes on to the next applicable overrule and, at the end of the chain, to the entity's own
// sub operation.
class KA_EXPORT KaDbSubentityOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbSubentityOverrule);

  // Tells this kind of overrule from the others in the registry. An object of another class
  // registered under this number would be cast to the wrong type in first() and next().
  static constexpr int kOverrulingType = 5;

  virtual KaResult deleteSubentPaths(KaDbEntity* pSubject, const KaArray<KaDbFullSubentPath>& paths);
  virtual KaResult addSubentPaths(KaDbEntity* pSubject, const KaArray<KaDbFullSubentPath>& paths);
  virtual KaResult transformSubentPathsBy(KaDbEntity* pSubject, const KaArray<KaDbFullSubentPath>& paths,
                                          const KaGeMatrix3d& xform);
  virtual KaResult getSubentPathsAtGsMarker(const KaDbEntity* pSubject, KaInt32 type, std::intptr_t marker,
                                            const KaGePoint3d& pickPoint, const KaGeMatrix3d& viewXform,
                                            KaArray<KaDbFullSubentPath>& paths,
                                            const KaDbObjectIdArray* pEntAndInsertStack);
  virtual KaResult getGsMarkersAtSubentPath(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                            KaDbGsMarkerArray& markers);
  virtual KaSmartPtr<KaDbEntity> subentPtr(const KaDbEntity* pSubject, const KaDbFullSubentPath& path);
  virtual KaResult getCompoundObjectTransform(const KaDbEntity* pSubject, KaGeMatrix3d& xform);
  virtual KaResult getSubentPathGeomExtents(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                            KaGeExtents3d& extents);
  virtual KaResult getSubentClassId(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                    KaString* pClassId);
  virtual KaResult getGripPointsAtSubentPath(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                             KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                             const KaGeVector3d& curViewDir, int bitFlags);
  virtual KaResult moveGripPointsAtSubentPaths(KaDbEntity* pSubject, const KaArray<KaDbFullSubentPath>& paths,
                                               const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                               int bitFlags);
  virtual void subentGripStatus(KaDbEntity* pSubject, KaDb::GripStat status, const KaDbFullSubentPath& path);

  // Callers cannot choose the type number, and the typed parameter admits only this class and
  // those derived from it, which keeps the casts below valid.
  static bool addOverrule(KaRxClass* pClass, KaDbSubentityOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbSubentityOverrule* pOverrule)
  {
    // The same type number as in addOverrule, so the entry is sought among those of this kind.
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable overrule; null at once while overruling is off.
  static KaDbSubentityOverrule* first(const KaRxObject* pSubject)
  {
    // Tested before the lookup, so that entities cost one flag read while overruling is off; on
    // null the caller goes on without an overrule.
    if (!KaRxOverrule::s_bIsOverruling)
      return nullptr;
    return static_cast<KaDbSubentityOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }

private:
  // A null from the registry stays null through the cast and marks the end of the chain. The
  // overruling flag is tested in first() and not here.
  KaDbSubentityOverrule* next(const KaRxObject* pSubject)
  {
    return static_cast<KaDbSubentityOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject));
  }
};

#endif
