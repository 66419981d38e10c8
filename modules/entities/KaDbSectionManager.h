#ifndef KA_DB_SECTION_MANAGER_H
#define KA_DB_SECTION_MANAGER_H

#include "KaDbObject.h"

#include <vector>

// The drawing's list of its section planes ("ACAD_SECTION_MANAGER" of the named objects) and whether
// their generated geometry needs a full update. DXF and the copy filers hold it; its DWG file form waits
// (a DWG file's manager stays carried).
class KaDbSectionManager : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSectionManager);

  KaDbSectionManager();

  bool requiresFullUpdate() const;
  void setRequiresFullUpdate(bool on);
  std::vector<KaDbObjectId> sectionIds() const;
  void setSectionIds(const std::vector<KaDbObjectId>& ids);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbSectionManagerPtr = KaSmartPtr<KaDbSectionManager>;

#endif
