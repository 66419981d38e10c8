#ifndef KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_PLOT_SETTINGS_H
#define KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_PLOT_SETTINGS_H

#include "KaDbAbstractPlotData.h"
#include "KaRxMembers.h"

// Plot data of plot settings and layouts.
class KA_EXPORT KaDbAbstractPlotDataForDbPlotSettings : public KaDbAbstractPlotData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractPlotDataForDbPlotSettings);

  KaString plotStyleSheet(const KaRxObject* pObject) const override;
};

#endif
