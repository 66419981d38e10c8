#ifndef KA_GI_RASTER_IMAGE_H
#define KA_GI_RASTER_IMAGE_H

#include "KaRxClassList.h"
#include "KaRxObject.h"
#include "KaSmartPtr.h"

#include <vector>

// A raster image as graphics code hands it around: rows from the top, each pixel four bytes blue, green,
// red, alpha (255 opaque). Its content is fixed when it is made.
class KA_EXPORT KaGiRasterImage : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiRasterImage);

public:
  // eInvalidInput when the pixels are not width x height x 4 bytes or a side is 0.
  static KaSmartPtr<KaGiRasterImage> createObject(KaUInt32 width, KaUInt32 height, std::vector<KaUInt8> bgra);

  KaUInt32 pixelWidth() const { return m_width; }
  KaUInt32 pixelHeight() const { return m_height; }
  // Bits of a pixel.
  KaUInt32 colorDepth() const { return 32; }
  // Bytes of one row.
  KaUInt32 scanLineSize() const { return m_width * 4; }
  const std::vector<KaUInt8>& scanLines() const { return m_pixels; }
  // The pixel as 0xAARRGGBB; eInvalidIndex outside the image.
  KaUInt32 pixel(KaUInt32 x, KaUInt32 y) const;
  // Every pixel opaque.
  bool isOpaque() const;

protected:
  KaGiRasterImage(KaUInt32 width, KaUInt32 height, std::vector<KaUInt8> bgra);

private:
  KaUInt32 m_width;
  KaUInt32 m_height;
  std::vector<KaUInt8> m_pixels;
};

using KaGiRasterImagePtr = KaSmartPtr<KaGiRasterImage>;

#endif
