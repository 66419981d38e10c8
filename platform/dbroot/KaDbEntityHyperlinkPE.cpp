/*
 * The default extended hyperlink query forwards to the virtual getHyperlinkCollection, so
 * overriding that one serves both.
 */
#include "KaDbEntityHyperlinkPE.h"

KaDbHyperlinkCollection* KaDbEntityHyperlinkPE::getHyperlinkCollectionEx(const KaRxObject* pObject, bool oneOnly,
                                                                         bool ignoreBlockDefinition) const
{
  return getHyperlinkCollection(pObject, oneOnly, ignoreBlockDefinition);
}
