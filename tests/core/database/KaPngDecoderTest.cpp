/*
 * Builds small PNG files in memory and checks the bitmap they decode to, or the reason they are
 * refused. An Image describes a picture, pngOf turns it into chunks with valid lengths and check
 * sums, and KaPngDecoder::toBitmap gives a 40-byte info header followed by 24-bit rows. Tests of
 * good images compare the text from pixelsOf, and tests of bad ones look for a phrase in the text
 * from refusal.
 */
#include "KaError.h"
#include "KaPngDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<KaUInt8>;

// PNG stores numbers with the highest byte first, so 258 is written as 0, 0, 1, 2.
void be32(Bytes& out, KaUInt32 v)
{
  for (int i = 3; i >= 0; --i)
    out.push_back(static_cast<KaUInt8>(v >> (8 * i)));
}

void chunk(Bytes& png, const char* type, const Bytes& data)
{
  be32(png, static_cast<KaUInt32>(data.size()));
  // The check sum runs from the chunk type to the end of the data, hence the 4 added to the data
  // size below, while the length field counts the data alone.
  const std::size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  be32(png, static_cast<KaUInt32>(crc32(0, &png[at], static_cast<uInt>(data.size() + 4))));
}

Bytes deflated(const Bytes& raw)
{
  // compress needs room for the worst case and then sets size to what it really wrote, so the
  // buffer is cut to that afterwards.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

struct Image
{
  KaUInt32 width, height;
  KaUInt8 depth, colour, interlace;
  Bytes rows; // filtered rows, each led by its filter byte, all passes in order
  Bytes palette, alphas;
};

Bytes pngOf(const Image& image)
{
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  be32(header, image.width);
  be32(header, image.height);
  header.insert(header.end(), {image.depth, image.colour, 0, 0, image.interlace});
  chunk(png, "IHDR", header);
  // An empty palette or alpha list leaves its chunk out. PNG wants PLTE before tRNS, and both
  // before IDAT.
  if (!image.palette.empty())
    chunk(png, "PLTE", image.palette);
  if (!image.alphas.empty())
    chunk(png, "tRNS", image.alphas);
  chunk(png, "tEXt", {'a', 0, 'b'}); // ancillary: skipped
  chunk(png, "IDAT", deflated(image.rows));
  chunk(png, "IEND", {});
  return png;
}

// The bitmap's pixels as "BBGGRR" hex words, rows bottom up, without the info header or padding.
std::string pixelsOf(const Bytes& bmp, KaUInt32 width, KaUInt32 height)
{
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 2 has 6 bytes of pixels and a
  // stride of 8.
  const std::size_t stride = (width * 3 + 3) & ~3u;
  for (KaUInt32 y = 0; y < height; ++y)
  {
    for (KaUInt32 x = 0; x < width * 3; ++x)
    {
      const KaUInt8 b = bmp[40 + y * stride + x];
      out += {kHex[b >> 4], kHex[b & 15]};
      if (x % 3 == 2)
        out += ' ';
    }
    out += '|';
  }
  return out;
}

// Gives the text of an eInvalidInput error. Another error code or a successful decode gives a text
// of its own, which then shows up in the failure message.
std::string refusal(const Bytes& png)
{
  try
  {
    KaPngDecoder::toBitmap(png);
  }
  catch (const KaError& e)
  {
    return e.code() == eInvalidInput ? e.description().toUtf8() : "code " + std::to_string(e.code());
  }
  return "decoded";
}

// A 2 x 2 RGB image: red, green / blue, white (top row first in PNG).
const Image kRgb = {2, 2, 8, 2, 0, {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255}, {}, {}};
} // namespace

TEST(PngDecoder, EveryFormGivesTheBitmap)
{
  struct Case
  {
    const char* name;
    Image image;
    // Transparent pixels are laid over white. Grey 0 with alpha 128 leaves 127 parts of white in
    // 255, which is 7F. The palette row 0x40 holds the indexes 1 and 0: entry 1 is 40, 50, 60,
    // written as 3C3228 in BGR order, and entry 0 has alpha 0 and turns white.
    const char* pixels;
  };
  // Small samples are stretched to the full range: 4-bit 5 becomes 0x55 and 15 becomes 0xFF, and
  // the bits 101 in 0xA0 give white, black, white. The 16-bit pixel has the high bytes 1, 3 and 5,
  // so it reads 050301 in BGR order.
  const Case cases[] = {
      {"rgb 8 bit, rows bottom up in BGR", kRgb, "FF0000 FFFFFF |0000FF 00FF00 |"},
      {"grey 1 bit", {3, 1, 1, 0, 0, {0, 0xA0}, {}, {}}, "FFFFFF 000000 FFFFFF |"},
      {"grey 4 bit scaled", {2, 1, 4, 0, 0, {0, 0x5F}, {}, {}}, "555555 FFFFFF |"},
      {"palette 2 bit with a transparent entry over white",
       {2, 1, 2, 3, 0, {0, 0x40}, {10, 20, 30, 40, 50, 60}, {0}},
       "3C3228 FFFFFF |"},
      {"grey with alpha, half", {1, 1, 8, 4, 0, {0, 0, 128}, {}, {}}, "7F7F7F |"},
      {"rgba 16 bit keeps the high bytes", {1, 1, 16, 6, 0, {0, 1, 2, 3, 4, 5, 6, 255, 255}, {}, {}}, "050301 |"},
      {"rgb colour key is transparent", {1, 1, 8, 2, 0, {0, 9, 9, 9}, {}, {0, 9, 0, 9, 0, 9}}, "FFFFFF |"},
      // Sub, Up, Average and Paeth on a grey image of 2 x 4: every value 10 once the filters are undone.
      {"row filters", {2, 4, 8, 0, 0, {1, 10, 0, 2, 0, 0, 3, 5, 0, 4, 0, 0}, {}, {}},
       "0A0A0A 0A0A0A |0A0A0A 0A0A0A |0A0A0A 0A0A0A |0A0A0A 0A0A0A |"},
      // Interlaced 2 x 2 grey: pass 1 holds (0,0), pass 6 (1,0), pass 7 the lower row.
      {"interlaced", {2, 2, 8, 0, 1, {0, 1, 0, 2, 0, 3, 4}, {}, {}}, "030303 040404 |010101 020202 |"},
  };
  for (const Case& c : cases)
  {
    const Bytes bmp = KaPngDecoder::toBitmap(pngOf(c.image));
    // Must stop the test when it fails, because pixelsOf indexes the bitmap without checking its
    // size.
    ASSERT_EQ(bmp.size(), 40 + ((c.image.width * 3 + 3) & ~3u) * c.image.height) << c.name;
    EXPECT_EQ(bmp[0], 40) << c.name;
    // These are the lowest bytes of little-endian fields, which is enough as the test images are
    // less than 256 pixels wide and high.
    EXPECT_EQ(bmp[4], c.image.width) << c.name;
    EXPECT_EQ(bmp[8], c.image.height) << c.name;
    EXPECT_EQ(bmp[14], 24) << c.name;
    EXPECT_EQ(pixelsOf(bmp, c.image.width, c.image.height), c.pixels) << c.name;
  }
}

