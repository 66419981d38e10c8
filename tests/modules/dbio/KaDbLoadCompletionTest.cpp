// What a load gives a drawing besides its file (the containers every drawing has, made only when the file
// lacks them), the drawing's preview kept from DXF and DWG files, and the database operations that reach
// the block table from the core (extents, the dead-end block).
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaPngBitmap.h"
#include "KaDbDatabaseThumbnail.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbLoadCompletion.h"
#include "KaDbSymbolTableRecord.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// The smallest DXF of R2000 whose TABLES section lacks some tables; its OBJECTS section holds the named-objects
// dictionary with only the group dictionary.
std::string minimalDxf(const std::string& tables, const std::string& thumbnail = std::string(),
                       const std::string& entities = std::string())
{
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n" +
         tables + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_GROUP\n350\nD\n"
                  "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n0\nENDSEC\n" +
         thumbnail + "0\nEOF\n";
}

const char* const kLayerTable = "0\nTABLE\n2\nLAYER\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
                                "0\nLAYER\n5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                                "0\nENDTAB\n";

std::size_t countAdded(const std::vector<KaString>& warnings)
{
  return static_cast<std::size_t>(std::count_if(warnings.begin(), warnings.end(), [](const KaString& w) {
    return w.toUtf8().find(": added, the file brings no ") != std::string::npos;
  }));
}
} // namespace

class LoadCompletion : public KaDwgTestCore
{
};

TEST_F(LoadCompletion, WhatTheFileLacksIsMadeOnceAndNamed)
{
  // The load completes the drawing itself.
  m_host.warnings.clear();
  KaDbDatabasePtr pDb = readBytes(minimalDxf(kLayerTable));
  const std::string log = warningsText();
  for (const char* made : {"brings no LTYPE table", "brings no STYLE table", "brings no BLOCK_RECORD table",
                           "brings no APPID table", "brings no \"ByBlock\" record", "brings no \"Continuous\" record",
                           "brings no \"Standard\" record", "brings no \"ACAD\" record", "brings no *Model_Space block",
                           "brings no \"ACAD_LAYOUT\" dictionary"})
    EXPECT_NE(log.find(made), std::string::npos) << made << "\n" << log;
  // What the file holds is kept, not made again.
  for (const char* kept : {"brings no LAYER table", "brings no \"0\" record", "brings no named-objects",
                           "brings no \"ACAD_GROUP\""})
    EXPECT_EQ(log.find(kept), std::string::npos) << kept;
  EXPECT_EQ(pDb->getLayerTableId().getHandle(), KaDbHandle(2));
  EXPECT_EQ(pDb->getNamedObjectsDictionaryId().getHandle(), KaDbHandle(0xC));
  EXPECT_FALSE(pDb->getModelSpaceId().isNull());
  EXPECT_FALSE(pDb->getPaperSpaceId().isNull());

  // Nothing is made twice, nor for the drawing written and read again.
  m_host.warnings.clear();
  complete(pDb.get());
  EXPECT_EQ(countAdded(m_host.warnings), 0u) << warningsText();
  const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  KaDbDatabasePtr pAgain = readBytes(dxf);
  m_host.warnings.clear();
  complete(pAgain.get());
  EXPECT_EQ(countAdded(m_host.warnings), 0u) << warningsText();

  // initialize outside a load on a drawing that has its tables is refused.
  try
  {
    pAgain->initialize();
    ADD_FAILURE() << "no error";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotApplicable);
  }
}

// R13 and R14 hold no layouts: their two dictionaries are made for a later version without a line; what
// such a file truly lacks is still named.
TEST_F(LoadCompletion, FilesBeforeLayoutsGetTheirDictionariesUnnamed)
{
  std::string dxf = minimalDxf(kLayerTable);
  dxf.replace(dxf.find("AC1015"), 6, "AC1014");
  m_host.warnings.clear();
  KaDbDatabasePtr pDb = readBytes(dxf);
  EXPECT_FALSE(pDb->getLayoutDictionaryId(false).isNull());
  EXPECT_FALSE(pDb->getPlotSettingsDictionaryId(false).isNull());
  const std::string log = warningsText();
  EXPECT_EQ(log.find("ACAD_LAYOUT"), std::string::npos) << log;
  EXPECT_EQ(log.find("ACAD_PLOTSETTINGS"), std::string::npos) << log;
  EXPECT_NE(log.find("brings no LTYPE table"), std::string::npos) << log;
}

