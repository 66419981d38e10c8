#ifndef KA_DB_HIGHLIGHT_OVERRULE_H
#define KA_DB_HIGHLIGHT_OVERRULE_H

#include "KaDbEntity.h"
#include "KaRxMembers.h"
#include "KaRxOverrule.h"

// Takes over the highlighting of the entities it applies to. The default goes on to the next applicable
// overrule and, at the end of the chain, to the entity's own subHighlight.
class KA_EXPORT KaDbHighlightOverrule : public KaRxOverrule
{
public:
  KA_DECLARE_MEMBERS(KaDbHighlightOverrule);

  static constexpr int kOverrulingType = 4;

  virtual void highlight(const KaDbEntity* pSubject, bool on, const KaDbFullSubentPath& path, bool highlightAll);

  static bool addOverrule(KaRxClass* pClass, KaDbHighlightOverrule* pOverrule, bool addAtLast = true)
  {
    return KaRxOverrule::addOverrule(pClass, pOverrule, kOverrulingType, addAtLast);
  }
  static bool removeOverrule(KaRxClass* pClass, KaDbHighlightOverrule* pOverrule)
  {
    return KaRxOverrule::removeOverrule(pClass, pOverrule, kOverrulingType);
  }
  // The first applicable overrule; null at once while overruling is off.
  static KaDbHighlightOverrule* first(const KaRxObject* pSubject)
  {
    if (!KaRxOverrule::s_bIsOverruling)
      return nullptr;
    return static_cast<KaDbHighlightOverrule*>(KaRxOverruleInternals::getFirstOverrule(pSubject, kOverrulingType));
  }
};

#endif
