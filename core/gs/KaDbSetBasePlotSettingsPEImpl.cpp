/*
 * Hands a plot view name or a media name to the raw setters of a plot-settings object. Both
 * methods look the setters up anew through settersOf, so nothing is cached here and missing
 * setters throw before a name is passed on.
 */
#include "KaDbSetBasePlotSettingsPEImpl.h"
#include "KaDbPlotSettings.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaExtensionTarget.h"

namespace
{
// The raw setters of plot settings, attached to the class by the core's start.
KaSmartPtr<KaDbSetPlotSettingsPE> settersOf(KaRxObject* pPlotSettings)
{
  KaSmartPtr<KaDbPlotSettings> pSettings = kaExtensionTarget<KaDbPlotSettings>(pPlotSettings, L"KaDbPlotSettings");
  KaSmartPtr<KaDbSetPlotSettingsPE> pSetters(
      static_cast<KaDbSetPlotSettingsPE*>(pSettings->queryX(KaDbSetPlotSettingsPE::desc())), kKaRxObjAttach);
  // The setters exist only once they have been attached to the class, so a call before that ends
  // here.
  if (pSetters.isNull())
    throw KaError(eNotInitializedYet, KaString(L"KaDbSetPlotSettingsPE"));
  return pSetters;
}
} // namespace

void KaDbSetBasePlotSettingsPEImpl::setPlotViewName(KaRxObject* pPlotSettings, const KaString& viewName) const
{
  settersOf(pPlotSettings)->setPlotViewName(pPlotSettings, viewName);
}

void KaDbSetBasePlotSettingsPEImpl::setCanonicalMediaName(KaRxObject* pPlotSettings, const KaString& mediaName) const
{
  settersOf(pPlotSettings)->setCanonicalMediaName(pPlotSettings, mediaName);
}
