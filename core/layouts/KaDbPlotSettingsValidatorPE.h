#ifndef KA_DB_PLOT_SETTINGS_VALIDATOR_P_E_H
#define KA_DB_PLOT_SETTINGS_VALIDATOR_P_E_H

#include "KaRxMembers.h"
#include "KaString.h"

#include <vector>

class KaDbDatabase;

// A paper a device offers, in its own units; margins of minus infinity are not fetched yet.
struct KaDbPlotPaperInfo
{
  KaString canonicalName;
  KaString localeName;
  double width = 0.0;
  double height = 0.0;
  double left = -1.0 / 0.0;
  double top = -1.0 / 0.0;
  double right = -1.0 / 0.0;
  double bottom = -1.0 / 0.0;
  int units = 1;
};

// What a host offers the plot settings validator: its devices, their papers and its plot style tables.
// A host attaches one to the validator's class; without one the only device is "None".
class KA_EXPORT KaDbPlotSettingsValidatorPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbPlotSettingsValidatorPE);

  using psvPaperInfo = KaDbPlotPaperInfo;

  // Appends the host's device names; the result is not looked at.
  virtual KaResult fillDeviceList(std::vector<KaString>& devices) = 0;
  // The papers of a device; anything but 0 is a failure.
  virtual KaResult fillMediaList(const KaString& device, std::vector<psvPaperInfo>& media, bool withMargins) = 0;
  // The device's default paper, by its locale name; the result is not looked at.
  virtual KaResult getDefaultMediaName(const KaString& device, KaString& localeName) = 0;
  // Completes the margins of one paper; anything but 0 is handed back to the validator's caller.
  virtual KaResult fillMediaInfo(const KaString& device, psvPaperInfo& media) = 0;
  // Never called by the validator.
  virtual KaResult reserved();
  // Appends the names of the plot style tables at hand; the result is not looked at.
  virtual KaResult fillStyleSheetList(std::vector<KaString>& styleSheets, KaDbDatabase* pDb) = 0;
};

#endif
