#ifndef KA_DB_ABSTRACT_PLOT_DATA_H
#define KA_DB_ABSTRACT_PLOT_DATA_H

#include "KaRxMembers.h"

// Plot data of plot settings and viewports as plotting code needs it.
class KA_EXPORT KaDbAbstractPlotData : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractPlotData);

  // The plot-style table file the object plots with.
  virtual KaString plotStyleSheet(const KaRxObject* pObject) const = 0;
};

#endif
