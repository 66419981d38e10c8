#ifndef KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_VIEWPORT_H
#define KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_VIEWPORT_H

#include "KaDbAbstractPlotData.h"
#include "KaRxMembers.h"

// Plot data of viewport entities.
class KA_EXPORT KaDbAbstractPlotDataForDbViewport : public KaDbAbstractPlotData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractPlotDataForDbViewport);

  KaString plotStyleSheet(const KaRxObject* pObject) const override;
};

#endif
