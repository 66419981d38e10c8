#ifndef KA_DWG_HEADER_STAMP_H
#define KA_DWG_HEADER_STAMP_H

#include "KaTimeStamp.h"

#include <cstddef>

class KaStreamBuf;

// The last-update time stamp (TDUPDATE) of a paged DWG file (2004 to 2018), read from its header
// section without loading the drawing: the variables before it are skipped by their codes. It is the
// value a load puts into the drawing's TDUUPDATE, so a save can tell whether the file is still the one
// the drawing was read from.
class KaDwgHeaderStamp
{
public:
  // The stream's position is kept. A file of another version, or one whose container or header
  // section does not read, fails with a KaError naming why.
  static KaTimeStamp lastUpdate(KaStreamBuf* pStream);
  // The same over the file's bytes.
  static KaTimeStamp lastUpdate(const KaUInt8* p, std::size_t n);
};

#endif
