#ifndef KA_DWG_R12_READER_H
#define KA_DWG_R12_READER_H

#include "KaString.h"

#include <cstddef>
#include <string>
#include <vector>

// Reads a DWG file of R11/R12 (AC1009), R9 (AC1004), R2.10 or R1.4 (AC1.40) as the groups of the R12 DXF file holding the
// same drawing, so that the R12 DXF reader builds it: same objects, same handles, the same conversions of R12 forms.
// Every offset, count and size is checked against the data left; a damaged file fails with
// eDwgNeedsRecovery naming its section. What is not converted yet is left out and named in notes.
class KaDwgR12Reader
{
public:
  // True for the first six bytes of a file this reader takes.
  static bool takes(const char* pSix);
  static std::string toDxf(const unsigned char* pData, std::size_t nData, std::vector<KaString>& notes);
};

#endif
