/*
 * Turns a PNG into a bitmap in memory and makes that bitmap smaller in two ways, with a palette or
 * at half the size. Both reductions first pass the bytes through rgbSize, so they take only an
 * uncompressed 24-bit bitmap with a bare 40-byte header. Each builds its result in a separate
 * buffer and moves it over bmp at the end, which keeps bmp whole on refusal. A paletted result is
 * no longer 24-bit, so any halving has to come before toPaletted.
 */
#include "KaPngBitmap.h"

#include "KaError.h"
#include "KaPngDecoder.h"

#include <map>

namespace
{
KaUInt32 le32(const std::vector<KaUInt8>& v, std::size_t at)
{
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (KaUInt32(v[at + 3]) << 24);
}
void putLe32(std::vector<KaUInt8>& out, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<KaUInt8>(v >> (8 * i)));
}
void setLe32(std::vector<KaUInt8>& out, std::size_t at, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<KaUInt8>(v >> (8 * i));
}
// Whether bmp is a bitmap of 24-bit rows as the decoder makes them, and its size.
bool rgbSize(const std::vector<KaUInt8>& bmp, std::size_t& width, std::size_t& height)
{
  // The size test comes first, as the header reads after it need 40 bytes.
  if (bmp.size() < 40 || le32(bmp, 0) != 40 || (bmp[14] | (bmp[15] << 8)) != 24 || le32(bmp, 16) != 0)
    return false;
  width = le32(bmp, 4);
  height = le32(bmp, 8);
  // A negative height, the mark of top-down rows, reads as a huge unsigned number and fails the
  // 0xFFFF limit. Rows are padded to four bytes: width 5 gives (15 + 3) & ~3 = 16, so height 2
  // needs exactly 40 + 32 = 72 bytes.
  return width && height && width <= 0xFFFF && height <= 0xFFFF &&
         bmp.size() == 40 + ((width * 3 + 3) & ~std::size_t(3)) * height;
}
} // namespace

bool KaPngBitmap::toBitmap(const std::vector<KaUInt8>& png, std::vector<KaUInt8>& bmp)
{
  try
  {
    bmp = KaPngDecoder::toBitmap(png);
    return true;
  }
  catch (const KaError&)
  {
    return false; // the writers name the preview left out
  }
}

bool KaPngBitmap::toPaletted(std::vector<KaUInt8>& bmp)
{
  std::size_t width = 0, height = 0;
  if (!rgbSize(bmp, width, height))
    return false;
  const std::size_t stride = (width * 3 + 3) & ~std::size_t(3);
  std::map<KaUInt32, KaUInt8> index; // colour (blue, green, red) to its palette entry
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x)
    {
      const KaUInt8* p = &bmp[40 + y * stride + 3 * x];
      const KaUInt32 colour = p[0] | (p[1] << 8) | (p[2] << 16);
      if (!index.count(colour))
      {
        // Entries 0 to 255 are given in order of first appearance; a 257th colour would have no
        // number left in a byte.
        if (index.size() == 256)
          return false;
        index.emplace(colour, static_cast<KaUInt8>(index.size()));
      }
    }
  const std::size_t stride8 = (width + 3) & ~std::size_t(3);
  std::vector<KaUInt8> out(bmp.begin(), bmp.begin() + 40);
  out[14] = 8;
  out[15] = 0;
  // The copied image size, resolution and colour counts belong to the 24-bit form; the two that
  // matter are set again below.
  for (std::size_t at = 20; at < 40; ++at)
    out[at] = 0;
  setLe32(out, 20, static_cast<KaUInt32>(stride8 * height));
  setLe32(out, 32, static_cast<KaUInt32>(index.size()));
  // The map is sorted by colour, so the palette is first put back in entry order. Each colour is
  // written as four bytes, the last one 0.
  std::vector<KaUInt32> palette(index.size());
  for (const auto& [colour, entry] : index)
    palette[entry] = colour;
  for (KaUInt32 colour : palette)
    putLe32(out, colour);
  const std::size_t rows = out.size();
  out.resize(rows + stride8 * height, 0);
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x)
    {
      const KaUInt8* p = &bmp[40 + y * stride + 3 * x];
      out[rows + y * stride8 + x] = index.at(p[0] | (p[1] << 8) | (p[2] << 16));
    }
  bmp = std::move(out);
  return true;
}

bool KaPngBitmap::halved(std::vector<KaUInt8>& bmp)
{
  std::size_t width = 0, height = 0;
  if (!rgbSize(bmp, width, height) || (width == 1 && height == 1))
    return false;
  const std::size_t stride = (width * 3 + 3) & ~std::size_t(3);
  const std::size_t halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;
  const std::size_t halfStride = (halfWidth * 3 + 3) & ~std::size_t(3);
  std::vector<KaUInt8> out(bmp.begin(), bmp.begin() + 40);
  setLe32(out, 4, static_cast<KaUInt32>(halfWidth));
  setLe32(out, 8, static_cast<KaUInt32>(halfHeight));
  setLe32(out, 20, static_cast<KaUInt32>(halfStride * halfHeight));
  out.resize(40 + halfStride * halfHeight, 0);
  for (std::size_t y = 0; y < halfHeight; ++y)
    for (std::size_t x = 0; x < halfWidth; ++x)
      for (std::size_t k = 0; k < 3; ++k)
      {
        // At an odd edge fewer than four pixels exist: width 3 gives two columns, the second from
        // one source column. Adding count / 2 rounds to the nearest, so 10 and 13 give (23 + 1) /
        // 2 = 12.
        unsigned sum = 0, count = 0;
        for (std::size_t dy = 0; dy < 2 && 2 * y + dy < height; ++dy)
          for (std::size_t dx = 0; dx < 2 && 2 * x + dx < width; ++dx, ++count)
            sum += bmp[40 + (2 * y + dy) * stride + 3 * (2 * x + dx) + k];
        out[40 + y * halfStride + 3 * x + k] = static_cast<KaUInt8>((sum + count / 2) / count);
      }
  bmp = std::move(out);
  return true;
}
