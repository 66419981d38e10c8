#ifndef KA_DB_TRANSFORM_OVERRULE_H
#define KA_DB_TRANSFORM_OVERRULE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

// Takes over the transforms, transformed copies, explode and drag behaviour of the entities it applies
// to. Each default goes on to the next applicable overrule and, at the end of the chain, to the entity's
// own sub operation.
class KA_EXPORT KaDbTransformOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbTransformOverrule);

  static constexpr int kOverrulingType = 7;

  virtual KaResult transformBy(KaDbEntity* pSubject, const KaGeMatrix3d& xform);
  virtual KaResult getTransformedCopy(const KaDbEntity* pSubject, const KaGeMatrix3d& xform,
                                      KaSmartPtr<KaDbEntity>& pCopy);
  virtual KaResult explode(const KaDbEntity* pSubject, KaDbEntityPtrArray& pieces);
  virtual bool cloneMeForDragging(KaDbEntity* pSubject);
  virtual bool hideMeForDragging(const KaDbEntity* pSubject);

  static bool addOverrule(KaRxClass* pClass, KaDbTransformOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbTransformOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable overrule; null at once while overruling is off.
  static KaDbTransformOverrule* first(const KaRxObject* pSubject)
  {
    if (!KaRxOverrule::s_bIsOverruling)
      return nullptr;
    return static_cast<KaDbTransformOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }

private:
  KaDbTransformOverrule* next(const KaRxObject* pSubject)
  {
    return static_cast<KaDbTransformOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject));
  }
};

#endif
