#include "KaDbSetBasePlotSettingsPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

void KaDbSetBasePlotSettingsPEImpl::setPlotViewName(KaRxObject* pPlotSettings, const KaString& /*viewName*/) const
{
  kaCheckExtensionTarget(pPlotSettings, L"KaDbPlotSettings");
  throw KaError(eNotImplementedYet, KaString(L"setPlotViewName waits for KaDbPlotSettings"));
}

void KaDbSetBasePlotSettingsPEImpl::setCanonicalMediaName(KaRxObject* pPlotSettings,
                                                          const KaString& /*mediaName*/) const
{
  kaCheckExtensionTarget(pPlotSettings, L"KaDbPlotSettings");
  throw KaError(eNotImplementedYet, KaString(L"setCanonicalMediaName waits for KaDbPlotSettings"));
}
