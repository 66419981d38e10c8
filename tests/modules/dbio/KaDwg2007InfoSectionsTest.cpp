// The parts of DWG files besides the drawing: the template (MEASUREMENT), the application information
// and its history, the file dependency list, the revision history and the preview; read, kept and
// written back. Sections stored without pages read as zeros.
#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoHistoryDataStructure.h"
#include "KaDbAppInfoRecordSet.h"
#include "KaDwgInfoSections.h"
#include "KaDwgPreview.h"
#include "KaPngBitmap.h"
#include "KaDbDatabaseThumbnail.h"
#include "KaDwgR18Container.h"
#include "KaDwgR21Container.h"
#include "KaDwgTestCore.h"
#include "KaDxfDrawingData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::string corpusFile(const char* name)
{
  const fs::path path = fs::path(KA_CORPUS) / "dwg" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
const std::vector<KaUInt8>* kept(KaDbDatabase* pDb, const char* name)
{
  const KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
  if (!pData)
    return nullptr;
  for (const KaDxfDrawingData::DwgSection& s : pData->dwgSections)
    if (s.name == name)
      return &s.data;
  return nullptr;
}
} // namespace

class KaDwg2007InfoSectionsTest : public KaDwgTestCore
{
};

// The template of a drawing in imperial units has no pages: its 4 bytes read as zeros.
TEST_F(KaDwg2007InfoSectionsTest, SectionsWithoutPagesReadAsZeros)
{
  for (const char* name : {"2004_Arc.dwg", "2018_Line.dwg"})
  {
    const std::string file = corpusFile(name);
    if (file.empty())
      GTEST_SKIP() << "no DWG corpus drawing " << name;
    KaDwgR18Container c;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, nullptr);
    ASSERT_NE(c.info("AcDb:Template"), nullptr) << name;
    EXPECT_TRUE(c.info("AcDb:Template")->pages.empty()) << name;
    EXPECT_EQ(c.section("AcDb:Template"), std::vector<KaUInt8>(4, 0)) << name;
  }
}

TEST_F(KaDwg2007InfoSectionsTest, MeasurementComesFromThePagedTemplate)
{
  const struct
  {
    const char* file;
    KaDb::MeasurementValue measurement;
  } cases[] = {{"example_2018.dwg", KaDb::kMetric}, {"sample_2018.dwg", KaDb::kMetric}, {"2018_Line.dwg", KaDb::kEnglish},
               {"2004_Arc.dwg", KaDb::kEnglish},    {"2007_Line.dwg", KaDb::kEnglish},  {"2013_Arc.dwg", KaDb::kEnglish}};
  for (const auto& c : cases)
  {
    const std::string file = corpusFile(c.file);
    if (file.empty())
      GTEST_SKIP() << "no DWG corpus drawing " << c.file;
    EXPECT_EQ(readBytes(file)->getMEASUREMENT(), c.measurement) << c.file;
    EXPECT_EQ(warningsText().find("Template"), std::string::npos) << c.file << ": " << warningsText();
  }
}

