#ifndef KA_DB_SET_BASE_PLOT_SETTINGS_P_E_H
#define KA_DB_SET_BASE_PLOT_SETTINGS_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

// Plot-settings setters for viewing code: the values are stored as given, without validation.
class KA_EXPORT KaDbSetBasePlotSettingsPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbSetBasePlotSettingsPE);

public:
  virtual void setPlotViewName(KaRxObject* pPlotSettings, const KaString& viewName) const = 0;
  virtual void setCanonicalMediaName(KaRxObject* pPlotSettings, const KaString& mediaName) const = 0;
};

#endif
