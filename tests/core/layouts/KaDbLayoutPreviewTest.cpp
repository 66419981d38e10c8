// The preview of a layout as an image: kept as PNG, given back as an image or a bitmap, converted between the
// bitmap of files up to R2010 and the PNG that newer files keep in their data-storage records.
#include "KaCoreFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaDsRecordsSet.h"
#include "KaError.h"
#include "KaGiRasterImage.h"
#include "KaPngDecoder.h"
#include "KaPngEncoder.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
class LayoutPreview : public KaCoreTest
{
};

// Pixels given as 0xAARRGGBB, rows from the top.
KaGiRasterImagePtr image(KaUInt32 width, KaUInt32 height, const std::vector<KaUInt32>& argb)
{
  // The low byte goes first, so 0xFF102030 becomes 30 20 10 FF: blue, green, red, alpha, the byte
  // order the raster image takes.
  std::vector<KaUInt8> bgra;
  for (KaUInt32 v : argb)
    for (int c = 0; c < 4; ++c)
      bgra.push_back(static_cast<KaUInt8>(v >> (8 * c)));
  return KaGiRasterImage::createObject(width, height, std::move(bgra));
}

// Reads in the order image() takes its pixels, rows from the top, so the result can be compared
// with the list an image was made from.
std::vector<KaUInt32> pixelsOf(const KaGiRasterImage& image)
{
  std::vector<KaUInt32> out;
  for (KaUInt32 y = 0; y < image.pixelHeight(); ++y)
    for (KaUInt32 x = 0; x < image.pixelWidth(); ++x)
      out.push_back(image.pixel(x, y));
  return out;
}

// Appends the low bytes of a value, lowest first: 40 in four bytes is 28 00 00 00. A negative
// height comes in cast to unsigned and keeps its two's complement, -2 being FE FF FF FF.
void le(std::vector<KaUInt8>& b, KaUInt32 v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    b.push_back(static_cast<KaUInt8>(v >> (8 * i)));
}

// A bitmap from its BITMAPINFOHEADER on; rows as given (bottom up unless the height is negative).
std::vector<KaUInt8> bitmap(KaInt32 width, KaInt32 height, int bits, KaUInt32 compression,
                            const std::vector<KaUInt8>& tail)
{
  std::vector<KaUInt8> b;
  le(b, 40, 4);
  le(b, static_cast<KaUInt32>(width), 4);
  le(b, static_cast<KaUInt32>(height), 4);
  le(b, 1, 2);
  le(b, static_cast<KaUInt32>(bits), 2);
  le(b, compression, 4);
  // The image size, the two resolutions and the two colour counts stay 0. A colour count of 0
  // means the full palette of the depth, which is why the 8-bit case brings 256 entries.
  for (int i = 0; i < 5; ++i)
    le(b, 0, 4);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

KaDbObjectId paperLayout(KaDbDatabase* pDb)
{
  return KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get())->getLayoutId();
}

std::string bytesOf(const KaSmartPtr<KaStreamBuf>& p)
{
  std::string s(static_cast<std::size_t>(p->length()), '\0');
  // Rewinds first, so that the place the stream stands at does not matter. An empty stream is not
  // read and gives "".
  p->rewind();
  if (!s.empty())
    p->getBytes(s.data(), static_cast<KaUInt32>(s.size()));
  return s;
}
} // namespace

