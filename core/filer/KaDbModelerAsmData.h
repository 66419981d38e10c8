#ifndef KA_DB_MODELER_ASM_DATA_H
#define KA_DB_MODELER_ASM_DATA_H

#include "KaRootExport.h"

#include <cstddef>
#include <string>
#include <vector>

// What the modeler entities (REGION, 3DSOLID, BODY, surfaces) offer a file module that keeps their data
// outside the entity, as files of 2013 and later do: the binary form of their modeler data, given by the
// file module after a load and taken by it for a save. The entity module implements it, so that the file
// module needs none of its classes.
class KaDbModelerAsmData
{
public:
  // The binary form a file keeps for the entity, given while the drawing is loaded.
  virtual void setAsmDataFromFile(const KaUInt8* pData, std::size_t size) = 0;
  // The binary form of the entity's data, converted from the text form where it has that only; false, with
  // why, when it has none or its text does not convert faithfully.
  virtual bool asmData(std::vector<KaUInt8>& data, std::string& why) const = 0;

protected:
  ~KaDbModelerAsmData() = default;
};

#endif
