/*
 * Overrides the two name setters of the base extension, so callers that know only the base
 * interface reach a database object's plot settings.
 */
#ifndef KA_DB_SET_BASE_PLOT_SETTINGS_P_E_IMPL_H
#define KA_DB_SET_BASE_PLOT_SETTINGS_P_E_IMPL_H

#include "KaSetBasePlotSettingsPEImpl.h"

// Unvalidated plot-settings setters of layouts for viewing code.
class KA_EXPORT KaDbSetBasePlotSettingsPEImpl : public KaSetBasePlotSettingsPEImpl
{
public:
  void setPlotViewName(KaRxObject* pPlotSettings, const KaString& viewName) const override;
  void setCanonicalMediaName(KaRxObject* pPlotSettings, const KaString& mediaName) const override;
};

#endif
