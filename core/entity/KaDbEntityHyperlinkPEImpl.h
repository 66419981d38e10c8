#ifndef KA_DB_ENTITY_HYPERLINK_P_E_IMPL_H
#define KA_DB_ENTITY_HYPERLINK_P_E_IMPL_H

#include "KaDbEntityHyperlinkPE.h"

// The hyperlinks of entities and blocks, kept in their extended data.
class KA_EXPORT KaDbEntityHyperlinkPEImpl : public KaDbEntityHyperlinkPE
{
public:
  KaDbHyperlinkCollection* getHyperlinkCollection(const KaRxObject* pObject, bool oneOnly,
                                                  bool ignoreBlockDefinition) const override;
};

#endif
