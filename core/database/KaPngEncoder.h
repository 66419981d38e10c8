#ifndef KA_PNG_ENCODER_H
#define KA_PNG_ENCODER_H

#include "KaGiRasterImage.h"
#include "KaRootExport.h"

#include <vector>

// PNG images of previews: 8-bit true colour, with an alpha channel only when the image is not opaque.
class KA_EXPORT KaPngEncoder
{
public:
  static std::vector<KaUInt8> fromRasterImage(const KaGiRasterImage& image);
  // A device-independent bitmap as drawing files keep it (from its BITMAPINFOHEADER on; a leading "BM" file
  // head is passed over): uncompressed, or bit fields of 16 and 32 bits; 1, 4, 8, 16, 24 or 32 bits a pixel.
  // Throws KaError(eInvalidInput, why) for anything else or bytes that do not hold the image.
  static std::vector<KaUInt8> fromBitmap(const std::vector<KaUInt8>& bmp);
};

#endif
