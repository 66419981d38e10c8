#ifndef KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_PLOT_SETTINGS_H
#define KA_DB_ABSTRACT_PLOT_DATA_FOR_DB_PLOT_SETTINGS_H

#include "KaDbAbstractPlotData.h"
#include "KaRxMembers.h"

// Plot data of page setups and layouts: their own values. The scale and style-sheet setters change
// nothing (the validator owns those); a paper layout shades as displayed, the model layout plots no
// hidden lines.
class KA_EXPORT KaDbAbstractPlotDataForDbPlotSettings : public KaDbAbstractPlotData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractPlotDataForDbPlotSettings);

  bool useStandardScale(const KaRxObject* pObject) const override;
  double customScale(const KaRxObject* pObject) const override;
  void setCustomScale(KaRxObject* pObject, double scale) const override;
  int standardScale(const KaRxObject* pObject) const override;
  void setStandardScale(KaRxObject* pObject, int type) const override;
  KaString styleSheet(const KaRxObject* pObject) const override;
  void setStyleSheet(KaRxObject* pObject, const KaString& name) const override;
  int shadePlot(const KaRxObject* pObject) const override;
  // Modes 4 and 5 need a style: KaError 5.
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
