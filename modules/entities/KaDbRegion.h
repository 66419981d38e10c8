#ifndef KA_DB_REGION_H
#define KA_DB_REGION_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"

#include <utility>
#include <vector>

class KaDbRegionImpl;

// A bounded planar area of the modeler. Its modeler data is kept as the file gave it and written back
// unchanged: DXF text lines, a DWG file's data bit for bit (to a file of the same version). The data is
// not interpreted: transformBy and extents wait for a modeler.
class KaDbRegion : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbRegion);
  using ImplType = KaDbRegionImpl;

  KaDbRegion();

  // The modeler format of the text form (1), or 2.
  KaInt16 modelerVersion() const;
  // The text lines as DXF groups (1 starts a line, 3 continues it), enciphered as files keep them.
  std::vector<std::pair<KaInt16, KaString>> modelerText() const;
  // Refused (invalid input) when a 3 comes first or a code is neither 1 nor 3.
  KaResult setModelerText(KaInt16 version, const std::vector<std::pair<KaInt16, KaString>>& text);
  bool isNull() const;

  // Wait for a modeler (not implemented yet, result 3).
  KaResult transformBy(const KaGeMatrix3d& xform) override;
  KaResult getGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDbRegionPtr = KaSmartPtr<KaDbRegion>;

#endif
