#ifndef KA_DB_PLOT_SETTINGS_VALIDATOR_IMPL_H
#define KA_DB_PLOT_SETTINGS_VALIDATOR_IMPL_H

#include "KaDbPlotSettingsValidator.h"
#include "KaDbPlotSettingsValidatorPE.h"

#include <mutex>
#include <vector>

// The validator of the host services. Without a host extension the only device is "None" with the
// built-in papers; plot style tables need one too.
class KA_EXPORT KaDbPlotSettingsValidatorImpl : public KaDbPlotSettingsValidator
{
public:
  KA_DECLARE_MEMBERS(KaDbPlotSettingsValidatorImpl);

  KaResult setPlotCfgName(KaDbPlotSettings* pSettings, const KaString& device, const KaString& media) override;
  KaResult setCanonicalMediaName(KaDbPlotSettings* pSettings, const KaString& media) override;
  KaResult setPlotOrigin(KaDbPlotSettings* pSettings, double x, double y) override;
  KaResult setPlotPaperUnits(KaDbPlotSettings* pSettings, KaDbPlotSettings::PlotPaperUnits units) override;
  KaResult setPlotRotation(KaDbPlotSettings* pSettings, KaDbPlotSettings::PlotRotation rotation) override;
  KaResult setPlotCentered(KaDbPlotSettings* pSettings, bool centered) override;
  KaResult setPlotType(KaDbPlotSettings* pSettings, KaDbPlotSettings::PlotType type) override;
  KaResult setPlotWindowArea(KaDbPlotSettings* pSettings, double x1, double y1, double x2, double y2) override;
  KaResult setPlotViewName(KaDbPlotSettings* pSettings, const KaString& viewName) override;
  KaResult setUseStandardScale(KaDbPlotSettings* pSettings, bool useStandard) override;
  KaResult setCustomPrintScale(KaDbPlotSettings* pSettings, double numerator, double denominator) override;
  KaResult setCurrentStyleSheet(KaDbPlotSettings* pSettings, const KaString& styleSheet) override;
  KaResult setStdScaleType(KaDbPlotSettings* pSettings, int type) override;
  KaResult setStdScale(KaDbPlotSettings* pSettings, double factor) override;
  void plotDeviceList(std::vector<const wchar_t*>& list) override;
  KaResult canonicalMediaNameList(KaDbPlotSettings* pSettings, std::vector<const wchar_t*>& list) override;
  KaString getLocaleMediaName(KaDbPlotSettings* pSettings, const KaString& canonicalName) override;
  KaString getLocaleMediaName(KaDbPlotSettings* pSettings, int index) override;
  KaResult setClosestMediaName(KaDbPlotSettings* pSettings, double width, double height,
                               KaDbPlotSettings::PlotPaperUnits units, bool printableArea) override;
  KaResult plotStyleSheetList(std::vector<const wchar_t*>& list) override;
  void refreshLists(KaDbPlotSettings* pSettings) override;
  KaResult setZoomToPaperOnUpdate(KaDbPlotSettings* pSettings, bool zoom) override;
  KaResult setDefaultPlotConfig(KaDbPlotSettings* pSettings) override;

  // The derived values (fit scale, image origin, centring) from the plotted view; no lock of its own.
  virtual KaResult recalculatePlotData(KaDbPlotSettings* pSettings);
  virtual KaResult setCanonicalMediaName(KaDbPlotSettings* pSettings, const KaString& media, bool remember);

  // The built-in tables: 46 papers of the device "None", 35 standard scales.
  static const std::vector<KaDbPlotPaperInfo>& builtInPapers();
  static double standardScaleFactor(int type, double* pPaperUnits = nullptr, double* pDrawingUnits = nullptr);
  // The highest type whose factor is within 1e-5 of the factor; -1 when none.
  static int findScaleType(double factor);
  // The index of the closest paper (-1 when none); rotated tells that it matches turned a quarter.
  static int findClosestPaper(double width, double height, int units, const std::vector<KaDbPlotPaperInfo>& papers,
                              bool printableArea, bool& rotated);

  // The host's extension on the validator's class; null when none is attached.
  KaSmartPtr<KaDbPlotSettingsValidatorPE> getValidator() const;

  // The first paper of the list whose canonical name equals the name in any letter case; null when none.
  static const KaDbPlotPaperInfo* findPaperByCanonicalName(const KaString& name,
                                                           const std::vector<KaDbPlotPaperInfo>& papers);
  // Rotation 1 or 3 (width and height change places); a paper narrower than high.
  static bool isHWSwap(const KaDbPlotSettings* pSettings);
  static bool isWLessH(const KaDbPlotSettings* pSettings);

private:
  // Indexes found in any letter case; -1 when none.
  int findDeviceByName(const KaString& name) const;
  int findMediaByCanonicalName(const KaString& name) const;
  int findMediaByLocaleName(const KaString& name) const;
  bool isDeviceActive(const KaString& name) const;
  bool isMediaActive(const KaString& name) const;
  KaResult changeActiveDevice(KaDbPlotSettings* pSettings, const KaString& device);
  KaResult changeActiveMedia(const KaString& media);
  KaResult updateActiveDeviceMediaIndexes(KaDbPlotSettings* pSettings, bool withMedia);
  KaResult updateMediaListForActiveDevice(KaDbPlotSettings* pSettings);

  std::recursive_mutex m_mutex;
  std::vector<KaString> m_styleSheets;
  std::vector<KaString> m_devices;
  std::vector<KaDbPlotPaperInfo> m_media;
  int m_activeMedia = -1;
  int m_activeDevice = -1;
};

#endif
