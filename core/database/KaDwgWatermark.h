#ifndef KA_DWG_WATERMARK_H
#define KA_DWG_WATERMARK_H

#include "KaAnsiString.h"
#include "KaDb.h"

// The maker's watermark of a drawing file: which of its programs saved the file. The file module fills
// the product record when it finds the watermark; a record whose first number is 0 means none.
class KA_EXPORT KaDwgWatermark
{
public:
  struct Product
  {
    KaUInt8 major = 0;
    KaUInt8 minor = 0;
    KaUInt8 build = 0;
    KaUInt8 revision = 0;
    KaAnsiString name;
  };

  // "Zev SDK 26.10.0.0" for a filled record, empty for an empty one.
  static KaString savedByText(const Product& product);
};

#endif
