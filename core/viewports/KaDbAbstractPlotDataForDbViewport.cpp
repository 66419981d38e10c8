#include "KaDbAbstractPlotDataForDbViewport.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotDataForDbViewport, KaDbAbstractPlotData, KA_RX_NO_CONSTRUCTOR);

KaString KaDbAbstractPlotDataForDbViewport::plotStyleSheet(const KaRxObject* pObject) const
{
  kaCheckExtensionTarget(pObject, L"KaDbViewport");
  throw KaError(eNotImplementedYet, KaString(L"plotStyleSheet waits for KaDbViewport"));
}