// A drawing read from a paged file keeps its application information, file dependencies and history; a
// paged file written from it names this system as the one that saved it and carries the rest, the
// template keeping MEASUREMENT. The file dependency list changes its texts' form at 2007: into a version
// of the other form its texts are turned, and back.
TEST_F(KaDwg2007InfoSectionsTest, InfoSectionsAreKeptAndWrittenBack)
{
  const std::string file = corpusFile("2007_Line.dwg");
  if (file.empty())
    GTEST_SKIP() << "no DWG corpus drawing 2007_Line.dwg";
  KaDbDatabasePtr pDb = readBytes(file);
  ASSERT_TRUE(m_host.warnings.empty()) << warningsText();
  ASSERT_FALSE(pDb->getAppInfo().isNull());
  ASSERT_FALSE(pDb->getAppInfoHistory().isNull());
  EXPECT_GT(pDb->getAppInfo()->getNumberOfRecords(), 1u);
  for (const char* name : KaDwgInfoSections::kNames)
    EXPECT_NE(kept(pDb.get(), name), nullptr) << name;
  pDb->setMEASUREMENT(KaDb::kMetric);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2018, KaDb::kDHL_2004})
  {
    SCOPED_TRACE(version);
    m_host.warnings.clear();
    const std::string out = writeBytes(pDb.get(), KaDb::kDwg, version);
    const bool sameForm = version != KaDb::kDHL_2004;
    EXPECT_EQ(warningsText().find("Section"), std::string::npos) << warningsText();
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(out);
    EXPECT_EQ(warningsText().find("Section"), std::string::npos) << warningsText();
    EXPECT_EQ(pBack->getMEASUREMENT(), KaDb::kMetric);
    // This system's record: three records.
    const std::vector<KaUInt8>* pInfo = kept(pBack.get(), "AcDb:AppInfo");
    ASSERT_NE(pInfo, nullptr);
    KaSmartPtr<KaStreamBuf> pStream = KaDxfTestCore::memoryStream(std::string(pInfo->begin(), pInfo->end()));
    KaDbAppInfoDataStructure info;
    info.read(pStream.get());
    EXPECT_EQ(info.name(), KaString(L"AppInfoDataList"));
    EXPECT_EQ(info.recordGuids().size(), 3u);
    EXPECT_NE(*pInfo, *kept(pDb.get(), "AcDb:AppInfo"));
    ASSERT_FALSE(pBack->getAppInfo().isNull());
    EXPECT_EQ(pBack->getAppInfo()->getNumberOfRecords(), 1u); // its three records share one GUID
    for (const char* name : {"AcDb:AppInfoHistory", "AcDb:RevHistory", "AcDb:FileDepList"})
    {
      const std::vector<KaUInt8>* pBefore = kept(pDb.get(), name);
      const std::vector<KaUInt8>* pAfter = kept(pBack.get(), name);
      ASSERT_NE(pAfter, nullptr) << name;
      if (!sameForm && std::string(name) == "AcDb:FileDepList")
      {
        // Narrow texts: one byte where there were two; written to 2007 again, the same as read.
        EXPECT_LT(pAfter->size(), pBefore->size());
        KaDbDatabasePtr pAgain = readBytes(writeBytes(pBack.get(), KaDb::kDwg, KaDb::kDHL_2007));
        ASSERT_NE(kept(pAgain.get(), name), nullptr);
        EXPECT_EQ(*kept(pAgain.get(), name), *pBefore);
        continue;
      }
      EXPECT_EQ(*pAfter, *pBefore) << name;
    }
  }
}

// Paged files of 2004 on store the summary, the application information and its history and the file
// dependency list as files do: uncompressed, in one page whose size is theirs rounded up to 0x80, filled
// whole (other readers refuse these sections in pages of the compressed sections' size). The revision
// history stays compressed.
TEST_F(KaDwg2007InfoSectionsTest, PagedFilesStoreTheSmallSectionsAsFilesDo)
{
  const std::string file = corpusFile("2013_Line.dwg");
  if (file.empty())
    GTEST_SKIP() << "no DWG corpus drawing 2013_Line.dwg";
  KaDbDatabasePtr pDb = readBytes(file);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(version);
    const std::string out = writeBytes(pDb.get(), KaDb::kDwg, version);
    KaDwgR18Container c;
    c.read(reinterpret_cast<const KaUInt8*>(out.data()), out.size(), false, nullptr);
    for (const char* name : {"AcDb:SummaryInfo", "AcDb:AppInfo", "AcDb:AppInfoHistory", "AcDb:FileDepList"})
    {
      const KaDwgR18Container::SectionInfo* pInfo = c.info(name);
      ASSERT_NE(pInfo, nullptr) << name;
      EXPECT_EQ(pInfo->compressed, 1u) << name;
      EXPECT_EQ(pInfo->maxPageSize, std::max<KaUInt64>((pInfo->size + 0x7F) / 0x80 * 0x80, 0x80)) << name;
      ASSERT_EQ(pInfo->pages.size(), 1u) << name;
      EXPECT_EQ(pInfo->pages[0].dataSize, pInfo->maxPageSize) << name;
    }
    ASSERT_NE(c.info("AcDb:RevHistory"), nullptr);
    EXPECT_EQ(c.info("AcDb:RevHistory")->compressed, 2u);
    EXPECT_EQ(kept(readBytes(out).get(), "AcDb:FileDepList")->size(), c.info("AcDb:FileDepList")->size);
  }
}

