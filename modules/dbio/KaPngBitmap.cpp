#include "KaPngBitmap.h"

#include <zlib.h>

#include <cstring>

namespace
{
KaUInt32 be32(const KaUInt8* p)
{
  return static_cast<KaUInt32>(p[0]) << 24 | static_cast<KaUInt32>(p[1]) << 16 | static_cast<KaUInt32>(p[2]) << 8 | p[3];
}

void le32(std::vector<KaUInt8>& out, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<KaUInt8>(v >> (8 * i)));
}

void le16(std::vector<KaUInt8>& out, KaUInt16 v)
{
  out.push_back(static_cast<KaUInt8>(v));
  out.push_back(static_cast<KaUInt8>(v >> 8));
}

KaUInt8 paeth(int a, int b, int c)
{
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  return static_cast<KaUInt8>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Previews are small: anything past this is refused rather than allocated.
constexpr KaUInt64 kMaxPixels = 16u * 1024u * 1024u;
} // namespace

bool KaPngBitmap::toBitmap(const std::vector<KaUInt8>& png, std::vector<KaUInt8>& bmp)
{
  static const KaUInt8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
    return false;
  KaUInt32 width = 0, height = 0;
  int depth = 0, colour = -1;
  std::vector<KaUInt8> palette, alphas, packed;
  bool header = false;
  for (std::size_t at = 8; at + 12 <= png.size();)
  {
    const KaUInt32 length = be32(&png[at]);
    if (length > png.size() - at - 12)
      return false;
    const KaUInt8* pType = &png[at + 4];
    const KaUInt8* pData = &png[at + 8];
    if (std::memcmp(pType, "IHDR", 4) == 0)
    {
      if (length < 13 || pData[10] != 0 || pData[11] != 0 || pData[12] != 0)
        return false; // another compression or filter method, or interlaced
      width = be32(pData);
      height = be32(pData + 4);
      depth = pData[8];
      colour = pData[9];
      header = true;
    }
    else if (std::memcmp(pType, "PLTE", 4) == 0)
      palette.assign(pData, pData + length);
    else if (std::memcmp(pType, "tRNS", 4) == 0)
      alphas.assign(pData, pData + length);
    else if (std::memcmp(pType, "IDAT", 4) == 0)
      packed.insert(packed.end(), pData, pData + length);
    else if (std::memcmp(pType, "IEND", 4) == 0)
      break;
    at += 12 + static_cast<std::size_t>(length);
  }
  int channels = 0;
  switch (colour)
  {
  case 0: channels = 1; break;
  case 2: channels = 3; break;
  case 3: channels = 1; break;
  case 4: channels = 2; break;
  case 6: channels = 4; break;
  default: return false;
  }
  const bool paletted = colour == 3;
  if (!header || width == 0 || height == 0 || static_cast<KaUInt64>(width) * height > kMaxPixels ||
      !(depth == 8 || (paletted && (depth == 1 || depth == 2 || depth == 4))) || (paletted && palette.size() < 3))
    return false;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * channels * depth + 7) / 8;
  const std::size_t pixelBytes = depth == 8 ? static_cast<std::size_t>(channels) : 1;
  std::vector<KaUInt8> raw(static_cast<std::size_t>(height) * (rowBytes + 1));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      rawSize != raw.size())
    return false;
  // Undo each row's filter in place.
  for (KaUInt32 y = 0; y < height; ++y)
  {
    KaUInt8* pRow = &raw[y * (rowBytes + 1)];
    const KaUInt8* pUp = y ? pRow - (rowBytes + 1) + 1 : nullptr;
    const int filter = pRow[0];
    KaUInt8* p = pRow + 1;
    for (std::size_t i = 0; i < rowBytes; ++i)
    {
      const int a = i >= pixelBytes ? p[i - pixelBytes] : 0;
      const int b = pUp ? pUp[i] : 0;
      const int c = pUp && i >= pixelBytes ? pUp[i - pixelBytes] : 0;
      switch (filter)
      {
      case 0: break;
      case 1: p[i] = static_cast<KaUInt8>(p[i] + a); break;
      case 2: p[i] = static_cast<KaUInt8>(p[i] + b); break;
      case 3: p[i] = static_cast<KaUInt8>(p[i] + ((a + b) >> 1)); break;
      case 4: p[i] = static_cast<KaUInt8>(p[i] + paeth(a, b, c)); break;
      default: return false;
      }
    }
  }
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
  std::vector<KaUInt8> out;
  out.reserve(40 + stride * height);
  le32(out, 40);
  le32(out, width);
  le32(out, height);
  le16(out, 1);
  le16(out, 24);
  le32(out, 0);
  le32(out, static_cast<KaUInt32>(stride * height));
  le32(out, 0);
  le32(out, 0);
  le32(out, 0);
  le32(out, 0);
  auto over = [](int value, int alpha) { return static_cast<KaUInt8>((value * alpha + 255 * (255 - alpha)) / 255); };
  for (KaUInt32 row = height; row-- > 0;)
  {
    const KaUInt8* p = &raw[row * (rowBytes + 1) + 1];
    const std::size_t start = out.size();
    for (KaUInt32 x = 0; x < width; ++x)
    {
      int r, g, b, alpha = 255;
      if (paletted)
      {
        const int bit = static_cast<int>(x) * depth;
        const int index = (p[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
        if (static_cast<std::size_t>(index) * 3 + 2 >= palette.size())
          return false;
        r = palette[index * 3];
        g = palette[index * 3 + 1];
        b = palette[index * 3 + 2];
        if (static_cast<std::size_t>(index) < alphas.size())
          alpha = alphas[index];
      }
      else
      {
        const KaUInt8* q = p + static_cast<std::size_t>(x) * channels;
        r = q[0];
        g = channels >= 3 ? q[1] : q[0];
        b = channels >= 3 ? q[2] : q[0];
        if (channels == 2 || channels == 4)
          alpha = q[channels - 1];
      }
      out.push_back(over(b, alpha));
      out.push_back(over(g, alpha));
      out.push_back(over(r, alpha));
    }
    out.resize(start + stride, 0);
  }
  bmp = std::move(out);
  return true;
}
