#ifndef KA_DB_BASE_SORT_ENTS_P_E_H
#define KA_DB_BASE_SORT_ENTS_P_E_H

#include "KaDbHandle.h"
#include "KaRxClassList.h"
#include "KaString.h"

class KaDbStub;

// Viewing protocol extension of draw-order tables.
class KA_EXPORT KaDbBaseSortEntsPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseSortEntsPE);

public:
  // The handle an entity is drawn in the order of.
  virtual KaDbHandle getSortHandle(const KaRxObject* pSortents, KaDbStub* pEntityId) const = 0;
};

#endif