// The head names the file's version and maintenance release twice, as files do, and where the summary lies;
// 2013's files name release 8, and so give their header and class sections the second size word of 2018
// (readers of a 2013 file of a lower release look for that word in some places and not in others).
TEST_F(KaDwg2007InfoSectionsTest, PagedFilesNameTheirReleaseAndSizeTheirSectionsToMatch)
{
  const struct
  {
    KaDb::DwgVersion version;
    int number;
    int release;
    bool secondSize;
  } cases[] = {{KaDb::kDHL_2004, 25, 0, false}, {KaDb::kDHL_2010, 29, 0, false}, {KaDb::kDHL_2013, 31, 8, true},
               {KaDb::kDHL_2018, 33, 0, true}};
  KaDbDatabasePtr pDb = newDatabase(true);
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.version);
    const std::string out = writeBytes(pDb.get(), KaDb::kDwg, k.version);
    ASSERT_GT(out.size(), 0x100u);
    EXPECT_EQ(static_cast<KaUInt8>(out[0x0B]), k.release);
    EXPECT_EQ(static_cast<KaUInt8>(out[0x11]), k.number);
    EXPECT_EQ(static_cast<KaUInt8>(out[0x12]), k.release);
    KaDwgR18Container c;
    c.read(reinterpret_cast<const KaUInt8*>(out.data()), out.size(), false, nullptr);
    for (const char* name : {"AcDb:Header", "AcDb:Classes"})
    {
      // Start mark, size, the second size word, the data, its CRC, the end mark.
      const std::vector<KaUInt8> data = c.section(name);
      ASSERT_GT(data.size(), 24u) << name;
      const std::size_t size = data[16] | (data[17] << 8) | (data[18] << 16) | (std::size_t(data[19]) << 24);
      EXPECT_EQ(data.size(), 16 + (k.secondSize ? 8 : 4) + size + 2 + 16) << name;
    }
    EXPECT_TRUE(headNamesTheSummary(out));
    // The auxiliary header names them too.
    const std::vector<KaUInt8> aux = c.section("AcDb:AuxHeader");
    ASSERT_GE(aux.size(), 7u);
    EXPECT_EQ(aux[3] | (aux[4] << 8), k.number);
    EXPECT_EQ(aux[5] | (aux[6] << 8), k.release);
    EXPECT_NO_THROW(readBytes(out));
    EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
  }
}

// A file that cannot hold these sections names each one the drawing kept, once.
TEST_F(KaDwg2007InfoSectionsTest, InfoSectionsAFileCannotHoldAreNamed)
{
  const std::string file = corpusFile("2007_Line.dwg");
  if (file.empty())
    GTEST_SKIP() << "no DWG corpus drawing 2007_Line.dwg";
  KaDbDatabasePtr pDb = readBytes(file);
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    const char* target;
  };
  for (const Case& c : {Case{KaDb::kDxf, KaDb::kDHL_2018, "DXF AC1032"}, Case{KaDb::kDxf, KaDb::kDHL_2000, "DXF AC1015"},
                        Case{KaDb::kDwg, KaDb::kDHL_2000, "DWG AC1015"}, Case{KaDb::kDwg, KaDb::kDHL_2013, nullptr}})
  {
    SCOPED_TRACE(c.version);
    m_host.warnings.clear();
    writeBytes(pDb.get(), c.type, c.version);
    const std::string text = warningsText();
    for (const char* name : KaDwgInfoSections::kNames)
    {
      const std::string line = std::string("Section ") + name + ": left out, " + (c.target ? c.target : "") + " cannot hold it\n";
      const std::size_t at = text.find(line);
      EXPECT_EQ(at != std::string::npos, c.target != nullptr) << text;
      if (at != std::string::npos)
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << text;
    }
  }
}

