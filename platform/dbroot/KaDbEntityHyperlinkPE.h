#ifndef KA_DB_ENTITY_HYPERLINK_P_E_H
#define KA_DB_ENTITY_HYPERLINK_P_E_H

#include "KaRxClassList.h"

class KaDbHyperlinkCollection;

// Protocol extension that gives the hyperlinks of an entity or a block.
class KA_EXPORT KaDbEntityHyperlinkPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbEntityHyperlinkPE);

public:
  // A new collection that the caller deletes; with oneOnly only the first hyperlink, with
  // ignoreBlockDefinition none of a block reference's definition.
  virtual KaDbHyperlinkCollection* getHyperlinkCollection(const KaRxObject* pObject, bool oneOnly = false,
                                                          bool ignoreBlockDefinition = true) const = 0;
  // The same collection; kept for callers of the extended form.
  virtual KaDbHyperlinkCollection* getHyperlinkCollectionEx(const KaRxObject* pObject, bool oneOnly = false,
                                                            bool ignoreBlockDefinition = true) const;
};

#endif
