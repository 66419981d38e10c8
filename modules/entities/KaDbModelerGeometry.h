#ifndef KA_DB_MODELER_GEOMETRY_H
#define KA_DB_MODELER_GEOMETRY_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaDbModelerAsmData.h"

#include <utility>
#include <vector>

class KaDbModelerGeometryImpl;

// What REGION, 3DSOLID, BODY and the surfaces share: their modeler data, kept as the file gave it and
// written back unchanged: DXF text lines, a DWG file's data bit for bit (to a file that files it alike),
// the text form rebuilt from the lines for any DWG file, and the binary form a file of 2013 or later kept
// (given by the file module), turned into the text form for older versions where it converts faithfully.
// The data is not interpreted: transformBy and extents wait for a modeler. No file names this class: only
// its kinds are made.
class KaDbModelerGeometry : public KaDbEntity, public KaDbModelerAsmData
{
public:
  KA_DECLARE_MEMBERS(KaDbModelerGeometry);

  // The modeler format of the text form (1), or 2.
  KaInt16 modelerVersion() const;
  // The text lines as DXF groups (1 starts a line, 3 continues it), enciphered as files keep them.
  std::vector<std::pair<KaInt16, KaString>> modelerText() const;
  // Refused (invalid input) when a 3 comes first or a code is neither 1 nor 3.
  KaResult setModelerText(KaInt16 version, const std::vector<std::pair<KaInt16, KaString>>& text);
  bool isNull() const;

  void setAsmDataFromFile(const KaUInt8* pData, std::size_t size) override;
  bool asmData(std::vector<KaUInt8>& data, std::string& why) const override;

  // Wait for a modeler (not implemented yet, result 3).
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  explicit KaDbModelerGeometry(KaDbModelerGeometryImpl* pImpl);
};

using KaDbModelerGeometryPtr = KaSmartPtr<KaDbModelerGeometry>;

#endif
