/*
 * Gives the filter its fixed name and expression, and answers the layer test from the layer's own
 * in-use state.
 */
#include "KaLyInUseFilter.h"

#include "KaDbLayerTableRecord.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyInUseFilter, KaLyLayerFilter,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyInUseFilter>::createObject().get()););

KaLyInUseFilter::KaLyInUseFilter()
{
  setName(KaString(L"All Used Layers"));
  setFilterExpression(KaString(L"USED == \"TRUE\""));
}

bool KaLyInUseFilter::filter(const KaDbLayerTableRecord* pLayer) const
{
  return pLayer->isInUse();
}
