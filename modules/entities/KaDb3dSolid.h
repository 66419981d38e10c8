#ifndef KA_DB_3DSOLID_H
#define KA_DB_3DSOLID_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"

#include <utility>
#include <vector>

class KaDb3dSolidImpl;

// A solid of the modeler, with the history object of its making from 2007. Its modeler data is kept as the file gave it and written back
// unchanged: DXF text lines, a DWG file's data bit for bit (to a file of the same version). The data is
// not interpreted: transformBy and extents wait for a modeler.
class KaDb3dSolid : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDb3dSolid);
  using ImplType = KaDb3dSolidImpl;

  KaDb3dSolid();

  // The modeler format of the text form (1), or 2.
  KaInt16 modelerVersion() const;
  // The text lines as DXF groups (1 starts a line, 3 continues it), enciphered as files keep them.
  std::vector<std::pair<KaInt16, KaString>> modelerText() const;
  // Refused (invalid input) when a 3 comes first or a code is neither 1 nor 3.
  KaResult setModelerText(KaInt16 version, const std::vector<std::pair<KaInt16, KaString>>& text);
  bool isNull() const;
  KaDbObjectId historyId() const;

  // Wait for a modeler (not implemented yet, result 3).
  KaResult transformBy(const KaGeMatrix3d& xform) override;
  KaResult getGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDb3dSolidPtr = KaSmartPtr<KaDb3dSolid>;

#endif