// Damaged blocks are refused with what is wrong; the reader names the section and leaves it out.
TEST_F(KaDwg2007InfoSectionsTest, DamagedSectionsAreRefused)
{
  KaDbDatabasePtr pDb = newDatabase();
  auto words = [](std::initializer_list<KaUInt32> list) {
    std::vector<KaUInt8> out;
    for (KaUInt32 v : list)
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<KaUInt8>(v >> (8 * i)));
    return out;
  };
  const struct
  {
    const char* name;
    std::vector<KaUInt8> data;
  } cases[] = {
      {"AcDb:FileDepList", words({1, 100})},                    // a feature name past the end
      {"AcDb:FileDepList", words({0, 1, 0, 0, 0, 0, 0, 0, 0})}, // a file naming a feature that is not there
      {"AcDb:FileDepList", words({0, 2})},                      // two files, none given
      {"AcDb:AppInfo", words({2, 0xFFFF})},                     // a name past the end
      {"AcDb:AppInfoHistory", words({1, 2, 3})},                // its leading GUIDs cut
  };
  for (const auto& c : cases)
    EXPECT_THROW(KaDwgInfoSections::read(pDb.get(), KaDb::kDHL_2018, c.name, c.data), KaError) << c.name;
  EXPECT_EQ(KaDxfDrawingData::of(pDb.get()), nullptr);
  EXPECT_TRUE(pDb->getAppInfo().isNull());
  EXPECT_NO_THROW(KaDwgInfoSections::read(pDb.get(), KaDb::kDHL_2018, "AcDb:FileDepList", words({0, 0})));
}

