#include "KaDbSetBasePlotSettingsPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

void KaDbSetBasePlotSettingsPEImpl::setPlotViewName(KaRxObject* pPlotSettings, const KaString& /*viewName*/) const
{
  kaExtensionWaitsFor(pPlotSettings, L"KaDbPlotSettings", L"setPlotViewName");
}

void KaDbSetBasePlotSettingsPEImpl::setCanonicalMediaName(KaRxObject* pPlotSettings,
                                                          const KaString& /*mediaName*/) const
{
  kaExtensionWaitsFor(pPlotSettings, L"KaDbPlotSettings", L"setCanonicalMediaName");
}
