/*
 * Sets out the calls that change a page setup while the values that depend on each other stay in
 * step. Every setter takes the settings object to change; the validator holds the device, paper
 * and style sheet lists that names are checked against. Choosing a device also chooses a paper, so
 * the device comes before a paper of the caller's own. A window area has to be stored before the
 * window plot type is accepted.
 */
#ifndef KA_DB_PLOT_SETTINGS_VALIDATOR_H
#define KA_DB_PLOT_SETTINGS_VALIDATOR_H

#include "KaDbPlotSettings.h"
#include "KaRxMembers.h"

#include <vector>

// The one way to change a page setup consistently: device and paper, scales, plot area and style sheet,
// each followed by the recalculation of what derives from them. Results: 0, or 5 for a refusal.
class KA_EXPORT KaDbPlotSettingsValidator : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbPlotSettingsValidator);

  // An empty media name lets the validator pick a paper the device offers.
  virtual KaResult setPlotCfgName(KaDbPlotSettings* pSettings, const KaString& device, const KaString& media) = 0;
  virtual KaResult setCanonicalMediaName(KaDbPlotSettings* pSettings, const KaString& media) = 0;
  virtual KaResult setPlotOrigin(KaDbPlotSettings* pSettings, double x, double y) = 0;
  virtual KaResult setPlotPaperUnits(KaDbPlotSettings* pSettings, KaDbPlotSettings::PlotPaperUnits units) = 0;
  virtual KaResult setPlotRotation(KaDbPlotSettings* pSettings, KaDbPlotSettings::PlotRotation rotation) = 0;
  virtual KaResult setPlotCentered(KaDbPlotSettings* pSettings, bool centered) = 0;
  virtual KaResult setPlotType(KaDbPlotSettings* pSettings, KaDbPlotSettings::PlotType type) = 0;
  virtual KaResult setPlotWindowArea(KaDbPlotSettings* pSettings, double x1, double y1, double x2, double y2) = 0;
  // Throws eNoDatabase for settings outside a drawing, since the name is looked up in the
  // drawing's view table.
  virtual KaResult setPlotViewName(KaDbPlotSettings* pSettings, const KaString& viewName) = 0;
  virtual KaResult setUseStandardScale(KaDbPlotSettings* pSettings, bool useStandard) = 0;
  virtual KaResult setCustomPrintScale(KaDbPlotSettings* pSettings, double numerator, double denominator) = 0;
  virtual KaResult setCurrentStyleSheet(KaDbPlotSettings* pSettings, const KaString& styleSheet) = 0;
  virtual KaResult setStdScaleType(KaDbPlotSettings* pSettings, int type) = 0;
  virtual KaResult setStdScale(KaDbPlotSettings* pSettings, double factor) = 0;
  // Names are appended to the list; the pointers belong to the validator and last until its lists
  // are rebuilt.
  virtual void plotDeviceList(std::vector<const wchar_t*>& list) = 0;
  virtual KaResult canonicalMediaNameList(KaDbPlotSettings* pSettings, std::vector<const wchar_t*>& list) = 0;
  virtual KaString getLocaleMediaName(KaDbPlotSettings* pSettings, const KaString& canonicalName) = 0;
  // A negative index throws eInvalidIndex, one past the end gives an empty string.
  virtual KaString getLocaleMediaName(KaDbPlotSettings* pSettings, int index) = 0;
  virtual KaResult setClosestMediaName(KaDbPlotSettings* pSettings, double width, double height,
                                       KaDbPlotSettings::PlotPaperUnits units, bool printableArea) = 0;
  virtual KaResult plotStyleSheetList(std::vector<const wchar_t*>& list) = 0;
  virtual void refreshLists(KaDbPlotSettings* pSettings) = 0;
  virtual KaResult setZoomToPaperOnUpdate(KaDbPlotSettings* pSettings, bool zoom) = 0;
  virtual KaResult setDefaultPlotConfig(KaDbPlotSettings* pSettings) = 0;
};

using KaDbPlotSettingsValidatorPtr = KaSmartPtr<KaDbPlotSettingsValidator>;

#endif
