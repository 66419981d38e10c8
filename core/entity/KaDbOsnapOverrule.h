#ifndef KA_DB_OSNAP_OVERRULE_H
#define KA_DB_OSNAP_OVERRULE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

// Takes over the object snaps of the entities it applies to. Each default goes on to the next applicable
// overrule and, at the end of the chain, to the entity's own sub operation.
class KA_EXPORT KaDbOsnapOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbOsnapOverrule);

  static constexpr int kOverrulingType = 8;

  virtual KaResult getOsnapPoints(const KaDbEntity* pSubject, KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                  const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                  const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints);
  virtual KaResult getOsnapPoints(const KaDbEntity* pSubject, KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                  const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                  const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints,
                                  const KaGeMatrix3d& insertionMat);
  virtual bool isContentSnappable(const KaDbEntity* pSubject);

  static bool addOverrule(KaRxClass* pClass, KaDbOsnapOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbOsnapOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable overrule; null at once while overruling is off.
  static KaDbOsnapOverrule* first(const KaRxObject* pSubject)
  {
    if (!KaRxOverrule::s_bIsOverruling)
      return nullptr;
    return static_cast<KaDbOsnapOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }

private:
  KaDbOsnapOverrule* next(const KaRxObject* pSubject)
  {
    return static_cast<KaDbOsnapOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject));
  }
};

#endif
