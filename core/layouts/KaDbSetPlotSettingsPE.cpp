#include "KaDbSetPlotSettingsPE.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSetPlotSettingsPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbSetPlotSettingsPE::setPlotViewName(KaRxObject* pPlotSettings, const KaString& /*viewName*/) const
{
  kaCheckExtensionTarget(pPlotSettings, L"KaDbPlotSettings");
  throw KaError(eNotImplementedYet, KaString(L"setPlotViewName waits for KaDbPlotSettings"));
}

void KaDbSetPlotSettingsPE::setCanonicalMediaName(KaRxObject* pPlotSettings, const KaString& /*mediaName*/) const
{
  kaCheckExtensionTarget(pPlotSettings, L"KaDbPlotSettings");
  throw KaError(eNotImplementedYet, KaString(L"setCanonicalMediaName waits for KaDbPlotSettings"));
}
