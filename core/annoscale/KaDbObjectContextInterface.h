#ifndef KA_DB_OBJECT_CONTEXT_INTERFACE_H
#define KA_DB_OBJECT_CONTEXT_INTERFACE_H

#include "KaRxMembers.h"

// How an object keeps per-context data (annotation scales): which context collections it supports and
// which contexts it has.
class KA_EXPORT KaDbObjectContextInterface : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContextInterface);

  virtual bool supportsCollection(const KaRxObject* pObject, const KaString& collectionName) const = 0;
  virtual bool hasContext(const KaRxObject* pObject, const KaRxObject* pContext) const = 0;
  virtual void addContext(KaRxObject* pObject, const KaRxObject* pContext) const = 0;
  virtual void removeContext(KaRxObject* pObject, const KaRxObject* pContext) const = 0;
};

#endif
