#ifndef KA_DB_ABSTRACT_PLOT_DATA_H
#define KA_DB_ABSTRACT_PLOT_DATA_H

#include "KaDbObjectId.h"
#include "KaRxMembers.h"

// Plot data of page setups, layouts and viewports as viewing and plotting code needs it, in the plot
// settings' vocabulary: scales are their standard scale types, shade plots their shade-plot types
// (0 as displayed, 1 wireframe, 2 hidden, 3 rendered, 4 visual style, 5 render preset).
class KA_EXPORT KaDbAbstractPlotData : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractPlotData);

  // Scale, style sheet, shade plot, hidden lines, transparency and lineweights of pSource (63 when it
  // has no plot data); wireframe, raster and model type stay.
  virtual void setProps(KaRxObject* pDestination, const KaRxObject* pSource) const;
  virtual bool useStandardScale(const KaRxObject* pObject) const = 0;
  virtual double customScale(const KaRxObject* pObject) const = 0;
  virtual void setCustomScale(KaRxObject* pObject, double scale) const = 0;
  virtual int standardScale(const KaRxObject* pObject) const = 0;
  virtual void setStandardScale(KaRxObject* pObject, int type) const = 0;
  virtual KaString styleSheet(const KaRxObject* pObject) const = 0;
  virtual void setStyleSheet(KaRxObject* pObject, const KaString& name) const = 0;
  virtual int shadePlot(const KaRxObject* pObject) const = 0;
  virtual void setShadePlot(KaRxObject* pObject, int mode) const = 0;
  virtual KaDbObjectId shadePlotId(const KaRxObject* pObject) const = 0;
  virtual void setShadePlot(KaRxObject* pObject, int mode, const KaDbObjectId& shadePlotId) const = 0;
  virtual bool plotHiddenLines(const KaRxObject* pObject) const = 0;
  virtual void setPlotHiddenLines(KaRxObject* pObject, bool on) const = 0;
  virtual bool plotWireframe(const KaRxObject* pObject) const = 0;
  virtual bool plotAsRaster(const KaRxObject* pObject) const = 0;
  virtual bool plotTransparency(const KaRxObject* pObject) const = 0;
  virtual void setPlotTransparency(KaRxObject* pObject, bool on) const = 0;
  virtual bool plotLineweights(const KaRxObject* pObject) const = 0;
  virtual void setPlotLineweights(KaRxObject* pObject, bool on) const = 0;
  virtual bool modelType(const KaRxObject* pObject) const = 0;
  virtual void setModelType(KaRxObject* pObject, bool model) const = 0;

  // The style sheet (styleSheet).
  KaString plotStyleSheet(const KaRxObject* pObject) const { return styleSheet(pObject); }
};

#endif
