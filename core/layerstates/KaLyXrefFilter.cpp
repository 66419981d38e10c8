/*
 * Passes a layer when the block id of its external reference equals m_xrefId, so setXrefId has to
 * come before filter.
 */
#include "KaLyXrefFilter.h"

#include "KaDbLayerTableRecord.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyXrefFilter, KaLyLayerFilter,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyXrefFilter>::createObject().get()););

KaLyXrefFilter::KaLyXrefFilter()
{
}

bool KaLyXrefFilter::filter(const KaDbLayerTableRecord* pLayer) const
{
  return KaDbSymbolTableRecordImpl::xRefBlockId(pLayer) == m_xrefId;
}
