/*
 * Builds raster images from a ready pixel buffer and reads them back. createObject checks the
 * sides and the byte count before constructing, and pixel and isOpaque rely on that match when
 * they index the buffer.
 */
#include "KaGiRasterImage.h"

#include "KaError.h"
#include "KaRxObjectImpl.h"

KaGiRasterImage::KaGiRasterImage(KaUInt32 width, KaUInt32 height, std::vector<KaUInt8> bgra)
    : m_width(width), m_height(height), m_pixels(std::move(bgra))
{
}

KaSmartPtr<KaGiRasterImage> KaGiRasterImage::createObject(KaUInt32 width, KaUInt32 height, std::vector<KaUInt8> bgra)
{
  // Sides beyond 2^16 would let the byte count of a row overflow.
  if (width == 0 || height == 0 || width > 0xFFFFu || height > 0xFFFFu ||
      bgra.size() != static_cast<std::size_t>(width) * height * 4)
    throw KaError(eInvalidInput, KaString().format(L"raster image of %u x %u pixels given %llu bytes", width, height,
                                                   static_cast<unsigned long long>(bgra.size())));
  return KaRxObjectImpl<KaGiRasterImage>::createObject(width, height, std::move(bgra));
}

KaUInt32 KaGiRasterImage::pixel(KaUInt32 x, KaUInt32 y) const
{
  if (x >= m_width || y >= m_height)
    throw KaError(eInvalidIndex);
  // Widened before multiplying. In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4
  // = 92, with its alpha at 95.
  const KaUInt8* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
  return static_cast<KaUInt32>(p[3]) << 24 | static_cast<KaUInt32>(p[2]) << 16 | static_cast<KaUInt32>(p[1]) << 8 | p[0];
}

bool KaGiRasterImage::isOpaque() const
{
  // Starts at the first alpha byte and steps by whole pixels.
  for (std::size_t at = 3; at < m_pixels.size(); at += 4)
    if (m_pixels[at] != 255)
      return false;
  return true;
}
