/*
 * Passes the layers that do not depend on an external reference, by asking the layer record alone,
 * under a fixed name.
 */
#include "KaLyNonXrefFilter.h"

#include "KaDbLayerTableRecord.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyNonXrefFilter, KaLyLayerFilter,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyNonXrefFilter>::createObject().get()););

KaLyNonXrefFilter::KaLyNonXrefFilter()
{
  setName(KaString(L"All non-Xref Layers"));
}

bool KaLyNonXrefFilter::filter(const KaDbLayerTableRecord* pLayer) const
{
  return !pLayer->isDependent();
}
