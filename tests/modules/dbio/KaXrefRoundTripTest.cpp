// External-reference blocks and the outside files a drawing names, read from DXF and kept through every
// DXF and DWG version the program writes.
#include "KaDwgTestCore.h"
#include "KaDxfItems.h"
#include "KaDbBlockTable.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbObjectIterator.h"
#include "KaFileDependencyManager.h"
#include "KaRxSystemServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
// A 2018 drawing with an attached reference XR (inserted once), an unloaded overlay OV, a style of
// romans with a big font and the definition of an image img/photo.png. Its model space holds the entities given.
const char* const kInsertOfXr = "0|INSERT;5|40;330|1F;100|AcDbEntity;8|0;100|AcDbBlockReference;2|XR;10|0;20|0;30|0;";
std::string drawing(const std::string& modelSpace = kInsertOfXr)
{
  return kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1032;9|$HANDSEED;5|100;0|ENDSEC;"
      "0|SECTION;2|TABLES;"
      "0|TABLE;2|STYLE;5|3;330|0;100|AcDbSymbolTable;70|1;"
      "0|STYLE;5|11;330|3;100|AcDbSymbolTableRecord;100|AcDbTextStyleTableRecord;2|Standard;70|0;40|0;41|1;50|0;"
      "71|0;42|2.5;3|romans;4|bigfont.shx;"
      "0|ENDTAB;"
      "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|4;"
      "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
      "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
      "0|BLOCK_RECORD;5|30;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|XR;"
      "0|BLOCK_RECORD;5|34;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|OV;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|20;330|1F;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|*Model_Space;70|0;10|0;20|0;30|0;3|*Model_Space;1|;"
      "0|ENDBLK;5|21;330|1F;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|22;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space;70|0;10|0;20|0;30|0;3|*Paper_Space;1|;"
      "0|ENDBLK;5|23;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|31;330|30;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|XR;70|4;10|0;20|0;30|0;3|XR;1|sub/other.dwg;"
      "0|ENDBLK;5|32;330|30;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|35;330|34;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|OV;70|12;71|1;10|0;20|0;30|0;3|OV;1|/abs/over.dwg;"
      "0|ENDBLK;5|36;330|34;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;" +
      modelSpace +
      "0|ENDSEC;0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;330|0;100|AcDbDictionary;3|ACAD_IMAGE_DICT;350|61;"
      "0|DICTIONARY;5|61;330|C;100|AcDbDictionary;3|PHOTO;350|60;"
      "0|IMAGEDEF;5|60;330|61;100|AcDbRasterImageDef;90|0;1|img/photo.png;10|640;20|480;11|1;21|1;280|1;281|0;"
      "0|ENDSEC;0|EOF");
}

struct Block
{
  const wchar_t* name;
  const wchar_t* path;
  bool overlay;
  bool unloaded;
};
const Block kBlocks[] = {{L"XR", L"sub/other.dwg", false, false}, {L"OV", L"/abs/over.dwg", true, true}};

// R12 files have neither overlays nor unloaded references (the writer names the loss); R12 DWG keeps no path.
void expectBlocks(KaDbDatabase* pDb, bool r12 = false, bool withPath = true)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject().get());
  for (const Block& b : kBlocks)
  {
    SCOPED_TRACE(kaWideToUtf8(b.name));
    const KaDbObjectId id = pTable->getAt(KaString(b.name));
    ASSERT_FALSE(id.isNull());
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(id.safeOpenObject().get());
    EXPECT_TRUE(p->isFromExternalReference());
    EXPECT_EQ(p->isFromOverlayReference(), b.overlay && !r12);
    EXPECT_EQ(p->isUnloaded(), b.unloaded && !r12);
    EXPECT_EQ(p->pathName(), withPath ? KaString(b.path) : KaString());
  }
}

// "feature file" of each live entry, walked without looking for the files' use.
std::set<std::string> dependencies(KaDbDatabase* pDb)
{
  std::set<std::string> out;
  KaFileDependencyManagerPtr pManager = kadbFileDependencyManager(pDb);
  for (KaUInt32 i = 1; i < 64; ++i)
  {
    KaFileDependencyInfoPtr pEntry;
    if (pManager->getEntry(i, pEntry, true) == eOk)
      out.insert(kaWideToUtf8(pEntry->m_feature.c_str()) + " " + kaWideToUtf8(pEntry->m_fileName.c_str()));
  }
  return out;
}
} // namespace

class KaXrefRoundTripTest : public KaDwgTestCore
{
};

