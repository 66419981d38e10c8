/*
 * Declares the lookup of the handle by which a draw-order table sorts an entity.
 */
#ifndef KA_DB_BASE_SORT_ENTS_P_E_IMPL_H
#define KA_DB_BASE_SORT_ENTS_P_E_IMPL_H

#include "KaDbBaseSortEntsPE.h"

// Viewing extension of draw-order tables.
class KA_EXPORT KaDbBaseSortEntsPEImpl : public KaDbBaseSortEntsPE
{
public:
  KaDbHandle getSortHandle(const KaRxObject* pSortents, KaDbStub* pEntityId) const override;
};

#endif
