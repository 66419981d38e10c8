#ifndef KA_DB_SECTION_SETTINGS_H
#define KA_DB_SECTION_SETTINGS_H

#include "KaDbObject.h"
#include "KaResBuf.h"

// The settings of a section plane (owned by it): which kind of section it makes and, per kind, the
// geometry it generates (sources, destination, and per geometry its colour, layer, linetype, hatch and
// transparency). Files nest these in marked runs of groups; they are kept in file order as read. DXF and
// the copy filers hold it; its DWG file form waits (a DWG file's settings stay carried).
class KaDbSectionSettings : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSectionSettings);

  KaDbSectionSettings();

  // The section kind of the first group (90), 0 without one.
  KaInt32 currentSectionType() const;
  // The groups as a chain (a copy); null when it has none.
  KaResBufPtr data() const;
  // Refused (invalid input) for a marker, an entity-name code or extended data (codes 0, 100, 1000 on).
  KaResult setData(const KaResBuf* pChain);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbSectionSettingsPtr = KaSmartPtr<KaDbSectionSettings>;

#endif
