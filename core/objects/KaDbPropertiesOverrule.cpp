#include "KaDbPropertiesOverrule.h"
#include "KaDbEntity.h"
#include "KaDbObject.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbPropertiesOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbPropertiesOverrule::getClassID(const KaDbObject* pSubject, KaString* pClassId)
{
  if (auto* pNext = static_cast<KaDbPropertiesOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject)))
    return pNext->getClassID(pSubject, pClassId);
  return pSubject->subGetClassID(pClassId);
}

void KaDbPropertiesOverrule::list(const KaDbEntity* pSubject)
{
  if (auto* pNext = static_cast<KaDbPropertiesOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject)))
    return pNext->list(pSubject);
  pSubject->subList();
}
