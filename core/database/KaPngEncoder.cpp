/*
 * Writes a raster image as a PNG of 8 bits a channel, and reads Windows bitmaps to do the same for
 * them. fromBitmap checks the header, finds masks or palette, unpacks each pixel into blue, green,
 * red and alpha with rows from the top, and passes the result to fromRasterImage. That one builds
 * the rows, compresses them in one go and wraps them in three chunks. Bitmaps are held to the
 * decoder's pixel limit.
 */
#include "KaPngEncoder.h"

#include "KaError.h"
#include "KaPngDecoder.h"

#include <zlib.h>

#include <string>

namespace
{
void be32(std::vector<KaUInt8>& out, KaUInt32 v)
{
  for (int i = 3; i >= 0; --i)
    out.push_back(static_cast<KaUInt8>(v >> (8 * i)));
}

// Reads a number stored low byte first: 34 12 gives 0x1234. The range is not tested here, so
// callers check the size beforehand.
KaUInt32 le(const std::vector<KaUInt8>& b, std::size_t at, int bytes)
{
  KaUInt32 v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

void chunk(std::vector<KaUInt8>& out, const char* type, const std::vector<KaUInt8>& data)
{
  be32(out, static_cast<KaUInt32>(data.size()));
  // Kept as an offset, because the inserts may move the buffer. The check sum starts at the type
  // and leaves the length out.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  be32(out, static_cast<KaUInt32>(crc32(crc32(0, nullptr, 0), &out[typeAt], static_cast<uInt>(data.size() + 4))));
}

[[noreturn]] void refuse(const std::string& why)
{
  throw KaError(eInvalidInput, KaString(L"Bitmap image: ") + KaString(why.c_str()));
}

// The value of a bit field mask scaled to 8 bits.
KaUInt8 field(KaUInt32 value, KaUInt32 mask)
{
  // An empty mask has no lowest bit, and the search below would never end.
  if (!mask)
    return 0;
  int shift = 0;
  while (!(mask >> shift & 1))
    ++shift;
  const KaUInt32 top = mask >> shift;
  // Adding half of top rounds to the nearest value. For mask 0x7C00 and value 0x4000 the field is
  // 16 of 31, giving (4080 + 15) / 31 = 132.
  return static_cast<KaUInt8>((((value & mask) >> shift) * 255 + top / 2) / top);
}
} // namespace

std::vector<KaUInt8> KaPngEncoder::fromRasterImage(const KaGiRasterImage& image)
{
  const KaUInt32 width = image.pixelWidth(), height = image.pixelHeight();
  const bool alpha = !image.isOpaque();
  const std::size_t channels = alpha ? 4 : 3;
  // Each row led by filter 0 (none): previews are small, and the compression takes what repeats.
  std::vector<KaUInt8> raw;
  raw.reserve((width * channels + 1) * height);
  const std::vector<KaUInt8>& pixels = image.scanLines();
  for (KaUInt32 y = 0; y < height; ++y)
  {
    raw.push_back(0);
    const KaUInt8* p = &pixels[static_cast<std::size_t>(y) * width * 4];
    for (KaUInt32 x = 0; x < width; ++x, p += 4)
    {
      // The image holds blue first, PNG wants red first.
      raw.push_back(p[2]);
      raw.push_back(p[1]);
      raw.push_back(p[0]);
      if (alpha)
        raw.push_back(p[3]);
    }
  }
  // The bound covers the worst case; compress2 then replaces it with the size really used, to
  // which the buffer is cut.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<KaUInt8> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw KaError(eOutOfMemory);
  packed.resize(packedSize);

  std::vector<KaUInt8> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<KaUInt8> header;
  be32(header, width);
  be32(header, height);
  // Bit depth 8, colour type 6 with alpha or 2 without, then the standard compression and filter
  // methods and no interlacing.
  header.insert(header.end(), {8, static_cast<KaUInt8>(alpha ? 6 : 2), 0, 0, 0});
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

std::vector<KaUInt8> KaPngEncoder::fromBitmap(const std::vector<KaUInt8>& bmp)
{
  // The 14-byte file header is optional: a bitmap may start directly with its info header, so the
  // offsets below count from start.
  const std::size_t start = bmp.size() >= 14 && bmp[0] == 'B' && bmp[1] == 'M' ? 14 : 0;
  if (bmp.size() < start + 40)
    refuse("cut short before the end of its header");
  const KaUInt32 headerSize = le(bmp, start, 4);
  if (headerSize < 40 || headerSize > bmp.size() - start)
    refuse("header of " + std::to_string(headerSize) + " bytes");
  const KaInt32 width = static_cast<KaInt32>(le(bmp, start + 4, 4));
  const KaInt32 rawHeight = static_cast<KaInt32>(le(bmp, start + 8, 4));
  const KaUInt32 bits = le(bmp, start + 14, 2);
  const KaUInt32 compression = le(bmp, start + 16, 4);
  KaUInt32 colours = le(bmp, start + 32, 4);
  const bool topDown = rawHeight < 0;
  // A negative height means rows from the top. It is widened before the sign is changed, as the
  // lowest 32-bit value has no positive counterpart.
  const KaInt64 height = topDown ? -static_cast<KaInt64>(rawHeight) : rawHeight;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      static_cast<KaUInt64>(width) * static_cast<KaUInt64>(height) > KaPngDecoder::kMaxPixels)
    refuse("size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    refuse(std::to_string(bits) + " bits a pixel");
  const bool bitFields = compression == 3;
  if (compression != 0 && !(bitFields && (bits == 16 || bits == 32)))
    refuse("compression " + std::to_string(compression) + " is not read here");
  std::size_t at = start + headerSize;
  // Red, green, blue, as used when the bitmap brings no masks of its own; 16-bit pixels have five
  // bits for each instead.
  KaUInt32 masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (bits == 16)
  {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  if (bitFields)
  {
    // The masks follow a header of 40 bytes; longer headers hold them.
    const std::size_t maskAt = headerSize == 40 ? at : start + 40;
    if (bmp.size() < maskAt + 12)
      refuse("cut short in its bit fields");
    for (int i = 0; i < 3; ++i)
      masks[i] = le(bmp, maskAt + 4 * static_cast<std::size_t>(i), 4);
    if (headerSize == 40)
      at += 12;
  }
  std::vector<KaUInt8> palette;
  if (bits <= 8)
  {
    // Zero stands for the full palette, 256 entries at 8 bits; a larger count is cut to what the
    // pixel bits can address.
    if (colours == 0 || colours > (1u << bits))
      colours = 1u << bits;
    if (bmp.size() - at < static_cast<std::size_t>(colours) * 4)
      refuse("cut short in its palette");
    palette.assign(bmp.begin() + static_cast<long>(at), bmp.begin() + static_cast<long>(at + colours * 4));
    at += colours * 4;
  }
  // Rows are padded to 32 bits: 10 pixels of 4 bits give 71 / 32 = 2 words, 8 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  if ((bmp.size() - at) / stride < static_cast<std::size_t>(height))
    refuse("its pixels need " + std::to_string(stride * static_cast<std::size_t>(height)) + " bytes, it holds " +
           std::to_string(bmp.size() - at));
  std::vector<KaUInt8> bgra(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (KaInt64 y = 0; y < height; ++y)
  {
    // Turns bottom-up rows over: with height 3, output row 0 reads stored row 2.
    const std::size_t row = at + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
    KaUInt8* pOut = &bgra[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
    for (KaInt32 x = 0; x < width; ++x, pOut += 4)
    {
      // Every pixel is made opaque; the fourth byte of a 32-bit pixel is not taken as alpha.
      pOut[3] = 255;
      if (bits <= 8)
      {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // The leftmost pixel sits in the high bits: at 4 bits, x = 1 needs no shift and takes the
        // low half of the byte.
        const KaUInt32 index = (bmp[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A shortened palette can leave indexes the bits allow but no entry backs.
        if (index >= colours)
          refuse("palette index " + std::to_string(index) + " beyond its palette");
        for (int c = 0; c < 3; ++c)
          pOut[c] = palette[index * 4 + static_cast<std::size_t>(c)];
      }
      else if (bits == 24)
        for (int c = 0; c < 3; ++c)
          pOut[c] = bmp[row + static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)];
      else
      {
        const KaUInt32 value = le(bmp, row + static_cast<std::size_t>(x) * (bits / 8), static_cast<int>(bits / 8));
        pOut[2] = field(value, masks[0]);
        pOut[1] = field(value, masks[1]);
        pOut[0] = field(value, masks[2]);
      }
    }
  }
  return fromRasterImage(*KaGiRasterImage::createObject(static_cast<KaUInt32>(width), static_cast<KaUInt32>(height), std::move(bgra)));
}