TEST_F(KaXrefRoundTripTest, ReferencePathsFlagsAndFileListSurviveEveryVersion)
{
  const std::set<std::string> expected = {"Acad:Text romans.shx", "Acad:Text bigfont.shx",
                                          "Acad:XRef sub/other.dwg", "Acad:XRef /abs/over.dwg",
                                          "Acad:Image img/photo.png"};
  KaDbDatabasePtr pDb = readBytes(drawing());
  expectBlocks(pDb.get());
  EXPECT_EQ(dependencies(pDb.get()), expected);
  struct Target
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
  };
  const Target targets[] = {{KaDb::kDxf, KaDb::kDHL_2018}, {KaDb::kDxf, KaDb::kDHL_2013},
                            {KaDb::kDxf, KaDb::kDHL_2010}, {KaDb::kDxf, KaDb::kDHL_2007},
                            {KaDb::kDxf, KaDb::kDHL_2004}, {KaDb::kDxf, KaDb::kDHL_2000},
                            {KaDb::kDxf, KaDb::kDHL_R14},  {KaDb::kDxf, KaDb::kDHL_R13},
                            {KaDb::kDwg, KaDb::kDHL_2018}, {KaDb::kDwg, KaDb::kDHL_2013},
                            {KaDb::kDwg, KaDb::kDHL_2010}, {KaDb::kDwg, KaDb::kDHL_2007},
                            {KaDb::kDwg, KaDb::kDHL_2004}, {KaDb::kDwg, KaDb::kDHL_2000},
                            {KaDb::kDwg, KaDb::kDHL_R14}, {KaDb::kDwg, KaDb::kDHL_R13},
                            {KaDb::kDxf, KaDb::kDHL_R12}, {KaDb::kDwg, KaDb::kDHL_R12}};
  for (const Target& t : targets)
  {
    SCOPED_TRACE(std::to_string(t.type) + " " + std::to_string(t.version));
    m_host.warnings.clear();
    const std::string bytes = writeBytes(pDb.get(), t.type, t.version);
    const bool r12 = t.version == KaDb::kDHL_R12;
    EXPECT_EQ(warningsText().find("external reference \"OV\" written as attached and loaded, R12 files have no "
                                  "overlays and no unloaded references") != std::string::npos,
              r12)
        << warningsText();
    const bool withPath = !(r12 && t.type == KaDb::kDwg);
    EXPECT_EQ(warningsText().find("group 1 left out") != std::string::npos, !withPath) << warningsText();
    KaDbDatabasePtr pBack = readBytes(bytes);
    expectBlocks(pBack.get(), r12, withPath);
    // R12 files hold no objects; R13 DXF keeps an image definition only as a proxy (the writer names it).
    std::set<std::string> kept = expected;
    const bool withImage = !r12 && !(t.version == KaDb::kDHL_R13 && t.type == KaDb::kDxf);
    if (!withImage)
      kept.erase("Acad:Image img/photo.png");
    if (!r12)
      EXPECT_EQ(warningsText().find("IMAGEDEF") != std::string::npos, !withImage) << warningsText();
    if (!withPath)
      kept = {"Acad:Text romans.shx", "Acad:Text bigfont.shx"};
    EXPECT_EQ(dependencies(pBack.get()), kept);
  }
}

