// An entity that a dictionary owns (no block's) is written to OBJECTS, where DXF files give it, whether it
// was read from DXF, read from a DWG file of any version or made since the load: never into a block's list
// or model space.
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDxfItems.h"
#include "KaDbDictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A 2000 drawing whose dictionary "HOLDER" of the named-objects dictionary owns a circle (handle 61).
std::string drawing()
{
  return kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;"
      "0|SECTION;2|TABLES;"
      "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|2;"
      "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
      "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|20;330|1F;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|*Model_Space;70|0;10|0;20|0;30|0;3|*Model_Space;1|;"
      "0|ENDBLK;5|21;330|1F;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|22;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space;70|0;10|0;20|0;30|0;3|*Paper_Space;1|;"
      "0|ENDBLK;5|23;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|LINE;5|40;330|1F;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;"
      "0|ENDSEC;0|SECTION;2|OBJECTS;"
      "0|DICTIONARY;5|C;330|0;100|AcDbDictionary;3|HOLDER;350|60;"
      "0|DICTIONARY;5|60;330|C;100|AcDbDictionary;280|1;3|CIRCLE;360|61;"
      "0|CIRCLE;5|61;330|60;100|AcDbEntity;8|0;100|AcDbCircle;10|5;20|5;30|0;40|2.5;"
      "0|ENDSEC;0|EOF");
}

// The section (BLOCKS, ENTITIES, OBJECTS) each handle of a DXF text is written in.
std::map<std::string, std::string> sectionsOf(const std::string& dxf)
{
  std::map<std::string, std::string> sections;
  std::istringstream in(dxf);
  std::string code, value, section;
  bool start = false;
  bool head = false;
  auto trim = [](std::string s) {
    const auto b = s.find_first_not_of(" \r");
    const auto e = s.find_last_not_of(" \r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  while (std::getline(in, code) && std::getline(in, value))
  {
    code = trim(code);
    value = trim(value);
    if (code == "0")
    {
      start = value == "SECTION";
      head = !start && value != "ENDSEC";
      continue;
    }
    if (start && code == "2")
      section = value;
    else if (head && code == "5")
      sections[value] = section;
    start = false;
    head = false;
  }
  return sections;
}
} // namespace

class KaDwgDictionaryEntityTest : public KaDwgTestCore
{
};

TEST_F(KaDwgDictionaryEntityTest, AnEntityADictionaryOwnsIsWrittenToObjects)
{
  const struct
  {
    const char* path;
    KaDb::SaveType type;
    KaDb::DwgVersion version;
  } cases[] = {{"DXF", KaDb::kDxf, KaDb::kDHL_2018},
               {"DWG 2000", KaDb::kDwg, KaDb::kDHL_2000},
               {"DWG 2004", KaDb::kDwg, KaDb::kDHL_2004},
               {"DWG 2018", KaDb::kDwg, KaDb::kDHL_2018}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    KaDbDatabasePtr pDb = readBytes(drawing());
    KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), c.type, c.version));
    // One made since the load, in the same dictionary.
    KaDbDictionaryPtr pHolder = KaDbDictionary::cast(pBack->getKaDbObjectId(KaDbHandle(0x60)).safeOpenObject(KaDb::kForWrite).get());
    ASSERT_FALSE(pHolder.isNull());
    KaDbObjectPtr pCircle = pBack->getKaDbObjectId(KaDbHandle(0x61)).safeOpenObject();
    KaDbObjectPtr pCopy = KaDbObject::cast(pCircle->clone().get());
    ASSERT_FALSE(pCopy.isNull());
    const KaDbObjectId made = pHolder->setAt(L"MADE", pCopy.get());
    pCircle.release();
    pCopy.release();
    pHolder.release();
    const std::string dxf = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    const std::map<std::string, std::string> sections = sectionsOf(dxf);
    const std::string madeHandle = made.getHandle().ascii().toUtf8();
    ASSERT_TRUE(sections.count("61") && sections.count(madeHandle)) << dxf;
    EXPECT_EQ(sections.at("61"), "OBJECTS");
    EXPECT_EQ(sections.at(madeHandle), "OBJECTS");
    EXPECT_EQ(sections.at("40"), "ENTITIES");
  }
}

// A DWG drawing whose layout's dictionary owns an entity of a class the system lacks: its proxy goes to
// OBJECTS as in the drawing's DXF twin, not after the last block.
TEST_F(KaDwgDictionaryEntityTest, ACorpusProxyEntityOwnedByADictionaryGoesToObjects)
{
  const fs::path path = fs::path(KA_CORPUS) / "dwg" / "2000_PolyLine2D.dwg";
  if (!fs::is_regular_file(path))
    GTEST_SKIP() << "no corpus drawing " << path;
  KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
  const std::map<std::string, std::string> sections = sectionsOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
  ASSERT_TRUE(sections.count("359"));
  EXPECT_EQ(sections.at("359"), "OBJECTS");
}
