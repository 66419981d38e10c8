/*
 * Turns PNG bytes into pixels held as blue, green, red and alpha, rows from the top, and hands
 * them on as a bitmap or a raster image. Both public methods go through decode, which collects the
 * chunks, checks the header against the forms PNG allows, inflates the joined image data, then
 * undoes the row filters and places the pixels pass by pass. An image that is not interlaced is
 * treated as a single pass covering everything. Whatever breaks the rules ends in refuse, which
 * throws, so no partial image is given back.
 */
#include "KaPngDecoder.h"

#include "KaError.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The high byte comes first: 00 00 01 02 gives 258. Each shifted byte is widened beforehand, so
// that a top byte of 0x80 or more does not run into the sign of an int.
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

[[noreturn]] void refuse(const std::string& why)
{
  throw KaError(eInvalidInput, KaString(L"PNG image: ") + KaString(why.c_str()));
}

// Takes whichever of left, up and upper left lies nearest to a + b - c; ties go to a, then to b.
// With a = 10, b = 20, c = 12 the target is 18, the distances are 8, 2 and 6, and the answer is
// 20.
KaUInt8 paeth(int a, int b, int c)
{
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  return static_cast<KaUInt8>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filled from IHDR except for channels, which decode derives from the colour type once the chunks
// are read; rowBytes and sample need it set.
struct Header
{
  KaUInt32 width = 0, height = 0;
  int depth = 0, colour = 0, channels = 0;
  bool interlaced = false;
};

// The seven passes of interlacing: first column and row, and the steps between them.
struct Pass
{
  KaUInt32 x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

// Counts the pixels of one direction that fall into a pass, rounding up: size 10, start 4, step 8
// gives 13 / 8 = 1. The comparison also keeps the unsigned subtraction from wrapping when the
// image ends before the pass starts.
KaUInt32 passSize(KaUInt32 size, KaUInt32 start, KaUInt32 step)
{
  return size > start ? (size - start + step - 1) / step : 0;
}

// Rows end on a whole byte: 10 pixels of one 1-bit channel take 17 / 8 = 2 bytes.
std::size_t rowBytes(const Header& h, KaUInt32 width)
{
  return (static_cast<std::size_t>(width) * h.channels * h.depth + 7) / 8;
}

// One sample of a row as the image holds it.
int sample(const Header& h, const KaUInt8* pRow, std::size_t index)
{
  if (h.depth == 16)
    return pRow[index * 2] << 8 | pRow[index * 2 + 1];
  if (h.depth == 8)
    return pRow[index];
  // Samples below 8 bits are packed from the high bits down. At depth 2, index 1 of the byte 0xB4
  // is shifted right by 8 - 2 - 2 = 4 and masked with 3, which gives 3.
  const std::size_t bit = index * h.depth;
  return (pRow[bit / 8] >> (8 - h.depth - bit % 8)) & ((1 << h.depth) - 1);
}

// Spreads a shallow sample over 0 to 255: at depth 2, the value 2 becomes 2 * 255 / 3 = 170. A
// 16-bit value comes back unchanged, so the caller has to reduce it itself.
int scaled(const Header& h, int value)
{
  return h.depth >= 8 ? value : value * 255 / ((1 << h.depth) - 1);
}

struct Pixels
{
  KaUInt32 width = 0, height = 0;
  std::vector<KaUInt8> bgra; // rows from the top
};

Pixels decode(const std::vector<KaUInt8>& png)
{
  static const KaUInt8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
    refuse("no PNG signature");
  Header h;
  bool header = false, end = false;
  std::vector<KaUInt8> palette, alphas, packed;
  std::size_t at = 8;
  while (!end)
  {
    // A chunk takes at least 12 bytes: length, type and check sum of 4 each. The length test below
    // keeps the position within the data, so this subtraction cannot wrap.
    if (png.size() - at < 12)
      refuse("cut short after byte " + std::to_string(at) + ", no IEND chunk");
    const KaUInt32 length = be32(&png[at]);
    if (length > 0x7FFFFFFFu || length > png.size() - at - 12)
      refuse("chunk at byte " + std::to_string(at) + " gives " + std::to_string(length) + " bytes, the data holds " +
             std::to_string(png.size() - at - 12));
    const KaUInt8* pType = &png[at + 4];
    const KaUInt8* pData = pType + 4;
    const std::string type(reinterpret_cast<const char*>(pType), 4);
    // The check sum covers the type and the data but not the length, hence the 4 added.
    const KaUInt32 crc = static_cast<KaUInt32>(crc32(crc32(0, nullptr, 0), pType, length + 4));
    if (crc != be32(pData + length))
      refuse("chunk " + type + " at byte " + std::to_string(at) + " has a wrong check sum");
    if (!header && type != "IHDR")
      refuse("chunk " + type + " comes before IHDR");
    // The IDAT pieces are joined because together they form one compressed stream. An unhandled
    // chunk is skipped when bit 0x20 of its first letter is set, that is for a lower-case letter
    // such as in gAMA; with a capital it is refused.
    if (type == "IHDR")
    {
      if (header || length != 13)
        refuse("IHDR twice or not of 13 bytes");
      h.width = be32(pData);
      h.height = be32(pData + 4);
      h.depth = pData[8];
      h.colour = pData[9];
      if (pData[10] != 0 || pData[11] != 0 || pData[12] > 1)
        refuse("unknown compression, filter or interlace method");
      h.interlaced = pData[12] == 1;
      header = true;
    }
    else if (type == "PLTE")
      palette.assign(pData, pData + length);
    else if (type == "tRNS")
      alphas.assign(pData, pData + length);
    else if (type == "IDAT")
      packed.insert(packed.end(), pData, pData + length);
    else if (type == "IEND")
      end = true;
    else if (!(pType[0] & 0x20))
      refuse("critical chunk " + type + " is not known");
    at += 12 + static_cast<std::size_t>(length);
  }

  const auto depthFits = [&](std::initializer_list<int> depths) {
    for (int d : depths)
      if (d == h.depth)
        return true;
    return false;
  };
  bool fits = false;
  switch (h.colour)
  {
  case 0: h.channels = 1; fits = depthFits({1, 2, 4, 8, 16}); break;
  case 2: h.channels = 3; fits = depthFits({8, 16}); break;
  case 3: h.channels = 1; fits = depthFits({1, 2, 4, 8}); break;
  case 4: h.channels = 2; fits = depthFits({8, 16}); break;
  case 6: h.channels = 4; fits = depthFits({8, 16}); break;
  default: break;
  }
  if (!fits)
    refuse("colour type " + std::to_string(h.colour) + " with bit depth " + std::to_string(h.depth) + " is no PNG form");
  if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu)
    refuse("size " + std::to_string(h.width) + " x " + std::to_string(h.height) + " is out of range");
  // The product is taken in 64 bits, and tested before the row and pixel buffers are sized from
  // it.
  if (static_cast<KaUInt64>(h.width) * h.height > KaPngDecoder::kMaxPixels)
    refuse("size " + std::to_string(h.width) + " x " + std::to_string(h.height) + " is beyond a preview's " +
           std::to_string(KaPngDecoder::kMaxPixels) + " pixels");
  const bool paletted = h.colour == 3;
  if (paletted && (palette.empty() || palette.size() % 3 != 0 || palette.size() > 768))
    refuse("paletted image without a whole palette");

  // The filtered rows of every pass, each led by its filter byte.
  const Pass* passes = h.interlaced ? kAdam7 : &kWhole;
  const int passCount = h.interlaced ? 7 : 1;
  std::size_t rawSize = 0;
  for (int p = 0; p < passCount; ++p)
  {
    const KaUInt32 w = passSize(h.width, passes[p].x0, passes[p].dx), n = passSize(h.height, passes[p].y0, passes[p].dy);
    // A pass without pixels has no rows and so no filter bytes. A plain 10 x 10 image of 1-bit
    // grey needs 10 * (2 + 1) = 30 bytes.
    if (w && n)
      rawSize += n * (rowBytes(h, w) + 1);
  }
  std::vector<KaUInt8> raw(rawSize);
  {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
      throw KaError(eOutOfMemory);
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    const int result = inflate(&z, Z_FINISH);
    // The buffer has exactly the expected size, so the stream must both end and fill it; too
    // little or too much data fails one of the two.
    const bool whole = result == Z_STREAM_END && z.avail_out == 0;
    // Released before the refusal below, since the throw would skip it and z_stream frees nothing
    // by itself.
    inflateEnd(&z);
    if (!whole)
      refuse(result == Z_STREAM_END || result == Z_BUF_ERROR ? "its image data does not give " + std::to_string(rawSize) + " bytes"
                                                              : "its image data does not inflate");
  }

  // How far back the filters find the matching byte of the pixel to the left: 3 for 8-bit RGB, 8
  // for 16-bit RGBA. Pixels smaller than a byte use 1.
  const std::size_t pixelBytes = std::max<std::size_t>(1, static_cast<std::size_t>(h.channels) * h.depth / 8);
  Pixels out;
  out.width = h.width;
  out.height = h.height;
  out.bgra.resize(static_cast<std::size_t>(h.width) * h.height * 4);
  // A grey or colour key of tRNS, in the image's own sample values.
  const auto keyed = [&](const int* values) {
    // Colour types 4 and 6 carry their own alpha. For the others, a key holds two bytes a channel,
    // and every channel must match before the pixel turns transparent.
    if (alphas.size() < static_cast<std::size_t>(2 * h.channels) || h.colour == 4 || h.colour == 6)
      return false;
    for (int c = 0; c < h.channels; ++c)
      if (((alphas[2 * c] << 8 | alphas[2 * c + 1]) & (h.depth == 16 ? 0xFFFF : (1 << h.depth) - 1)) != values[c])
        return false;
    return true;
  };

  // Start of the current pass in the raw data, where the passes lie one after another.
  std::size_t from = 0;
  for (int p = 0; p < passCount; ++p)
  {
    const Pass& pass = passes[p];
    const KaUInt32 w = passSize(h.width, pass.x0, pass.dx), n = passSize(h.height, pass.y0, pass.dy);
    if (!w || !n)
      continue;
    const std::size_t bytes = rowBytes(h, w);
    for (KaUInt32 y = 0; y < n; ++y)
    {
      KaUInt8* pRow = &raw[from + y * (bytes + 1)];
      // Points past the filter byte of the row above in the same pass. That row is already
      // unfiltered, as rows are restored in place from the top; the first row of a pass has none
      // and counts it as zeros.
      const KaUInt8* pUp = y ? pRow - (bytes + 1) + 1 : nullptr;
      const int filter = pRow[0];
      KaUInt8* q = pRow + 1;
      for (std::size_t i = 0; i < bytes; ++i)
      {
        const int a = i >= pixelBytes ? q[i - pixelBytes] : 0;
        const int b = pUp ? pUp[i] : 0;
        const int c = pUp && i >= pixelBytes ? pUp[i - pixelBytes] : 0;
        switch (filter)
        {
        case 0: break;
        case 1: q[i] = static_cast<KaUInt8>(q[i] + a); break;
        case 2: q[i] = static_cast<KaUInt8>(q[i] + b); break;
        // The sum is an int and does not wrap: 200 and 100 average to 150.
        case 3: q[i] = static_cast<KaUInt8>(q[i] + ((a + b) >> 1)); break;
        case 4: q[i] = static_cast<KaUInt8>(q[i] + paeth(a, b, c)); break;
        default: refuse("row filter " + std::to_string(filter) + " is not known");
        }
      }
      const KaUInt32 imageY = pass.y0 + y * pass.dy;
      KaUInt8* pOut = &out.bgra[static_cast<std::size_t>(imageY) * h.width * 4];
      for (KaUInt32 x = 0; x < w; ++x)
      {
        int values[4] = {};
        for (int c = 0; c < h.channels; ++c)
          values[c] = sample(h, q, static_cast<std::size_t>(x) * h.channels + c);
        int r, g, bl, alpha = 255;
        if (paletted)
        {
          const std::size_t index = static_cast<std::size_t>(values[0]);
          // All three bytes of the entry must exist: with a palette of 9 bytes, index 3 would need
          // byte 11.
          if (index * 3 + 2 >= palette.size())
            refuse("palette index " + std::to_string(index) + " beyond its palette");
          r = palette[index * 3];
          g = palette[index * 3 + 1];
          bl = palette[index * 3 + 2];
          // tRNS may list fewer entries than the palette; the rest stay opaque.
          if (index < alphas.size())
            alpha = alphas[index];
        }
        else
        {
          // Compared before the samples are reduced, so that 16-bit colours differing only in the
          // low byte stay distinct.
          if (keyed(values))
            alpha = 0;
          int eight[4];
          for (int c = 0; c < h.channels; ++c)
            eight[c] = h.depth == 16 ? values[c] >> 8 : scaled(h, values[c]);
          r = eight[0];
          g = h.channels >= 3 ? eight[1] : eight[0];
          bl = h.channels >= 3 ? eight[2] : eight[0];
          if (h.colour == 4 || h.colour == 6)
            alpha = eight[h.channels - 1];
        }
        // Spreads the pass over the image: in the second pass, x = 1 lands in column 4 + 1 * 8 =
        // 12.
        KaUInt8* pPixel = pOut + static_cast<std::size_t>(pass.x0 + x * pass.dx) * 4;
        pPixel[0] = static_cast<KaUInt8>(bl);
        pPixel[1] = static_cast<KaUInt8>(g);
        pPixel[2] = static_cast<KaUInt8>(r);
        pPixel[3] = static_cast<KaUInt8>(alpha);
      }
    }
    from += n * (bytes + 1);
  }
  return out;
}
} // namespace

