#ifndef KA_PNG_BITMAP_H
#define KA_PNG_BITMAP_H

#include "KaRootExport.h"

#include <vector>

// A PNG image as the bitmap drawing files keep (KaPngDecoder): a BITMAPINFOHEADER and 24-bit rows bottom up,
// transparency laid over white.
class KaPngBitmap
{
public:
  // False, and bmp untouched, for what is no readable PNG (damaged, too large).
  static bool toBitmap(const std::vector<KaUInt8>& png, std::vector<KaUInt8>& bmp);
};

#endif
