#ifndef KA_DB_SET_PLOT_SETTINGS_P_E_H
#define KA_DB_SET_PLOT_SETTINGS_P_E_H

#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaRxMembers.h"

// Plot-settings setters that store a value as given, without the validator's checks and recalculation,
// for code that already holds consistent values. Each answers 420 for a null object and needs it open
// for write.
class KA_EXPORT KaDbSetPlotSettingsPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSetPlotSettingsPE);

  // The name as given: "None" is not turned into "none_device".
  virtual KaResult setPlotCfgName(KaRxObject* pPlotSettings, const KaString& name) const;
  virtual KaResult setPlotLayoutFlags(KaRxObject* pPlotSettings, KaInt16 flags) const;
  virtual KaResult setMargins(KaRxObject* pPlotSettings, double left, double bottom, double right,
                              double top) const;
  virtual KaResult setPlotPaperSize(KaRxObject* pPlotSettings, double width, double height) const;
  virtual KaResult setMediaName(KaRxObject* pPlotSettings, const KaString& name) const;
  virtual KaResult setOrigin(KaRxObject* pPlotSettings, const KaGePoint2d& origin) const;
  virtual KaResult setPlotPaperUnits(KaRxObject* pPlotSettings, int units) const;
  virtual KaResult setPlotRotation(KaRxObject* pPlotSettings, int rotation) const;
  virtual KaResult setPlotType(KaRxObject* pPlotSettings, int type) const;
  // The corners in the order given, not sorted.
  virtual KaResult setPlotWindowArea(KaRxObject* pPlotSettings, double xmin, double ymin, double xmax,
                                     double ymax) const;
  virtual KaResult setPlotView(KaRxObject* pPlotSettings, const KaDbObjectId& viewId) const;
  virtual KaResult setPrintScale(KaRxObject* pPlotSettings, double numerator, double denominator) const;
  virtual KaResult setStyleSheet(KaRxObject* pPlotSettings, const KaString& name) const;
  // The type only: factor and flags stay.
  virtual KaResult setScaleType(KaRxObject* pPlotSettings, int type) const;
  virtual KaResult setScaleFactor(KaRxObject* pPlotSettings, double factor) const;

  // The view record of the name in the drawing's view table (a null id when there is none).
  virtual void setPlotViewName(KaRxObject* pPlotSettings, const KaString& viewName) const;
  virtual void setCanonicalMediaName(KaRxObject* pPlotSettings, const KaString& mediaName) const;
};

#endif
