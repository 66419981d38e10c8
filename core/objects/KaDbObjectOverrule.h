#ifndef KA_DB_OBJECT_OVERRULE_H
#define KA_DB_OBJECT_OVERRULE_H

#include "KaDb.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

class KaDbIdMapping;
class KaDbObject;

// Takes over open, close, erase, deep clone and wblock clone of the objects it applies to. Each
// default goes on to the next applicable overrule and, at the end of the chain, to the object's own
// sub-operation; an overrule that wants the default calls its base class's operation.
class KA_EXPORT KaDbObjectOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectOverrule);

  // The overruling type the object model dispatches these operations with.
  static constexpr int kOverrulingType = 1;

  virtual KaResult open(KaDbObject* pSubject, KaDb::OpenMode mode);
  virtual KaResult close(KaDbObject* pSubject);
  virtual KaResult erase(KaDbObject* pSubject, bool erasing);
  virtual KaSmartPtr<KaDbObject> deepClone(const KaDbObject* pSubject, KaDbIdMapping& mapping, KaDbObject* pOwner,
                                           bool isPrimary);
  virtual KaSmartPtr<KaDbObject> wblockClone(const KaDbObject* pSubject, KaDbIdMapping& mapping, KaDbObject* pOwner,
                                             bool isPrimary);

  // Registration on a class for this overrule's type.
  static bool addOverrule(KaRxClass* pClass, KaDbObjectOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbObjectOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable object overrule of the object; null at the cost of one flag test while
  // overruling is off.
  static KaDbObjectOverrule* first(const KaRxObject* pSubject)
  {
    return static_cast<KaDbObjectOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }
};

#endif
