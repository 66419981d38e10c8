/*
 * Default steps of an overrule chain: a class id request passes to the next overrule for the
 * subject and finally to the object itself, while listing is left to an installed function.
 */
#include "KaDbPropertiesOverrule.h"
#include "KaDbObject.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbPropertiesOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbPropertiesOverrule::getClassID(const KaDbObject* pSubject, KaString* pClassId)
{
  // An override that calls this version keeps the rest of the chain running.
  if (auto* pNext = static_cast<KaDbPropertiesOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject)))
    return pNext->getClassID(pSubject, pClassId);
  return pSubject->subGetClassID(pClassId);
}

namespace
{
KaDbPropertiesOverrule::EntityLister g_lister = nullptr;
} // namespace

void KaDbPropertiesOverrule::setEntityLister(EntityLister pLister)
{
  g_lister = pLister;
}

void KaDbPropertiesOverrule::list(const KaDbEntity* pSubject)
{
  const EntityLister pLister = g_lister;
  if (!pLister)
    throw KaError(eNotImplementedYet, L"listing an entity needs the entity base of the core library, not installed");
  pLister(this, pSubject);
}
