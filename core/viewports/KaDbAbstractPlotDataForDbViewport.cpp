#include "KaDbAbstractPlotDataForDbViewport.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotDataForDbViewport, KaDbAbstractPlotData, KA_RX_NO_CONSTRUCTOR);

KaString KaDbAbstractPlotDataForDbViewport::plotStyleSheet(const KaRxObject* pObject) const
{
  kaExtensionWaitsFor(pObject, L"KaDbViewport", L"plotStyleSheet");
}
