#ifndef KA_DB_ENTITY_HYPERLINK_P_E_IMPL_H
#define KA_DB_ENTITY_HYPERLINK_P_E_IMPL_H

#include "KaDbEntityHyperlinkPE.h"
#include "KaDbObjectId.h"
#include "KaDbObjectImpl.h"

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

  // Along a path of ids (a nested block reference and its containers), each opened for read in turn; an
  // id that cannot be opened fails with its open error. With oneOnly the walk stops at the first object
  // that has a hyperlink.
  KaDbHyperlinkCollection* getHyperlinkCollection(const KaDbObjectIdArray& path, bool oneOnly,
                                                  bool ignoreBlockDefinition) const;
  // The sum over the path.
  int getHyperlinkCount(const KaDbObjectIdArray& path) const;
  bool hasHyperlink(const KaDbObjectIdArray& path) const;
};

#endif
