#ifndef KA_DB_RAPID_RT_RENDER_SETTINGS_H
#define KA_DB_RAPID_RT_RENDER_SETTINGS_H

#include "KaDbRenderSettings.h"

// Render settings of the RapidRT renderer: its name, description and switches, then its target, level, time,
// lighting model and filter.
// Its fields are kept as its files give them (KaDbLaidOutObject); DWG files hold the same fields in the
// same order, each in its DWG form.
class KaDbRapidRTRenderSettings : public KaDbRenderSettings
{
public:
  KA_DECLARE_MEMBERS(KaDbRapidRTRenderSettings);

  KaDbRapidRTRenderSettings();

  // The fields of its own section, in file order.
  static const KaDbViewStyleLayout& layout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbRapidRTRenderSettingsPtr = KaSmartPtr<KaDbRapidRTRenderSettings>;

#endif
