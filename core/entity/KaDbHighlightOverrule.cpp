/*
 * Passes a highlight request down the overrule chain one link per call, so an override that does
 * not call this base version ends the chain there.
 */
#include "KaDbHighlightOverrule.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbHighlightOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

void KaDbHighlightOverrule::highlight(const KaDbEntity* pSubject, bool on, const KaDbFullSubentPath& path,
                                      bool highlightAll)
{
  if (auto* pNext = static_cast<KaDbHighlightOverrule*>(KaRxOverruleInternals::getNextOverrule(this, pSubject)))
    return pNext->highlight(pSubject, on, path, highlightAll);
  pSubject->subHighlight(on, path, highlightAll);
}