// The preview's pictures lie at file addresses: read from where it stands, written for where it goes.
TEST(DwgPreview, PicturesAtTheirFileAddresses)
{
  const std::vector<KaDwgPreview::Picture> pictures = {{1, std::vector<KaUInt8>(80, 7)}, {2, {'B', 'M', 1, 2, 3}}};
  const std::string bytes = KaDwgPreview::write(pictures, 0x120);
  ASSERT_EQ(bytes.size(), 16u + 4 + 1 + 2 * 9 + 85 + 16);
  auto rl = [&](std::size_t at) {
    return KaUInt32(KaUInt8(bytes[at]) | (KaUInt8(bytes[at + 1]) << 8) | (KaUInt8(bytes[at + 2]) << 16) |
                    (KaUInt8(bytes[at + 3]) << 24));
  };
  EXPECT_EQ(rl(16), 1u + 18 + 85);
  EXPECT_EQ(bytes[21], 1);
  EXPECT_EQ(rl(22), 0x120u + 39); // after mark, size, count and both entries
  EXPECT_EQ(rl(26), 80u);
  EXPECT_EQ(bytes[30], 2);
  EXPECT_EQ(rl(31), 0x120u + 39 + 80);
  const auto* p = reinterpret_cast<const KaUInt8*>(bytes.data());
  const std::vector<KaDwgPreview::Picture> back = KaDwgPreview::read(p, bytes.size(), 0x120);
  ASSERT_EQ(back.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
  {
    EXPECT_EQ(back[i].kind, pictures[i].kind);
    EXPECT_EQ(back[i].data, pictures[i].data);
  }
  EXPECT_TRUE(KaDwgPreview::read(reinterpret_cast<const KaUInt8*>(KaDwgPreview::write({}, 0).data()), 38, 0).empty());
  // Damage: a cut preview, no start mark, a picture placed before the entries or past the end.
  const struct
  {
    std::size_t at;
    int value; // -1: cut there
  } damage[] = {{60, -1}, {0, 0}, {25, 0x01}, {24, 0x30}, {16, 0xFF}};
  for (const auto& d : damage)
  {
    std::string bad = bytes;
    if (d.value < 0)
      bad.resize(d.at);
    else
      bad[d.at] = static_cast<char>(d.value);
    EXPECT_THROW(KaDwgPreview::read(reinterpret_cast<const KaUInt8*>(bad.data()), bad.size(), 0x120), KaError) << d.at;
  }
}

// A DWG's preview goes with the drawing into a DWG of every version; a PNG picture only from 2013 on,
// older ones get the bitmap made of it, named.
TEST_F(KaDwg2007InfoSectionsTest, ThePreviewIsCarriedToDwg)
{
  using Pictures = std::vector<KaDwgPreview::Picture>;
  const auto kinds = [](const Pictures& pictures) {
    std::string text;
    for (const auto& picture : pictures)
      text += std::to_string(picture.kind) + " ";
    return text;
  };
  for (const char* name : {"2007_Line.dwg", "2000_Arc.dwg", "2013_Line.dwg"})
  {
    const std::string file = corpusFile(name);
    if (file.empty())
      GTEST_SKIP() << "no DWG corpus drawing " << name;
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(file);
    const Pictures pictures = KaDwgPreview::ofDrawing(pDb.get());
    ASSERT_FALSE(pictures.empty()) << name;
    const bool png = kinds(pictures).find("6") != std::string::npos;
    EXPECT_EQ(png, std::string(name) == "2013_Line.dwg");
    for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(version));
      m_host.warnings.clear();
      const std::string out = writeBytes(pDb.get(), KaDb::kDwg, version);
      const bool made = png && version < KaDb::kDHL_2013;
      EXPECT_EQ(warningsText().find("Section AcDb:Preview: its PNG picture written as a bitmap") != std::string::npos, made)
          << warningsText();
      m_host.warnings.clear();
      KaDbDatabasePtr pBack = readBytes(out);
      EXPECT_EQ(warningsText().find("Preview"), std::string::npos) << warningsText();
      const Pictures back = KaDwgPreview::ofDrawing(pBack.get());
      if (!made)
      {
        EXPECT_EQ(kinds(back), kinds(pictures));
        for (std::size_t i = 0; i < std::min(back.size(), pictures.size()); ++i)
          EXPECT_EQ(back[i].data, pictures[i].data);
        continue;
      }
      EXPECT_EQ(kinds(back).find("6"), std::string::npos);
      EXPECT_FALSE(kadbThumbnailPart(pBack.get(), KaDbThumbnailPart::kBmp).empty());
    }
  }
}