TEST_F(LayoutPreview, ImagesComeBackAsSet)
{
  const struct
  {
    const char* name;
    KaUInt32 width, height;
    std::vector<KaUInt32> argb;
  } cases[] = {
      {"opaque", 3, 2, {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}},
      {"with transparency", 2, 2, {0x00000000, 0x80FF0000, 0xFF123456, 0x01020304}},
      {"one pixel", 1, 1, {0xFFABCDEF}},
  };
  // One layout serves for all rows, so each set has to replace both the image and the bitmap of
  // the row before.
  KaDbLayoutPtr p = KaDbLayout::createObject();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    p->setPreviewImage(image(c.width, c.height, c.argb).get());
    KaGiRasterImagePtr pBack = p->getPreviewImage();
    ASSERT_FALSE(pBack.isNull());
    EXPECT_EQ(pBack->pixelWidth(), c.width);
    EXPECT_EQ(pBack->pixelHeight(), c.height);
    EXPECT_EQ(pixelsOf(*pBack), c.argb);
    // The bitmap form: 24 bits, rows bottom up, laid over white.
    KaUInt32 size = 0;
    const auto* pBmp = static_cast<const KaUInt8*>(p->thumbnailBitmap(size));
    // Rows are padded to four bytes: 3 pixels take 9 bytes and 12 with padding, 2 take 6 and 8, 1
    // takes 3 and 4. There is no palette at 24 bits, so the pixels start right after the 40 bytes
    // of the header.
    const KaUInt32 stride = (c.width * 3 + 3) & ~3u;
    ASSERT_EQ(size, 40 + stride * c.height);
    const KaUInt32 top = c.argb[0];
    // The top row is the last one stored, so it starts stride * (height - 1) bytes into the
    // pixels.
    const KaUInt8* pTopLeft = pBmp + 40 + stride * (c.height - 1);
    const KaUInt32 alpha = top >> 24;
    // Byte 0 is blue. The opaque 0xFF102030 gives 0x30 itself; the wholly transparent 0x00000000
    // gives (0 + 255 * 255) / 255 = 255, white.
    EXPECT_EQ(pTopLeft[0], ((top & 0xFF) * alpha + 255 * (255 - alpha)) / 255);
  }
  p->setPreviewImage(nullptr);
  EXPECT_TRUE(p->getPreviewImage().isNull());
  // Starts at 1 so that the 0 expected below can only come from the call.
  KaUInt32 size = 1;
  EXPECT_EQ(p->thumbnailBitmap(size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(LayoutPreview, RasterImagesOfWrongSizesAreRefused)
{
  EXPECT_EQ(kaResultOf([] { KaGiRasterImage::createObject(0, 1, {}); }), eInvalidInput);
  // Four pixels of four bytes need 16 bytes; 15 is one short.
  EXPECT_EQ(kaResultOf([] { KaGiRasterImage::createObject(2, 2, std::vector<KaUInt8>(15)); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([] { image(1, 1, {0})->pixel(1, 0); }), eInvalidIndex);
}

TEST_F(LayoutPreview, BitmapsOfEveryDepthBecomePng)
{
  // Palette entries are blue, green, red and an unused byte: entry 0 is red, entry 1 is blue.
  const std::vector<KaUInt8> palette2 = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0};
  std::vector<KaUInt8> withFileHead = {'B', 'M'};
  // The file head takes 14 bytes, all zero here after its two letters. Its offset to the pixels is
  // therefore 0 too, and they have to be found from the header that follows.
  withFileHead.resize(14, 0);
  const std::vector<KaUInt8> plain24 = bitmap(2, 1, 24, 0, {1, 2, 3, 4, 5, 6, 0, 0});
  withFileHead.insert(withFileHead.end(), plain24.begin(), plain24.end());
  // Compression 3 puts three colour masks between the header and the pixels. The pixel 0xFFFF
  // fills all three, 31, 63 and 31, and each has to widen to 255. Two zero bytes pad the row to
  // four.
  std::vector<KaUInt8> fields = bitmap(1, 1, 16, 3, {});
  le(fields, 0xF800, 4); // 5-6-5
  le(fields, 0x07E0, 4);
  le(fields, 0x001F, 4);
  le(fields, 0xFFFF, 2);
  le(fields, 0, 2);
  const struct
  {
    const char* name;
    std::vector<KaUInt8> bmp;
    KaUInt32 width, height;
    std::vector<KaUInt32> argb;
  } cases[] = {
      {"24 bits, bottom up", bitmap(1, 2, 24, 0, {1, 2, 3, 0, 4, 5, 6, 0}), 1, 2, {0xFF060504, 0xFF030201}},
      {"24 bits, top down", bitmap(1, -2, 24, 0, {1, 2, 3, 0, 4, 5, 6, 0}), 1, 2, {0xFF030201, 0xFF060504}},
      {"with a file head", withFileHead, 2, 1, {0xFF030201, 0xFF060504}},
      {"1 bit", [&] {
         std::vector<KaUInt8> t = palette2;
         // 0x40 is 01000000 and the highest bit is the leftmost pixel, so the row reads entry 0,
         // then entry 1.
         t.insert(t.end(), {0x40, 0, 0, 0});
         return bitmap(2, 1, 1, 0, t);
       }(), 2, 1, {0xFFFF0000, 0xFF0000FF}},
      {"8 bits", [&] {
         std::vector<KaUInt8> t(256 * 4, 0);
         // Entry 7 starts at byte 28 of the table. Its 11 22 33, read as blue, green, red, give
         // 0xFF332211.
         t[4 * 7] = 0x11;
         t[4 * 7 + 1] = 0x22;
         t[4 * 7 + 2] = 0x33;
         t.insert(t.end(), {7, 0, 0, 0});
         return bitmap(1, 1, 8, 0, t);
       }(), 1, 1, {0xFF332211}},
      {"16 bits of bit fields", fields, 1, 1, {0xFFFFFFFF}},
      {"32 bits", bitmap(1, 1, 32, 0, {9, 8, 7, 0}), 1, 1, {0xFF070809}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The PNG is decoded again rather than compared as bytes. Each row expects alpha FF, even the
    // 32-bit one, whose fourth byte is 0.
    KaGiRasterImagePtr p = KaPngDecoder::toRasterImage(KaPngEncoder::fromBitmap(c.bmp));
    EXPECT_EQ(p->pixelWidth(), c.width);
    EXPECT_EQ(p->pixelHeight(), c.height);
    EXPECT_EQ(pixelsOf(*p), c.argb);
  }
}

TEST_F(LayoutPreview, WhatIsNoBitmapIsRefusedSayingWhy)
{
  const struct
  {
    const char* name;
    std::vector<KaUInt8> bmp;
    const wchar_t* why;
  } cases[] = {
      {"cut short in its header", std::vector<KaUInt8>(30, 0), L"cut short"},
      {"cut short in its pixels", bitmap(4, 4, 24, 0, {1, 2, 3}), L"its pixels need"},
      {"run-length compressed", bitmap(1, 1, 8, 1, std::vector<KaUInt8>(1028)), L"compression 1"},
      {"no width", bitmap(0, 1, 24, 0, {0, 0, 0, 0}), L"out of range"},
      {"3 bits a pixel", bitmap(1, 1, 3, 0, {0, 0, 0, 0}), L"3 bits"},
  };
  // 4 x 4 pixels at 24 bits need 48 bytes and have 3. The run-length row carries a full palette
  // and one padded row, 1024 + 4 bytes, so its size cannot be the reason for the refusal.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    try
    {
      KaPngEncoder::fromBitmap(c.bmp);
      ADD_FAILURE() << "no refusal";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
      EXPECT_NE(e.description().find(c.why), -1) << e.description().c_str();
    }
  }
}

// A preview whose bytes hold no image is refused where it is asked for; saving goes on without converting it.
TEST_F(LayoutPreview, CorruptPngIsRefusedAndKept)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  const KaDbObjectId layoutId = paperLayout(pDb.get());
  // The eight bytes of the PNG signature and a chunk length of 13, cut off inside the name of the
  // first chunk.
  const std::vector<KaUInt8> corrupt = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'};
  KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(p.get());
  // Put straight into the field, past the setter, which is why the mark of a changed preview is
  // set by hand before the later save.
  pImpl->m_thumbnailPng = corrupt;
  EXPECT_EQ(kaResultOf([&] { p->getPreviewImage(); }), eInvalidInput);
  KaUInt32 size = 0;
  EXPECT_EQ(kaResultOf([&] { p->thumbnailBitmap(size); }), eInvalidInput);
  // R2010 gets no bitmap of it, and no error.
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2010);
  EXPECT_TRUE(p->extensionDictionary().isNull());
  // Newer versions keep the bytes as they are.
  pImpl->m_previewChanged = true;
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2018);
  KaSmartPtr<KaStreamBuf> pData =
      KaDbDatabaseFiling(pDb.get()).dsRecordsSet().extractDsAcisData(KaDbLayoutImpl::kPreviewRecordType, layoutId.getHandle());
  ASSERT_FALSE(pData.isNull());
  EXPECT_EQ(bytesOf(pData), std::string(corrupt.begin(), corrupt.end()));
}