// A damaged file may name another object as one of its tables: the load fails naming the table, not
// looking up records through an object that has none.
TEST_F(LoadCompletion, ATableThatIsAnotherObjectFailsTheLoadNamingIt)
{
  using Filing = KaDbDatabaseFiling;
  struct Case
  {
    Filing::TableSlot slot;
    Filing::TableSlot takenFrom;
    const char* says;
  };
  const Case cases[] = {
      {Filing::kBlockTable, Filing::kLayerTable, "BLOCK_RECORD table: the drawing's"},
      {Filing::kLinetypeTable, Filing::kBlockTable, "LTYPE table: the drawing's"},
      {Filing::kRegAppTable, Filing::kLayerTable, "APPID table: the drawing's"},
  };
  for (const Case& c : cases)
  {
    KaDbDatabasePtr pDb = readBytes(minimalDxf(kLayerTable));
    const Filing filing(pDb.get());
    const KaDbObjectId own = filing.tableId(c.slot);
    filing.tableId(c.slot) = filing.tableId(c.takenFrom);
    std::string error = "no error";
    try
    {
      kaCompleteLoad(pDb.get());
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eWrongObjectType) << c.says;
      error = e.description().toUtf8();
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("of class"), std::string::npos) << error;
    filing.tableId(c.slot) = own;
  }
}

// Good drawings of R13 and later bring everything a drawing has: their load makes nothing. The few that
// lack something are damaged on purpose, each pinned with what its load makes.
TEST_F(LoadCompletion, CorpusDrawingsGainNothing)
{
  const std::map<std::string, std::size_t> damaged = {
      {"ezdxf_Minimal_DXF_AC1021.dxf", 2}, // the plot-settings and layout dictionaries
      {"ezdxf_no_layouts.dxf", 2},
      {"example_r14.dxf", 1}, // its model-space record is given to a block named "*U" (the audit made one before)
  };
  std::size_t seen = 0;
  for (const char* kind : {"dxf", "dwg"})
    for (const fs::path& path : kaCorpusFiles(kind))
    {
      const std::string bytes = kaReadFile(path);
      m_host.warnings.clear();
      KaDbDatabasePtr pDb;
      try
      {
        pDb = readBytes(bytes);
      }
      catch (const KaError&)
      {
        continue; // refused files are judged elsewhere
      }
      if (pDb->originalFileVersion() <= KaDb::kDHL_R12)
        continue;
      ++seen;
      const auto it = damaged.find(path.filename().string());
      EXPECT_EQ(countAdded(m_host.warnings), it == damaged.end() ? 0u : it->second)
          << path.filename().string() << "\n" << warningsText();
      // The load made it all: nothing is left to make.
      m_host.warnings.clear();
      complete(pDb.get());
      EXPECT_EQ(countAdded(m_host.warnings), 0u) << path.filename().string() << "\n" << warningsText();
    }
  if (seen == 0)
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
}

TEST_F(LoadCompletion, DxfThumbnailIsKeptAndWrittenBack)
{
  std::string image(300, '\0');
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<char>(i * 7);
  std::string section = "0\nSECTION\n2\nTHUMBNAILIMAGE\n90\n300\n";
  static const char* const kHex = "0123456789ABCDEF";
  for (std::size_t at = 0; at < image.size(); at += 127)
  {
    section += "310\n";
    for (std::size_t i = at; i < std::min(image.size(), at + 127); ++i)
      section += {kHex[static_cast<unsigned char>(image[i]) >> 4], kHex[image[i] & 15]};
    section += "\n";
  }
  section += "0\nENDSEC\n";
  KaDbDatabasePtr pDb = readBytes(minimalDxf(kLayerTable, section));
  KaUInt32 size = 0;
  const void* pBmp = kadbThumbnailBitmap(pDb.get(), size);
  ASSERT_EQ(size, 300u);
  EXPECT_EQ(std::string(static_cast<const char*>(pBmp), size), image);

  struct Case
  {
    KaDb::DwgVersion version;
    bool written;
  } cases[] = {{KaDb::kDHL_2000, true}, {KaDb::kDHL_2018, true}, {KaDb::kDHL_R14, false}, {KaDb::kDHL_R12, false}};
  for (const Case& c : cases)
  {
    m_host.warnings.clear();
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
    pDb->writeFile(p.get(), KaDb::kDxf, c.version, true, 16);
    const std::string out = KaDxfTestCore::bytesOf(p.get());
    EXPECT_EQ(out.find("THUMBNAILIMAGE") != std::string::npos, c.written) << c.version;
    EXPECT_EQ(warningsText().find("Section THUMBNAILIMAGE: left out") != std::string::npos, !c.written)
        << warningsText();
    if (!c.written)
      continue;
    KaDbDatabasePtr pBack = readBytes(out);
    KaUInt32 n = 0;
    const void* pBack1 = kadbThumbnailBitmap(pBack.get(), n);
    EXPECT_EQ(std::string(static_cast<const char*>(pBack1), n), image);
  }

  // A count that does not match the data keeps the data, named.
  m_host.warnings.clear();
  std::string wrong = section;
  wrong.replace(wrong.find("90\n300"), 6, "90\n301");
  KaDbDatabasePtr pWrong = readBytes(minimalDxf(kLayerTable, wrong));
  EXPECT_NE(warningsText().find("Section THUMBNAILIMAGE: group 90 gives 301 bytes, its data holds 300"), std::string::npos);
  kadbThumbnailBitmap(pWrong.get(), size);
  EXPECT_EQ(size, 300u);
}

