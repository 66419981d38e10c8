#ifndef KA_DWG_PREVIEW_H
#define KA_DWG_PREVIEW_H

#include "KaRootExport.h"

#include <string>
#include <vector>

// The preview of a DWG file: start mark, size, count of pictures, for each its kind (1 the leading
// record, 2 BMP, 3 WMF, 6 PNG), file address and size, the pictures, end mark. The addresses count from
// the start of the file: the preview stands where the file head's preview seeker says, stored as it is.
class KaDwgPreview
{
public:
  struct Picture
  {
    KaUInt8 kind = 0;
    std::vector<KaUInt8> data;
  };
  // The pictures of the preview at p (n bytes left there), which lies at file address `at`. Damage
  // fails with eDwgNeedsRecovery saying what is wrong.
  static std::vector<Picture> read(const KaUInt8* p, std::size_t n, KaUInt64 at);
  // The preview to place at file address `at`.
  static std::string write(const std::vector<Picture>& pictures, KaUInt64 at);
};

#endif
