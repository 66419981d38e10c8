#ifndef KA_DB_VISIBILITY_OVERRULE_H
#define KA_DB_VISIBILITY_OVERRULE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

// Takes over the visibility of the entities it applies to. Each default goes on to the next applicable
// overrule and, at the end of the chain, to the entity's own subVisibility / subSetVisibility.
class KA_EXPORT KaDbVisibilityOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbVisibilityOverrule);

  static constexpr int kOverrulingType = 9;

  virtual KaDb::Visibility visibility(const KaDbEntity* pSubject);
  virtual KaResult setVisibility(KaDbEntity* pSubject, KaDb::Visibility visibility, bool withSubentities);

  static bool addOverrule(KaRxClass* pClass, KaDbVisibilityOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbVisibilityOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable overrule; null at once while overruling is off.
  static KaDbVisibilityOverrule* first(const KaRxObject* pSubject)
  {
    if (!KaRxOverrule::s_bIsOverruling)
      return nullptr;
    return static_cast<KaDbVisibilityOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }
};

#endif
