#ifndef KA_DB_MENTAL_RAY_RENDER_SETTINGS_H
#define KA_DB_MENTAL_RAY_RENDER_SETTINGS_H

#include "KaDbObject.h"
#include "KaDbViewStyleLayout.h"

// Render settings of the mental ray renderer: its name, description and switches, then sampling, shadows, ray
// tracing, global illumination, final gathering, diagnostics and tiles.
// Its fields are kept in the order and with the groups its files give (KaDbViewStyleLayout); a file whose
// groups do not follow that order leaves them carried as read. Its DWG file form waits for its DWG filing
// (a DWG file's settings stay carried, others are left out of a DWG save, named).
class KaDbMentalRayRenderSettings : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbMentalRayRenderSettings);

  KaDbMentalRayRenderSettings();

  KaString description() const;
  void setDescription(const KaString& description);
  // The fields of the style's own section, in file order, and their layout.
  static const KaDbViewStyleLayout& layout();
  KaDbViewStyleLayout::Values fields() const;
  // Refused (invalid input) when the values are not one per field of the layout.
  KaResult setFields(const KaDbViewStyleLayout::Values& values);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMentalRayRenderSettingsPtr = KaSmartPtr<KaDbMentalRayRenderSettings>;

#endif
