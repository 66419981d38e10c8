#ifndef KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_VIEWPORT_H
#define KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_VIEWPORT_H

#include "KaDbAbstractPlotData.h"
#include "KaRxMembers.h"

// Plot data of viewport entities: scale, style sheet, shade plot and hidden lines are the viewport's
// (its standard scales translated to the plot settings' numbering); transparency and lineweights are
// its layout's, shared by every viewport of the layout.
class KA_EXPORT KaDbAbstractPlotDataForDbViewport : public KaDbAbstractPlotData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractPlotDataForDbViewport);

  // The plot settings' standard scale type of a viewport's one, and back (2, 1:1, outside 0 to 34).
  static int plotSettingsScaleOf(int viewportType);
  static int viewportScaleOf(int plotSettingsType);

  bool useStandardScale(const KaRxObject* pObject) const override;
  double customScale(const KaRxObject* pObject) const override;
  void setCustomScale(KaRxObject* pObject, double scale) const override;
  int standardScale(const KaRxObject* pObject) const override;
  void setStandardScale(KaRxObject* pObject, int type) const override;
  KaString styleSheet(const KaRxObject* pObject) const override;
  void setStyleSheet(KaRxObject* pObject, const KaString& name) const override;
  int shadePlot(const KaRxObject* pObject) const override;
  void setShadePlot(KaRxObject* pObject, int mode) const override;
  KaDbObjectId shadePlotId(const KaRxObject* pObject) const override;
  void setShadePlot(KaRxObject* pObject, int mode, const KaDbObjectId& shadePlotId) const override;
  bool plotHiddenLines(const KaRxObject* pObject) const override;
  void setPlotHiddenLines(KaRxObject* pObject, bool on) const override;
  bool plotWireframe(const KaRxObject* pObject) const override;
  bool plotAsRaster(const KaRxObject* pObject) const override;
  bool plotTransparency(const KaRxObject* pObject) const override;
  void setPlotTransparency(KaRxObject* pObject, bool on) const override;
  bool plotLineweights(const KaRxObject* pObject) const override;
  void setPlotLineweights(KaRxObject* pObject, bool on) const override;
  bool modelType(const KaRxObject* pObject) const override;
  void setModelType(KaRxObject* pObject, bool model) const override;
};

#endif
