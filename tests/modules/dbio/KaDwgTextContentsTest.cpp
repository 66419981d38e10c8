// The characters of texts and attributes through the files of every version: empty, short and long
// texts, texts at the edge of what a text keeps in place, characters of one byte beyond ASCII and wider
// ones. Each file is read back and written as 2018 DXF, whose texts must be those of the source.
#include "KaDwgTestCore.h"
#include "KaDxfItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::vector<std::string>& texts()
{
  static const std::vector<std::string> all = {
      "",
      "Text number 12345",
      std::string(22, 'a'),
      std::string(23, 'b'),
      "The quick brown fox jumps over the lazy dog, " + std::string(180, 'z') + " end",
      "45\xC2\xB0 \xC2\xB1" "0.5 \xC3\x98" "12 Stra\xC3\x9F" "e",
      "\xE7\x9B\xB4\xE5\xBE\x84 \xCE\xA9 12",
      std::string(30, 'c') + " \xCE\xA9",
  };
  return all;
}

// A 2018 drawing: a TEXT of each text in model space, and an insert of a block with an attribute
// definition whose attribute holds the short one.
std::string drawing()
{
  std::string entities;
  int handle = 0x40;
  char h[16];
  for (const std::string& text : texts())
  {
    std::snprintf(h, sizeof h, "%X", handle++);
    entities += std::string("0|TEXT;5|") + h + ";330|1F;100|AcDbEntity;8|0;100|AcDbText;10|0;20|0;30|0;40|1;1|" + text +
                ";100|AcDbText;";
  }
  return kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1032;9|$DWGCODEPAGE;3|ANSI_1252;9|$HANDSEED;5|100;0|ENDSEC;"
      "0|SECTION;2|TABLES;"
      "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|3;"
      "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
      "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
      "0|BLOCK_RECORD;5|30;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|TAGGED;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|20;330|1F;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|*Model_Space;70|0;10|0;20|0;30|0;3|*Model_Space;1|;"
      "0|ENDBLK;5|21;330|1F;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|22;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space;70|0;10|0;20|0;30|0;3|*Paper_Space;1|;"
      "0|ENDBLK;5|23;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|31;330|30;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|TAGGED;70|2;10|0;20|0;30|0;3|TAGGED;1|;"
      "0|ATTDEF;5|33;330|30;100|AcDbEntity;8|0;100|AcDbText;10|0;20|0;30|0;40|1;1|Default \xC3\x98;"
      "100|AcDbAttributeDefinition;3|Prompt;2|TAG;70|0;"
      "0|ENDBLK;5|32;330|30;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;" +
      entities +
      "0|INSERT;5|60;330|1F;100|AcDbEntity;8|0;100|AcDbBlockReference;66|1;2|TAGGED;10|0;20|0;30|0;"
      "0|ATTRIB;5|61;330|60;100|AcDbEntity;8|0;100|AcDbText;10|0;20|0;30|0;40|1;1|Value \xCE\xA9 \xC2\xB0;"
      "100|AcDbAttribute;2|TAG;70|0;"
      "0|SEQEND;5|62;330|60;100|AcDbEntity;8|0;"
      "0|ENDSEC;0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;330|0;100|AcDbDictionary;0|ENDSEC;0|EOF");
}

// The group 1 of each TEXT, ATTDEF and ATTRIB of an ASCII DXF, in file order.
std::vector<std::string> textsOf(const std::string& dxf)
{
  std::vector<std::string> found;
  for (const char* kind : {"\nTEXT\n", "\nATTDEF\n", "\nATTRIB\n"})
    for (std::size_t at = dxf.find(kind); at != std::string::npos; at = dxf.find(kind, at + 1))
    {
      const std::size_t end = dxf.find("\n  0\n", at);
      const std::size_t group = dxf.find("\n  1\n", at);
      if (group == std::string::npos || group > end)
        continue;
      const std::size_t from = group + 5;
      found.push_back(kind + dxf.substr(from, dxf.find('\n', from) - from));
    }
  return found;
}
} // namespace

class KaDwgTextContentsTest : public KaDwgTestCore
{
};

TEST_F(KaDwgTextContentsTest, TextsComeBackFromEveryVersionAndForm)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  const std::vector<std::string> expected = textsOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
  ASSERT_EQ(expected.size(), texts().size() + 2);
  for (std::size_t i = 0; i < texts().size(); ++i)
    EXPECT_EQ(expected[i], "\nTEXT\n" + texts()[i]);
  for (const KaDb::DwgVersion version : {KaDb::kDHL_R12, KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004,
                                         KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    for (const KaDb::SaveType type : {KaDb::kDxf, KaDb::kDxb, KaDb::kDwg})
    {
      SCOPED_TRACE(std::to_string(version) + " " + std::to_string(type));
      KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), type, version));
      EXPECT_EQ(textsOf(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018)), expected);
    }
}
