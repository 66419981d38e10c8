// Layout previews through DWG files: 2013 and later keep them as PNG records of the data store, by the
// layout's handle; R2010 in the layout's own record as a bitmap.
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbLayout.h"
#include "KaDsRecordsSet.h"
#include "KaDwgDataStore.h"
#include "KaDwgTestCore.h"
#include "KaError.h"
#include "KaGiRasterImage.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr KaInt32 kPreviewType = 0; // the layouts' records of data storage

class DwgLayoutPreview : public KaDwgTestCore
{
protected:
  static std::string corpusFile(const char* name)
  {
    std::ifstream in(std::string(KA_CORPUS) + "/dwg/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The previews the file's data store holds, by handle.
  static std::map<KaUInt64, std::string> storedPreviews(const std::string& file)
  {
    KaDwgR18Container c;
    std::vector<KaString> notes;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, &notes);
    const std::vector<KaUInt8> section = c.section(KaDwgDataStore::kSectionName);
    std::map<KaUInt64, std::string> out;
    if (section.empty())
      return out;
    KaDwgDataStore store;
    store.read(section.data(), section.size());
    for (const KaDwgDataStore::Record& r : store.m_records)
      if (store.m_schemas[r.schema] == "AcDb_Thumbnail_Schema")
        out[r.handle] = r.data;
    return out;
  }
  static std::vector<KaUInt8> storeSection(const std::string& file)
  {
    KaDwgR18Container c;
    std::vector<KaString> notes;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, &notes);
    return c.section(KaDwgDataStore::kSectionName);
  }
  static KaDbLayoutPtr layout(KaDbDatabase* pDb, KaUInt64 handle, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbLayout::cast(pDb->getKaDbObjectId(KaDbHandle(handle)).safeOpenObject(mode).get());
  }
  static KaDbObjectId paperLayoutId(KaDbDatabase* pDb)
  {
    return KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get())->getLayoutId();
  }
  static KaGiRasterImagePtr image(KaUInt32 width, KaUInt32 height, KaUInt8 seed)
  {
    std::vector<KaUInt8> bgra(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bgra.size(); ++i)
      bgra[i] = i % 4 == 3 ? 255 : static_cast<KaUInt8>(seed + i * 7);
    return KaGiRasterImage::createObject(width, height, std::move(bgra));
  }
};
} // namespace

// The corpus' previews: each layout takes its own; written back unchanged the store is the file's, byte for byte;
// R2010 gets them as bitmaps, which come back as the same image.
TEST_F(DwgLayoutPreview, CorpusPreviewsReachTheLayouts)
{
  if (!std::filesystem::exists(std::string(KA_CORPUS) + "/dwg/2018_Arc.dwg"))
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  for (const char* name : {"2018_Arc.dwg", "2013_Line.dwg", "example_2018.dwg"})
  {
    SCOPED_TRACE(name);
    const std::string file = corpusFile(name);
    const std::map<KaUInt64, std::string> previews = storedPreviews(file);
    ASSERT_FALSE(previews.empty());
    KaDbDatabasePtr pDb = readBytes(file);
    std::map<KaUInt64, std::vector<KaUInt32>> pixels;
    for (const auto& [handle, png] : previews)
    {
      KaGiRasterImagePtr p = layout(pDb.get(), handle)->getPreviewImage();
      ASSERT_FALSE(p.isNull());
      EXPECT_GT(p->pixelWidth(), 0u);
      for (KaUInt32 y = 0; y < p->pixelHeight(); ++y)
        for (KaUInt32 x = 0; x < p->pixelWidth(); ++x)
          pixels[handle].push_back(p->pixel(x, y) | 0xFF000000u); // a bitmap has no transparency
    }
    EXPECT_EQ(storeSection(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018)), storeSection(file));
    // Twice: the first save leaves nothing behind that changes the second.
    EXPECT_EQ(storeSection(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018)), storeSection(file));

    KaDbDatabasePtr p2010 = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2010));
    for (const auto& [handle, expected] : pixels)
    {
      KaGiRasterImagePtr p = layout(p2010.get(), handle)->getPreviewImage();
      ASSERT_FALSE(p.isNull());
      std::vector<KaUInt32> back;
      for (KaUInt32 y = 0; y < p->pixelHeight(); ++y)
        for (KaUInt32 x = 0; x < p->pixelWidth(); ++x)
          back.push_back(p->pixel(x, y));
      // Transparent pixels were laid over white in the bitmap.
      ASSERT_EQ(back.size(), expected.size());
      std::size_t same = 0;
      for (std::size_t i = 0; i < back.size(); ++i)
        same += back[i] == expected[i];
      EXPECT_GT(same, back.size() * 9 / 10);
    }
    // And from R2010 to 2018 again as PNG under the same handles.
    const std::map<KaUInt64, std::string> again = storedPreviews(writeBytes(p2010.get(), KaDb::kDwg, KaDb::kDHL_2018));
    for (const auto& [handle, png] : previews)
      EXPECT_EQ(again.count(handle), 1u) << handle;
  }
}

