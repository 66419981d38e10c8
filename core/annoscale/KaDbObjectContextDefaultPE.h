#ifndef KA_DB_OBJECT_CONTEXT_DEFAULT_P_E_H
#define KA_DB_OBJECT_CONTEXT_DEFAULT_P_E_H

#include "KaDbObjectContextInterface.h"

// The object-context answer of every object whose class has no better one: no collection is supported
// and no context is held, so contexts can be neither added nor removed (4, not applicable).
class KA_EXPORT KaDbObjectContextDefaultPE : public KaDbObjectContextInterface
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContextDefaultPE);

  bool supportsCollection(const KaRxObject* pObject, const KaString& collectionName) const override;
  bool hasContext(const KaRxObject* pObject, const KaRxObject* pContext) const override;
  void addContext(KaRxObject* pObject, const KaRxObject* pContext) const override;
  void removeContext(KaRxObject* pObject, const KaRxObject* pContext) const override;
};

#endif