TEST(PngDecoder, WhatIsNoReadablePngIsRefusedSayingWhy)
{
  const Bytes good = pngOf(kRgb);
  // Changes the finished bytes and leaves the check sums as they were, which suits damage to the
  // file itself.
  auto with = [&](auto change) {
    Bytes png = good;
    change(png);
    return png;
  };
  // Changes the description before the file is built, so the check sums are right and the decoder
  // gets as far as the fault being tested.
  auto image = [](auto change) {
    Image i = kRgb;
    change(i);
    return pngOf(i);
  };
  struct Case
  {
    const char* name;
    Bytes png;
    const char* why;
  };
  // The signature takes 8 bytes and the IHDR chunk 25, so tEXt starts at byte 33 and its 3 data
  // bytes at 41. Cutting at 46 leaves 5 bytes, of which 4 are kept for the check sum, so 1
  // remains. IEND is the last 12 bytes. The expected 14 bytes are 2 rows of a filter byte and 2
  // pixels of 3 bytes. The last case has the right amount of data for its 2 rows of indexes, so
  // only the index 255 is at fault.
  const Case cases[] = {
      {"empty", {}, "no PNG signature"},
      {"a bitmap", {'B', 'M', 0, 0, 0, 0, 0, 0, 0}, "no PNG signature"},
      {"signature only", Bytes(good.begin(), good.begin() + 8), "cut short after byte 8"},
      {"cut in a chunk", Bytes(good.begin(), good.begin() + 46), "gives 3 bytes, the data holds 1"},
      {"no IEND", Bytes(good.begin(), good.end() - 12), "no IEND"},
      {"wrong check sum", with([](Bytes& p) { p[20] ^= 1; }), "IHDR at byte 8 has a wrong check sum"},
      {"huge size", image([](Image& i) { i.width = 100000, i.height = 100000; }), "beyond a preview"},
      {"size beyond PNG", image([](Image& i) { i.width = 0x80000000u; }), "out of range"},
      {"no width", image([](Image& i) { i.width = 0; }), "out of range"},
      {"rgb of 4 bits", image([](Image& i) { i.depth = 4; }), "colour type 2 with bit depth 4"},
      {"unknown interlace", image([](Image& i) { i.interlace = 2; }), "interlace method"},
      {"data too short", image([](Image& i) { i.rows.pop_back(); }), "does not give 14 bytes"},
      {"data too long", image([](Image& i) { i.rows.push_back(0); }), "does not give 14 bytes"},
      {"unknown filter", image([](Image& i) { i.rows[0] = 5; }), "row filter 5"},
      {"palette without PLTE", image([](Image& i) { i.colour = 3; }), "without a whole palette"},
      {"palette index beyond", image([](Image& i) { i.colour = 3, i.palette = {1, 2, 3}, i.rows = {0, 0, 255, 0, 0, 0}; }), "palette index 255"},
  };
  for (const Case& c : cases)
    EXPECT_NE(refusal(c.png).find(c.why), std::string::npos) << c.name << ": " << refusal(c.png);

  // Data that does not inflate, a critical chunk not known, and a chunk before the header.
  Bytes garbage(good.begin(), good.begin() + 33);
  // The first 33 bytes are the signature and the header. The check sum of this chunk is correct,
  // so it is the inflating that fails.
  chunk(garbage, "IDAT", {1, 2, 3, 4});
  chunk(garbage, "IEND", {});
  EXPECT_NE(refusal(garbage).find("does not inflate"), std::string::npos) << refusal(garbage);
  Bytes critical(good.begin(), good.begin() + 33);
  // A capital first letter marks a chunk as critical, so it is refused, while the
  // unknown-to-pixels tEXt is skipped.
  chunk(critical, "ABCD", {});
  EXPECT_NE(refusal(critical).find("critical chunk ABCD"), std::string::npos);
  Bytes early(good.begin(), good.begin() + 8);
  chunk(early, "IDAT", {});
  EXPECT_NE(refusal(early).find("IDAT comes before IHDR"), std::string::npos);
}
