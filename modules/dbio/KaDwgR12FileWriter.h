#ifndef KA_DWG_R12_FILE_WRITER_H
#define KA_DWG_R12_FILE_WRITER_H

#include "KaString.h"

#include <string>
#include <vector>

// Writes the DWG file of R11/R12 (AC1009) holding the drawing of an R12 DXF file: the DXF writer has made
// every object its R12 form (and named what R12 cannot hold), this puts those groups at their places in
// the file, the reader's twin. What the file cannot hold yet is left out and named in notes.
class KaDwgR12FileWriter
{
public:
  // pDxf: an ASCII DXF file of AC1009. Groups that are not a DXF file fail with eInvalidInput.
  static std::vector<unsigned char> fromDxf(const std::string& dxf, std::vector<KaString>& notes);
};

#endif
