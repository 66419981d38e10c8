#ifndef KA_DB_PLOT_SETTINGS_H
#define KA_DB_PLOT_SETTINGS_H

#include "KaDbObject.h"
#include "KaGeExtents3d.h"
#include "KaGePoint2d.h"

class KaDbDatabase;
class KaDbPlotSettingsImpl;

// One page setup: device, paper and its margins, what is plotted and at which scale, plot style and
// shading. Values are stored as given: keeping them consistent is the plot settings validator's job.
class KA_EXPORT KaDbPlotSettings : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbPlotSettings);

  enum PlotPaperUnits
  {
    kInches = 0,
    kMillimeters = 1,
    kPixels = 2
  };
  enum PlotRotation
  {
    k0degrees = 0,
    k90degrees = 1,
    k180degrees = 2,
    k270degrees = 3
  };
  enum PlotType
  {
    kDisplay = 0,
    kExtents = 1,
    kLimits = 2,
    kView = 3,
    kWindow = 4,
    kLayout = 5
  };
  enum StdScaleType
  {
    kScaleToFit = 0,
    k1_1 = 16,
    k1to1 = 16
  };
  enum ShadePlotType
  {
    kAsDisplayed = 0,
    kWireframe = 1,
    kHidden = 2,
    kRendered = 3,
    kVisualStyle = 4,
    kRenderPreset = 5
  };
  enum ShadePlotResLevel
  {
    kDraft = 0,
    kPreview = 1,
    kNormal = 2,
    kPresentation = 3,
    kMaximum = 4,
    kCustom = 5
  };

  KaDbPlotSettings();
  explicit KaDbPlotSettings(bool modelType);

  KaString getPlotSettingsName() const;
  void setPlotSettingsName(const KaString& name);
  // "None" for the stored "none_device" in any letter case.
  KaString getPlotCfgName() const;
  void getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const;
  double getLeftMargin() const;
  double getBottomMargin() const;
  double getRightMargin() const;
  double getTopMargin() const;
  void getPlotPaperSize(double& width, double& height) const;
  KaString getCanonicalMediaName() const;
  void getPlotOrigin(double& x, double& y) const;
  PlotPaperUnits plotPaperUnits() const;
  PlotRotation plotRotation() const;
  PlotType plotType() const;
  void getPlotWindowArea(double& xmin, double& ymin, double& xmax, double& ymax) const;
  void getCustomPrintScale(double& numerator, double& denominator) const;
  KaString getCurrentStyleSheet() const;
  StdScaleType stdScaleType() const;
  void getStdScale(double& factor) const;
  KaGePoint2d getPaperImageOrigin() const;
  void setPaperImageOrigin(const KaGePoint2d& origin);
  // The name of the plot view's record; empty when the id opens as no view.
  KaString getPlotViewName() const;

  bool plotViewportBorders() const;
  void setPlotViewportBorders(bool on);
  bool showPlotStyles() const;
  void setShowPlotStyles(bool on);
  bool plotCentered() const;
  bool plotHidden() const;
  void setPlotHidden(bool on);
  bool useStandardScale() const;
  bool plotPlotStyles() const;
  void setPlotPlotStyles(bool on);
  bool scaleLineweights() const;
  void setScaleLineweights(bool on);
  bool printLineweights() const;
  void setPrintLineweights(bool on);
  bool drawViewportsFirst() const;
  void setDrawViewportsFirst(bool on);
  bool modelType() const;
  void setModelType(bool model);

  ShadePlotType shadePlot() const;
  // 5 for the modes that need a shade plot object (4, 5); else stores the mode and clears the object.
  KaResult setShadePlot(ShadePlotType mode);
  KaResult setShadePlot(ShadePlotType mode, const KaDbObjectId& shadePlotId);
  ShadePlotResLevel shadePlotResLevel() const;
  void setShadePlotResLevel(ShadePlotResLevel level);
  KaInt16 shadePlotCustomDPI() const;
  // KaError 4 unless the level is custom, 5 below 100 DPI.
  void setShadePlotCustomDPI(KaInt16 dpi);
  KaDbObjectId shadePlotId() const;
  bool plotWireframe() const;
  bool plotAsRaster() const;
  bool plotTransparency() const;
  void setPlotTransparency(bool on);

  // Enters the settings into the drawing's "ACAD_PLOTSETTINGS" under their name.
  void addToPlotSettingsDict(KaDbDatabase* pDb);
  // KaError 20 for a null source, 39 for one that is no plot settings.
  void copyFrom(const KaRxObject* pSource) override;
  // The paper of a paper layout in its drawing units; empty for the model layout.
  static KaGeExtents3d paperSpaceLayoutSize(const KaSmartPtr<KaDbPlotSettings>& pSettings);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult subGetClassID(KaString* pClassId) const override;
  // The device and style sheet files follow the object in the drawing's file dependency list: entered at
  // the first close in a drawing, left on erase and hand-over, entered again on unerase.
  KaResult subClose() override;
  KaResult subErase(bool erasing) override;
  void subHandOverTo(KaDbObject* pNewObject) override;

protected:
  explicit KaDbPlotSettings(KaDbPlotSettingsImpl* pImpl);
};

using KaDbPlotSettingsPtr = KaSmartPtr<KaDbPlotSettings>;

// Whether a shade-plot object (a visual style or render settings) plots as wireframe: render settings
// never, a visual style of type 4 or 5 always, and one with unlit faces and isoline edges too. KaError for
// an id that does not open or is neither.
KA_EXPORT bool kadbShadePlotsWireframe(const KaDbObjectId& shadePlotId);

#endif