// A 24-bit bitmap of at most 256 colours becomes an 8-bit one with its palette, each pixel the same colour; one of
// more colours stays as it is. The PNG preview of 597 by 448 pixels of a 2018 drawing so goes into a DWG 2010 file
// in about 270 KB rather than 800 KB (readers refuse previews past 0x4A000 bytes).
TEST_F(KaDwg2007InfoSectionsTest, ABitmapOfFewColoursGoesAsAPalettedOne)
{
  const auto bitmap = [](KaUInt32 width, KaUInt32 height, KaUInt32 colours) {
    std::vector<KaUInt8> bmp(40, 0);
    bmp[0] = 40;
    bmp[4] = static_cast<KaUInt8>(width);
    bmp[8] = static_cast<KaUInt8>(height);
    bmp[12] = 1;
    bmp[14] = 24;
    const std::size_t stride = (width * 3 + 3) & ~3u;
    bmp.resize(40 + stride * height, 0);
    for (KaUInt32 y = 0; y < height; ++y)
      for (KaUInt32 x = 0; x < width; ++x)
      {
        const KaUInt32 c = (y * width + x) % colours;
        bmp[40 + y * stride + 3 * x] = static_cast<KaUInt8>(c);
        bmp[40 + y * stride + 3 * x + 2] = static_cast<KaUInt8>(c >> 8);
      }
    return bmp;
  };
  const struct
  {
    KaUInt32 width, height, colours;
    bool paletted;
  } cases[] = {{5, 3, 3, true}, {17, 16, 256, true}, {17, 16, 257, false}, {1, 1, 1, true}};
  for (const auto& c : cases)
  {
    const std::vector<KaUInt8> before = bitmap(c.width, c.height, c.colours);
    std::vector<KaUInt8> bmp = before;
    ASSERT_EQ(KaPngBitmap::toPaletted(bmp), c.paletted) << c.colours;
    if (!c.paletted)
    {
      EXPECT_EQ(bmp, before);
      continue;
    }
    ASSERT_GE(bmp.size(), 40u + 4 * c.colours);
    EXPECT_EQ(bmp[14], 8);
    EXPECT_EQ(bmp[32] | (bmp[33] << 8), static_cast<int>(c.colours));
    const std::size_t stride = (c.width * 3 + 3) & ~3u, stride8 = (c.width + 3) & ~3u;
    const std::size_t rows = 40 + 4 * c.colours;
    ASSERT_EQ(bmp.size(), rows + stride8 * c.height);
    for (KaUInt32 y = 0; y < c.height; ++y)
      for (KaUInt32 x = 0; x < c.width; ++x)
      {
        const std::size_t entry = 40 + 4 * bmp[rows + y * stride8 + x];
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(bmp[entry + k], before[40 + y * stride + 3 * x + k]) << x << "," << y;
      }
  }
  std::vector<KaUInt8> tooShort(12, 0);
  EXPECT_FALSE(KaPngBitmap::toPaletted(tooShort));
  EXPECT_FALSE(KaPngBitmap::halved(tooShort));

  // Halved: 3 by 3 pixels become 2 by 2, each the mean of those it stands for.
  std::vector<KaUInt8> bmp = bitmap(3, 3, 9);
  ASSERT_TRUE(KaPngBitmap::halved(bmp));
  ASSERT_EQ(bmp.size(), 40u + 8 * 2);
  EXPECT_EQ(bmp[4], 2);
  EXPECT_EQ(bmp[8], 2);
  const std::vector<int> blues = {bmp[40], bmp[43], bmp[48], bmp[51]};
  EXPECT_EQ(blues, (std::vector<int>{(0 + 1 + 3 + 4 + 2) / 4, (2 + 5 + 1) / 2, (6 + 7 + 1) / 2, 8}));

  // 597 by 448 pixels of few colours (kept whole), and of many (halved).
  for (const char* name : {"sample_2018.dwg", "example_2018.dwg"})
  {
    const std::string file = corpusFile(name);
    if (file.empty())
      GTEST_SKIP() << "no DWG corpus drawing " << name;
    m_host.warnings.clear();
    const std::string out = writeBytes(readBytes(file).get(), KaDb::kDwg, KaDb::kDHL_2010);
    KaDwgR18Container container;
    container.read(reinterpret_cast<const KaUInt8*>(out.data()), out.size(), false, nullptr);
    ASSERT_NE(container.info("AcDb:Preview"), nullptr) << name;
    EXPECT_LE(container.info("AcDb:Preview")->maxPageSize, 0x4A000u) << name;
    EXPECT_NE(warningsText().find("its PNG picture written as a bitmap"), std::string::npos) << warningsText();
    EXPECT_EQ(warningsText().find("1/2 its width") != std::string::npos, std::string(name) == "example_2018.dwg")
        << warningsText();
  }
}
