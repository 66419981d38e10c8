/*
 * Passes the layers that report themselves as dependent, whichever reference they come from; the
 * constructor gives the filter its fixed name.
 */
#include "KaLyXrefRootFilter.h"

#include "KaDbLayerTableRecord.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyXrefRootFilter, KaLyLayerFilter,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyXrefRootFilter>::createObject().get()););

KaLyXrefRootFilter::KaLyXrefRootFilter()
{
  setName(KaString(L"Xref"));
}

bool KaLyXrefRootFilter::filter(const KaDbLayerTableRecord* pLayer) const
{
  return pLayer->isDependent();
}
