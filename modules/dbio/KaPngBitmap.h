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
  // Such a 24-bit bitmap of at most 256 colours made an 8-bit one with its palette, the same picture in about a
  // third of the bytes (as DWG files keep their previews: readers refuse larger ones); false, bmp untouched,
  // for more colours or another form.
  static bool toPaletted(std::vector<KaUInt8>& bmp);
  // Such a 24-bit bitmap at half its width and height (rounded up), each pixel the mean of the up to four it
  // stands for; false, bmp untouched, for another form or one pixel.
  static bool halved(std::vector<KaUInt8>& bmp);
};

#endif
