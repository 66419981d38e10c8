#include "KaDbSetPlotSettingsPE.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSetPlotSettingsPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbSetPlotSettingsPE::setPlotViewName(KaRxObject* pPlotSettings, const KaString& /*viewName*/) const
{
  kaExtensionWaitsFor(pPlotSettings, L"KaDbPlotSettings", L"setPlotViewName");
}

void KaDbSetPlotSettingsPE::setCanonicalMediaName(KaRxObject* pPlotSettings, const KaString& /*mediaName*/) const
{
  kaExtensionWaitsFor(pPlotSettings, L"KaDbPlotSettings", L"setCanonicalMediaName");
}
