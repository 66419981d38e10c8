#ifndef KA_DB_ENTITY_HYPERLINK_P_E_IMPL_H
#define KA_DB_ENTITY_HYPERLINK_P_E_IMPL_H

#include "KaDbEntityHyperlinkPE.h"
#include "KaDbObjectId.h"

class KaDbObject;

// The hyperlinks of entities and blocks, kept in their extended data of "PE_URL".
class KA_EXPORT KaDbEntityHyperlinkPEImpl : public KaDbEntityHyperlinkPE
{
public:
  // A new collection the caller deletes; a malformed item of the extended data is skipped.
  KaDbHyperlinkCollection* getHyperlinkCollection(const KaRxObject* pObject, bool oneOnly,
                                                  bool ignoreBlockDefinition) const override;
  // The object's hyperlinks appended to a collection.
  void getHyperlinks(const KaDbObject* pObject, KaDbHyperlinkCollection* pCollection, bool oneOnly) const;
  // Replaces the object's hyperlinks (open for write); an empty collection removes them.
  void setHyperlinkCollection(KaRxObject* pObject, const KaDbHyperlinkCollection* pCollection) const;
  int getHyperlinkCount(const KaRxObject* pObject) const;
  bool hasHyperlink(const KaRxObject* pObject) const;
};

#endif
