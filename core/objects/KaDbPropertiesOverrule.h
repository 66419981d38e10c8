#ifndef KA_DB_PROPERTIES_OVERRULE_H
#define KA_DB_PROPERTIES_OVERRULE_H

#include "KaRxMembers.h"
#include "KaRxOverrule.h"

class KaDbEntity;
class KaDbObject;

// Takes over the class id of the objects it applies to and the listing of entities. Each default
// goes on to the next applicable overrule and, at the end of the chain, to the object's own
// sub-operation.
class KA_EXPORT KaDbPropertiesOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbPropertiesOverrule);

  static constexpr int kOverrulingType = 2;

  virtual KaResult getClassID(const KaDbObject* pSubject, KaString* pClassId);
  virtual void list(const KaDbEntity* pSubject);

  // The rest of the listing chain (the next overrule, else the entity's subList) sits above the
  // objects: the core's start hands it over here (null takes it back). Without it list fails with 3.
  using EntityLister = void (*)(KaDbPropertiesOverrule* pOverrule, const KaDbEntity* pSubject);
  static void setEntityLister(EntityLister pLister);

  static bool addOverrule(KaRxClass* pClass, KaDbPropertiesOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbPropertiesOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  static KaDbPropertiesOverrule* first(const KaRxObject* pSubject)
  {
    return static_cast<KaDbPropertiesOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }
};

#endif