std::vector<KaUInt8> KaPngDecoder::toBitmap(const std::vector<KaUInt8>& png)
{
  const Pixels image = decode(png);
  // Rounded up to a multiple of four: 5 pixels take 15 bytes and a stride of 16.
  const std::size_t stride = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t(3);
  std::vector<KaUInt8> out;
  out.reserve(40 + stride * image.height);
  le32(out, 40);
  le32(out, image.width);
  // A positive height declares the rows as bottom up, which the copying below must match.
  le32(out, image.height);
  le16(out, 1);
  le16(out, 24);
  le32(out, 0);
  le32(out, static_cast<KaUInt32>(stride * image.height));
  for (int i = 0; i < 4; ++i)
    le32(out, 0);
  // The zeros also serve as the padding at the row ends, which the loop never writes.
  out.resize(40 + stride * image.height, 0);
  // Mixes with white by alpha: value 100 at alpha 51 gives (5100 + 52020) / 255 = 224.
  const auto over = [](int value, int alpha) { return static_cast<KaUInt8>((value * alpha + 255 * (255 - alpha)) / 255); };
  for (KaUInt32 y = 0; y < image.height; ++y)
  {
    const KaUInt8* pIn = &image.bgra[static_cast<std::size_t>(y) * image.width * 4];
    KaUInt8* pOut = &out[40 + (image.height - 1 - y) * stride];
    for (KaUInt32 x = 0; x < image.width; ++x, pIn += 4, pOut += 3)
      for (int c = 0; c < 3; ++c)
        pOut[c] = over(pIn[c], pIn[3]);
  }
  return out;
}

KaGiRasterImagePtr KaPngDecoder::toRasterImage(const std::vector<KaUInt8>& png)
{
  // Not const, so that the pixels can be moved into the image.
  Pixels image = decode(png);
  return KaGiRasterImage::createObject(image.width, image.height, std::move(image.bgra));
}
