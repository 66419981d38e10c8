#ifndef KA_DWG_SENTINEL_H
#define KA_DWG_SENTINEL_H

#include "KaRootExport.h"

#include <cstddef>

// The 16-byte marks that open and close the parts of a DWG file before 2004. Each end mark is the
// start mark with every bit turned.
class KaDwgSentinel
{
public:
  enum Kind
  {
    kFileHeaderEnd,
    kHeaderStart,
    kHeaderEnd,
    kClassesStart,
    kClassesEnd,
    kSecondHeaderStart,
    kSecondHeaderEnd,
    kImageStart,
    kImageEnd,
  };
  static constexpr std::size_t kSize = 16;

  static const KaUInt8* bytes(Kind kind);
  static bool matches(Kind kind, const KaUInt8* p);
};

#endif
