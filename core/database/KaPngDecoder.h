#ifndef KA_PNG_DECODER_H
#define KA_PNG_DECODER_H

#include "KaGiRasterImage.h"
#include "KaRootExport.h"

#include <vector>

// A PNG image as the bitmap drawing files keep: a BITMAPINFOHEADER and 24-bit rows bottom up, each padded
// to four bytes, transparency laid over white. Every colour type, bit depth and interlacing of PNG is read.
class KA_EXPORT KaPngDecoder
{
public:
  // Previews are small: images of more pixels are refused before anything is allocated for them.
  static constexpr KaUInt64 kMaxPixels = 16u * 1024u * 1024u;

  // Throws KaError(eInvalidInput, why) for what is no readable PNG: no signature, a chunk cut short or with
  // a wrong check sum, a header out of range, compressed data that does not give the image exactly.
  static std::vector<KaUInt8> toBitmap(const std::vector<KaUInt8>& png);
  // The image with its transparency; refused as toBitmap refuses.
  static KaGiRasterImagePtr toRasterImage(const std::vector<KaUInt8>& png);
};

#endif
