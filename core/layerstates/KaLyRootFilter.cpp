/*
 * Passes every layer without looking at the record, and carries the fixed name "All" for the root
 * of the tree.
 */
#include "KaLyRootFilter.h"

#include "KaDbLayerTableRecord.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyRootFilter, KaLyLayerFilter,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyRootFilter>::createObject().get()););

KaLyRootFilter::KaLyRootFilter()
{
  setName(KaString(L"All"));
}

bool KaLyRootFilter::filter(const KaDbLayerTableRecord* pLayer) const
{
  return true;
}
