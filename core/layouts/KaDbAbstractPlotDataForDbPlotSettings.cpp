#include "KaDbAbstractPlotDataForDbPlotSettings.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotDataForDbPlotSettings, KaDbAbstractPlotData, KA_RX_NO_CONSTRUCTOR);

KaString KaDbAbstractPlotDataForDbPlotSettings::plotStyleSheet(const KaRxObject* pObject) const
{
  kaExtensionWaitsFor(pObject, L"KaDbPlotSettings", L"plotStyleSheet");
}