// A loaded reference shows its drawing's model space through its block, yet the host's audit, purge and files
// keep to the host: nothing of the other drawing is changed, purged or written into the reference's block.
TEST_F(KaXrefRoundTripTest, ALoadedReferenceStaysOutOfTheHostsAuditPurgeAndFiles)
{
  KaDbDatabasePtr pX =
      readBytes(drawing("0|LINE;5|50;330|1F;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|5;21|5;31|0;"));
  KaDbDatabasePtr pHost = readBytes(drawing());
  const auto entities = [](KaDbDatabase* pDb, const wchar_t* name, bool own) {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject().get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pTable->getAt(KaString(name)).safeOpenObject().get());
    std::vector<KaDbObjectId> ids;
    for (KaDbObjectIteratorPtr it = own ? KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get())
                                        : pBlock->newIterator();
         !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  };
  const std::vector<KaDbObjectId> line = entities(pX.get(), L"*Model_Space", true);
  ASSERT_EQ(line.size(), 1u);
  ASSERT_NE(writeBytes(pX.get(), KaDb::kDxf, KaDb::kDHL_2018).find("\nLINE"), std::string::npos);
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().safeOpenObject().get());
    KaDbBlockTableRecordPtr pXr = KaDbBlockTableRecord::cast(pTable->getAt(KaString(L"XR")).safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordImpl::setXRefDatabase(pXr.get(), pX.get());
  }
  EXPECT_EQ(entities(pHost.get(), L"XR", false), line);

  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pHost->auditDatabase(&audit);
  KaDbObjectIdArray candidates;
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pHost->getBlockTableId().safeOpenObject().get());
  for (const wchar_t* name : {L"XR", L"OV"})
    candidates.append(pTable->getAt(KaString(name)));
  pTable.release();
  pHost->purge(candidates);
  for (unsigned i = 0; i < candidates.length(); ++i)
    EXPECT_EQ(candidates[i].database(), pHost.get());
  EXPECT_EQ(entities(pX.get(), L"*Model_Space", true), line);
  EXPECT_FALSE(line[0].isErased());
  EXPECT_TRUE(entities(pHost.get(), L"XR", true).empty());

  for (KaDb::SaveType type : {KaDb::kDxf, KaDb::kDwg})
  {
    SCOPED_TRACE(type);
    const std::string bytes = writeBytes(pHost.get(), type, KaDb::kDHL_2018);
    if (type == KaDb::kDxf)
      EXPECT_EQ(bytes.find("\nLINE"), std::string::npos);
    KaDbDatabasePtr pBack = readBytes(bytes);
    EXPECT_TRUE(entities(pBack.get(), L"XR", true).empty());
    EXPECT_EQ(entities(pBack.get(), L"*Model_Space", true).size(), 1u);
  }
  EXPECT_EQ(entities(pX.get(), L"*Model_Space", true), line);
}

namespace
{
// System services that open the files on disk, as the program's do.
class DiskFiles : public KaRxSystemServices
{
public:
  KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32, KaUInt32, KaUInt32) override
  {
    std::ifstream in(path.toUtf8(), std::ios::binary);
    if (!in)
      return KaSmartPtr<KaStreamBuf>();
    return KaDxfTestCore::memoryStream(std::string(std::istreambuf_iterator<char>(in), {}));
  }
};

class KaXrefFileCheckTest : public KaDwgTestCore
{
protected:
  void SetUp() override
  {
    kaInitializeViVeza(&m_files);
    karxSetModuleFolder(KaString(KA_PROGRAM_FOLDER));
  }
  DiskFiles m_files;
};
} // namespace

// The check whether a referenced drawing changed reads the header of a DWG of R14 to 2018: a new
// FINGERPRINTGUID counts as a change even when the file's time and size are the same. R13 and R14 files,
// which hold no such identity, are judged by their time and size alone.
TEST_F(KaXrefFileCheckTest, AReferencedDrawingsIdentityDecidesWhetherItChanged)
{
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ka-xref-guid-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  KaDbDatabasePtr pX = readBytes(drawing());
  KaDbDatabasePtr pHost = readBytes(drawing());
  KaFileDependencyManagerPtr pManager = kadbFileDependencyManager(pHost.get());
  const KaString feature(L"Acad:XRef");
  for (KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_2000, KaDb::kDHL_R14, KaDb::kDHL_R13})
  {
    SCOPED_TRACE(version);
    const fs::path file = dir / ("x" + std::to_string(version) + ".dwg");
    std::ofstream(file, std::ios::binary) << writeBytes(pX.get(), KaDb::kDwg, version);
    const KaString name(file.c_str());
    pManager->createEntry(feature, name, false, false);
    ASSERT_EQ(pManager->updateEntry(feature, name), eOk);
    KaFileDependencyInfoPtr pEntry;
    ASSERT_EQ(pManager->getEntry(feature, name, pEntry, false), eOk);
    EXPECT_FALSE(pEntry->m_modified);
    const bool headerRead = version >= KaDb::kDHL_2000;
    EXPECT_EQ(pEntry->m_fingerprintGuid.isEmpty(), !headerRead);
    // The entry last saw another drawing's identity; the file's time and size are unchanged.
    pEntry->m_fingerprintGuid = KaString(L"{00000000-0000-0000-0000-000000000001}");
    ASSERT_EQ(pManager->getEntry(feature, name, pEntry, false), eOk);
    EXPECT_EQ(pEntry->m_modified, headerRead);
    ASSERT_EQ(pManager->updateEntry(feature, name), eOk);
    EXPECT_FALSE(pEntry->m_modified);
  }
  pManager.release();
  fs::remove_all(dir);
}
