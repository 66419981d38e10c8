#ifndef KA_DB_SET_PLOT_SETTINGS_P_E_H
#define KA_DB_SET_PLOT_SETTINGS_P_E_H

#include "KaRxMembers.h"

// Plot-settings setters that store a value without validating it, for readers of files and plot code.
class KA_EXPORT KaDbSetPlotSettingsPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSetPlotSettingsPE);

  virtual void setPlotViewName(KaRxObject* pPlotSettings, const KaString& viewName) const;
  virtual void setCanonicalMediaName(KaRxObject* pPlotSettings, const KaString& mediaName) const;
};

#endif