// A file's record stands for the preview until the preview is set anew or removed.
TEST_F(LayoutPreview, NewerVersionsKeepItInDataStorage)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  const KaDbObjectId layoutId = paperLayout(pDb.get());
  KaDs::RecordsSet& records = KaDbDatabaseFiling(pDb.get()).dsRecordsSet();
  const KaInt32 type = KaDbLayoutImpl::kPreviewRecordType;
  const std::vector<KaUInt8> filePng = KaPngEncoder::fromRasterImage(*image(1, 1, {0xFF010203}));
  records.addFileRecord(type, layoutId.getHandle(), {records.addDataBlock(filePng), 0, filePng.size()});
  // Saves the layout as R2018 and reads what the data storage then holds for it. "none" stands for
  // no record at all, so that an empty record can be told from it.
  const auto saveAndTake = [&] {
    KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
    KaDbLayoutImpl::getImpl(p.get())->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_2018);
    KaSmartPtr<KaStreamBuf> pData = records.extractDsAcisData(type, layoutId.getHandle());
    return pData.isNull() ? std::string("none") : bytesOf(pData);
  };
  {
    // The braces close the layout before saveAndTake opens it for write.
    KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
    KaDbLayoutImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_2018);
    EXPECT_EQ(pixelsOf(*p->getPreviewImage()), std::vector<KaUInt32>{0xFF010203});
  }
  const std::string fileBytes(filePng.begin(), filePng.end());
  EXPECT_EQ(saveAndTake(), fileBytes);
  // Saved a second time because the first save must neither use up nor change the file's record.
  EXPECT_EQ(saveAndTake(), fileBytes);
  KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get())->setPreviewImage(image(1, 1, {0xFF0A0B0C}).get());
  const std::vector<KaUInt8> newPng = KaPngEncoder::fromRasterImage(*image(1, 1, {0xFF0A0B0C}));
  EXPECT_EQ(saveAndTake(), std::string(newPng.begin(), newPng.end()));
  // A bitmap set is converted for the save.
  const std::vector<KaUInt8> bmp = bitmap(1, 1, 24, 0, {0x0C, 0x0B, 0x0A, 0});
  KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get())->setThumbnailBitmap(bmp.data(), static_cast<KaUInt32>(bmp.size()));
  // 0C 0B 0A is the pixel 0xFF0A0B0C with blue first, the same one set as an image above, so the
  // same PNG bytes are due.
  EXPECT_EQ(saveAndTake(), std::string(newPng.begin(), newPng.end()));
  // Removed: an empty record takes the file's place.
  KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get())->setPreviewImage(nullptr);
  EXPECT_EQ(saveAndTake(), "");
}
