#ifndef KA_DB_MENTAL_RAY_RENDER_SETTINGS_H
#define KA_DB_MENTAL_RAY_RENDER_SETTINGS_H

#include "KaDbRenderSettings.h"

// Render settings of the mental ray renderer: its name, description and switches, then sampling, shadows, ray
// tracing, global illumination, final gathering, diagnostics and tiles.
// Its fields are kept as its files give them (KaDbLaidOutObject); DWG files hold the same fields in the
// same order, each in its DWG form.
class KaDbMentalRayRenderSettings : public KaDbRenderSettings
{
public:
  KA_DECLARE_MEMBERS(KaDbMentalRayRenderSettings);

  KaDbMentalRayRenderSettings();

  // The fields of its own section, in file order.
  static const KaDbViewStyleLayout& layout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMentalRayRenderSettingsPtr = KaSmartPtr<KaDbMentalRayRenderSettings>;

#endif
