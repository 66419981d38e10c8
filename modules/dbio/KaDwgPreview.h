#ifndef KA_DWG_PREVIEW_H
#define KA_DWG_PREVIEW_H

#include "KaString.h"

#include <cstddef>
#include <vector>

class KaDbDatabase;

// The preview part of a DWG file: start mark, size, a table of parts (kind, start, size), the parts
// (80-byte header record, bitmap, metafile, PNG image), end mark. The starts count from an origin of
// the version's own (the file, the section); the parts follow the table in the order the starts give.
class KaDwgPreview
{
public:
  // The parts kept in the drawing's preview; what does not fit is named in notes and left out.
  static void read(const KaUInt8* p, std::size_t n, KaDbDatabase* pDb, std::vector<KaString>& notes);
};

#endif