TEST(PngBitmap, WhatIsNoReadablePngIsRefused)
{
  const std::vector<KaUInt8> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<KaUInt8> header = signature;
  // An IHDR of 1 x 1, 16-bit RGB (not read), then a chunk that runs past the data.
  const KaUInt8 ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 16, 2, 0, 0, 0, 0, 0, 0, 0};
  header.insert(header.end(), std::begin(ihdr), std::end(ihdr));
  std::vector<KaUInt8> cut = signature;
  cut.insert(cut.end(), {0, 0, 1, 0, 'I', 'D', 'A', 'T', 1, 2, 3, 0, 0, 0, 0});
  for (const std::vector<KaUInt8>& bad : {std::vector<KaUInt8>(), std::vector<KaUInt8>{'B', 'M'}, signature, header, cut})
  {
    std::vector<KaUInt8> bmp = {7};
    EXPECT_FALSE(KaPngBitmap::toBitmap(bad, bmp));
    EXPECT_EQ(bmp, std::vector<KaUInt8>{7}); // untouched
  }
}

TEST_F(LoadCompletion, DatabaseThumbnailOperations)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  KaUInt32 size = 7;
  EXPECT_EQ(kadbThumbnailBitmap(pDb.get(), size), nullptr);
  EXPECT_EQ(size, 0u);
  const char bmp[] = {40, 0, 0, 0, 1, 2};
  kadbSetThumbnailBitmap(pDb.get(), bmp, sizeof bmp);
  const void* p = kadbThumbnailBitmap(pDb.get(), size);
  EXPECT_EQ(std::string(static_cast<const char*>(p), size), std::string(bmp, sizeof bmp));
  EXPECT_EQ(kadbThumbnailPart(pDb.get(), KaDbThumbnailPart::kHeader), std::vector<KaUInt8>(80, 0));
  kadbSetThumbnailBitmap(pDb.get(), nullptr, 0);
  EXPECT_EQ(kadbThumbnailBitmap(pDb.get(), size), nullptr);

  EXPECT_FALSE(kadbRetainOriginalThumbnailBitmap(pDb.get()));
  kadbSetRetainOriginalThumbnailBitmap(pDb.get(), true);
  EXPECT_TRUE(kadbRetainOriginalThumbnailBitmap(pDb.get()));

  struct Failure
  {
    std::function<void()> call;
    KaResult code;
  } failures[] = {
      {[&] { kadbSetThumbnailBitmap(pDb.get(), nullptr, 4); }, eInvalidInput},
      {[&] { kadbThumbnailBitmap(nullptr, size); }, eNoDatabase},
      {[&] {
         kadbSetThumbnailPart(pDb.get(), KaDbThumbnailPart::kPng, {0x89, 'P', 'N', 'G'});
         kadbThumbnailBitmap(pDb.get(), size);
       },
       eInvalidInput},
  };
  for (const Failure& f : failures)
  {
    try
    {
      f.call();
      ADD_FAILURE() << "no error";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), f.code);
    }
  }
}