TEST_F(DwgLayoutPreview, PreviewsSetAreWrittenAndReadBack)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  const KaDbObjectId paperId = paperLayoutId(pDb.get());
  const KaUInt64 paper = static_cast<KaUInt64>(paperId.getHandle());
  layout(pDb.get(), paper, KaDb::kForWrite)->setPreviewImage(image(16, 9, 3).get());
  const std::string first = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  const std::map<KaUInt64, std::string> stored = storedPreviews(first);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->first, paper);
  EXPECT_EQ(stored.begin()->second.rfind("\x89PNG", 0), 0u);
  // The same save again gives the same store.
  EXPECT_EQ(storeSection(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018)), storeSection(first));

  KaDbDatabasePtr pBack = readBytes(first);
  EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
  KaGiRasterImagePtr p = layout(pBack.get(), paper)->getPreviewImage();
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->scanLines(), image(16, 9, 3)->scanLines());
  // Written back: the same bytes.
  EXPECT_EQ(storedPreviews(writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2018)), stored);
  // Changed, then removed.
  layout(pBack.get(), paper, KaDb::kForWrite)->setPreviewImage(image(2, 2, 50).get());
  const std::map<KaUInt64, std::string> changed = storedPreviews(writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2018));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_NE(changed.begin()->second, stored.begin()->second);
  layout(pBack.get(), paper, KaDb::kForWrite)->setPreviewImage(nullptr);
  EXPECT_TRUE(storedPreviews(writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2018)).empty());
}

// DXF 2013 and later keep the previews in their section ACDSDATA; R2010 in the layout's own record.
TEST_F(DwgLayoutPreview, DxfKeepsThePreviews)
{
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_2013, KaDb::kDHL_2010})
  {
    SCOPED_TRACE(version);
    KaDbDatabasePtr pDb = newDatabase(true);
    const KaUInt64 paper = static_cast<KaUInt64>(paperLayoutId(pDb.get()).getHandle());
    layout(pDb.get(), paper, KaDb::kForWrite)->setPreviewImage(image(5, 4, 20).get());
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, version);
    EXPECT_EQ(dxf.find("AcDb_Thumbnail_Schema") != std::string::npos, version >= KaDb::kDHL_2013);
    EXPECT_EQ(dxf.find("ZUZO_XREC_LAYOUTTHUMBNAIL") != std::string::npos, version < KaDb::kDHL_2013);
    KaDbDatabasePtr pBack = readBytes(dxf);
    KaGiRasterImagePtr p = layout(pBack.get(), paper)->getPreviewImage();
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p->scanLines(), image(5, 4, 20)->scanLines());
    // And on to DWG 2018, also after a save to R2010: its bitmap record does not stay behind in the drawing.
    writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2010);
    const std::string dwg = writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2018);
    EXPECT_EQ(storedPreviews(dwg).count(paper), 1u);
    EXPECT_EQ(writeBytes(readBytes(dwg).get(), KaDb::kDxf, KaDb::kDHL_2018).find("ZUZO_XREC_LAYOUTTHUMBNAIL"), std::string::npos);
  }
}

// A layout deleted takes its preview out of the store it came in.
TEST_F(DwgLayoutPreview, DeletedLayoutsLeaveNoPreview)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  const KaDbObjectId otherId = pDb->createLayout(L"Other");
  layout(pDb.get(), static_cast<KaUInt64>(otherId.getHandle()), KaDb::kForWrite)->setPreviewImage(image(3, 3, 9).get());
  const KaUInt64 paper = static_cast<KaUInt64>(paperLayoutId(pDb.get()).getHandle());
  layout(pDb.get(), paper, KaDb::kForWrite)->setPreviewImage(image(2, 2, 1).get());
  KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018));
  pBack->deleteLayout(L"Other");
  const std::map<KaUInt64, std::string> left = storedPreviews(writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2018));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->first, paper);
}

// A preview whose bytes are no PNG: read without harm, refused by name where its image is asked for, and written
// back as it came; R2010 goes without it.
TEST_F(DwgLayoutPreview, CorruptPngIsRefusedNothingCrashes)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  const KaDbObjectId paperId = paperLayoutId(pDb.get());
  const std::string corrupt = std::string("\x89PNG\r\n\x1A\n", 8) + "\0\0\0\x0DIHDR broken";
  KaDs::RecordsSet& records = KaDbDatabaseFiling(pDb.get()).dsRecordsSet();
  records.addFileRecord(kPreviewType, paperId.getHandle(),
                        {records.addDataBlock(std::vector<KaUInt8>(corrupt.begin(), corrupt.end())), 0, corrupt.size()});
  const std::string file = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  ASSERT_EQ(storedPreviews(file)[static_cast<KaUInt64>(paperId.getHandle())], corrupt);

  KaDbDatabasePtr pBack = readBytes(file);
  KaDbLayoutPtr pLayout = layout(pBack.get(), static_cast<KaUInt64>(paperId.getHandle()));
  try
  {
    pLayout->getPreviewImage();
    ADD_FAILURE() << "an image of no PNG";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
    EXPECT_NE(e.description().toUtf8().find("PNG image: "), std::string::npos) << e.description().toUtf8();
  }
  KaUInt32 size = 0;
  EXPECT_THROW(pLayout->thumbnailBitmap(size), KaError);
  pLayout.release();
  EXPECT_EQ(storedPreviews(writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2018)), storedPreviews(file));
  KaDbDatabasePtr p2010 = readBytes(writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2010));
  EXPECT_TRUE(layout(p2010.get(), static_cast<KaUInt64>(paperId.getHandle()))->getPreviewImage().isNull());
}
