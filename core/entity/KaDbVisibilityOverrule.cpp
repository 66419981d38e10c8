/*
 * Default bodies of the visibility overrule, which pass reading and setting alike to the next
 * applicable overrule or else to the entity itself.
 */
#include "KaDbVisibilityOverrule.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbVisibilityOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

KaDb::Visibility KaDbVisibilityOverrule::visibility(const KaDbEntity* pSubject)
{
  if (auto* pNext = static_cast<KaDbVisibilityOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject)))
    return pNext->visibility(pSubject);
  return pSubject->subVisibility();
}

KaResult KaDbVisibilityOverrule::setVisibility(KaDbEntity* pSubject, KaDb::Visibility visibility, bool withSubentities)
{
  // withSubentities goes along unread; its effect is left to whoever ends the chain.
  if (auto* pNext = static_cast<KaDbVisibilityOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject)))
    return pNext->setVisibility(pSubject, visibility, withSubentities);
  return pSubject->subSetVisibility(visibility, withSubentities);
}
