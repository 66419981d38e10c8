#ifndef KA_DB_GRIP_OVERRULE_H
#define KA_DB_GRIP_OVERRULE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

// Takes over the grip and stretch operations (and the grip status) of the entities it applies to. Each
// default goes on to the next applicable overrule and, at the end of the chain, to the entity's own sub
// operation.
class KA_EXPORT KaDbGripOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbGripOverrule);

  static constexpr int kOverrulingType = 6;

  virtual KaResult getGripPoints(const KaDbEntity* pSubject, KaArray<KaGePoint3d>& points);
  virtual KaResult getGripPoints(const KaDbEntity* pSubject, KaDbGripDataPtrArray& grips, double curViewUnitSize,
                                 int gripSize, const KaGeVector3d& curViewDir, int bitFlags);
  virtual KaResult moveGripPointsAt(KaDbEntity* pSubject, const KaArray<int>& indices, const KaGeVector3d& offset);
  virtual KaResult moveGripPointsAt(KaDbEntity* pSubject, const KaDbVoidPtrArray& gripAppData,
                                    const KaGeVector3d& offset, int bitFlags);
  virtual KaResult getStretchPoints(const KaDbEntity* pSubject, KaArray<KaGePoint3d>& points);
  virtual KaResult moveStretchPointsAt(KaDbEntity* pSubject, const KaArray<int>& indices, const KaGeVector3d& offset);
  virtual void gripStatus(KaDbEntity* pSubject, KaDb::GripStat status);

  static bool addOverrule(KaRxClass* pClass, KaDbGripOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbGripOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable overrule; null at once while overruling is off.
  static KaDbGripOverrule* first(const KaRxObject* pSubject)
  {
    if (!KaRxOverrule::s_bIsOverruling)
      return nullptr;
    return static_cast<KaDbGripOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }

private:
  KaDbGripOverrule* next(const KaRxObject* pSubject)
  {
    return static_cast<KaDbGripOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject));
  }
};

#endif