// DWG files keep a header record and a bitmap (PNG from 2013 on): the drawing keeps them.
TEST_F(LoadCompletion, DwgPreviewIsKept)
{
  std::size_t seen = 0;
  for (const fs::path& path : kaCorpusFiles("dwg"))
  {
    const std::string name = path.filename().string();
    if (name.rfind("example_", 0) != 0 && name.rfind("sample_", 0) != 0)
      continue;
    m_host.warnings.clear();
    KaDbDatabasePtr pDb;
    try
    {
      pDb = readBytes(kaReadFile(path));
    }
    catch (const KaError&)
    {
      continue;
    }
    if (pDb->originalFileVersion() <= KaDb::kDHL_R12)
      continue;
    ++seen;
    const std::vector<KaUInt8>& bmp = kadbThumbnailPart(pDb.get(), KaDbThumbnailPart::kBmp);
    const std::vector<KaUInt8>& png = kadbThumbnailPart(pDb.get(), KaDbThumbnailPart::kPng);
    EXPECT_FALSE(bmp.empty() && png.empty()) << name;
    if (!bmp.empty())
      EXPECT_EQ(bmp[0], 40) << name; // a bitmap's info header
    if (!png.empty())
    {
      EXPECT_EQ(png[1], 'P') << name;
      // DXF holds a bitmap: the PNG becomes one (info header, 24-bit rows of 4-byte multiples).
      std::vector<KaUInt8> made;
      ASSERT_TRUE(KaPngBitmap::toBitmap(png, made)) << name;
      ASSERT_GE(made.size(), 40u);
      const auto le = [&](std::size_t at) {
        return static_cast<KaUInt32>(made[at] | made[at + 1] << 8 | made[at + 2] << 16 | made[at + 3] << 24);
      };
      EXPECT_EQ(le(0), 40u);
      EXPECT_EQ(made.size(), 40u + ((le(4) * 3 + 3) & ~3u) * le(8)) << name;
      // The drawing hands out the same bitmap for a preview held only as PNG.
      if (bmp.empty())
      {
        KaUInt32 size = 0;
        const auto* pMade = static_cast<const KaUInt8*>(kadbThumbnailBitmap(pDb.get(), size));
        EXPECT_EQ(std::vector<KaUInt8>(pMade, pMade + size), made) << name;
      }
      KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
      m_host.warnings.clear();
      pDb->writeFile(p.get(), KaDb::kDxf, KaDb::kDHL_2018, true, 16);
      EXPECT_NE(KaDxfTestCore::bytesOf(p.get()).find("THUMBNAILIMAGE"), std::string::npos) << name;
      EXPECT_EQ(warningsText().find("THUMBNAILIMAGE"), std::string::npos) << warningsText();
    }
    EXPECT_EQ(warningsText().find("Preview:"), std::string::npos) << name << "\n" << warningsText();
  }
  if (seen == 0)
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
}

// A drawing whose handles reach the largest one there is gives a new object the smallest free handle.
TEST_F(LoadCompletion, NewObjectsFindAFreeHandleAfterTheLargestOne)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  KaDbObjectPtr pLast = KaDbDictionary::createObject();
  pDb->addKaDbObject(pLast.get(), KaDbObjectId(), KaDbHandle(~KaUInt64(0)));
  KaDbObjectPtr pNext = KaDbDictionary::createObject();
  const KaDbObjectId id = pDb->addKaDbObject(pNext.get());
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(id.getHandle(), KaDbHandle(4)); // the first a new drawing leaves free
}

TEST_F(LoadCompletion, ExtentsAndTheDeadEndBlock)
{
  {
    KaDbDatabasePtr pEmpty = newDatabase(true);
    const KaGePoint3d before = pEmpty->getEXTMIN();
    // Empty spaces: nothing to take, the variables stay.
    pEmpty->updateExt();
    EXPECT_EQ(pEmpty->getEXTMIN(), before);
  }
  // A new drawing's DXF with a line in model space.
  std::string dxf = writeBytes(newDatabase(true).get(), KaDb::kDxf, KaDb::kDHL_2000);
  const std::string entities = "ENTITIES\n";
  const std::size_t at = dxf.find(entities);
  ASSERT_NE(at, std::string::npos);
  dxf.insert(at + entities.size(), "  0\nLINE\n  5\n5000\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                                   " 10\n1\n 20\n2\n 30\n0\n 11\n5\n 21\n-3\n 31\n4\n");
  KaDbDatabasePtr pDb = readBytes(dxf);
  const KaGePoint3d before = pDb->getPEXTMIN();
  for (const bool bestFit : {false, true})
  {
    pDb->updateExt(bestFit);
    EXPECT_EQ(pDb->getEXTMIN(), KaGePoint3d(1, -3, 0)) << bestFit;
    EXPECT_EQ(pDb->getEXTMAX(), KaGePoint3d(5, 2, 4)) << bestFit;
  }
  EXPECT_EQ(pDb->getPEXTMIN(), before);

  // One anonymous block, made on first use and again once erased.
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  const KaDbObjectId first = pImpl->deadendXrefBlock(pDb.get());
  EXPECT_EQ(pImpl->deadendXrefBlock(pDb.get()), first);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(first.safeOpenObject(KaDb::kForWrite).get());
  EXPECT_TRUE(pBlock->isAnonymous());
  EXPECT_EQ(pBlock->getName().left(2), KaString(L"*U"));
  pBlock->erase();
  pBlock.release();
  const KaDbObjectId second = pImpl->deadendXrefBlock(pDb.get());
  EXPECT_NE(second, first);
  EXPECT_FALSE(second.isErased());
}
