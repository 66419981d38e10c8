#ifndef KA_DWG_R18_PAGE_MAP_WRITER_H
#define KA_DWG_R18_PAGE_MAP_WRITER_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDwgR18IncrementalInfo;

// Where the entries of a page map write themselves: the controller of a paged DWG file
// (KaDwgR18FileController), with the incremental-save record of its drawing.
class KA_EXPORT KaDwgR18PageMapWriter
{
public:
  // The four bytes of the value, little-endian, at the stream's position.
  virtual void wrInt32(KaInt32 value) = 0;
  // The record of the drawing written; null when there is none.
  virtual KaDwgR18IncrementalInfo* incrementalInfo() const = 0;

protected:
  ~KaDwgR18PageMapWriter() = default;
};

#endif
