// The groups every entity shares (layer, colour, linetype) read from a DXF file and written again, for
// entity kinds whose readers take their own markers.
#include "KaDxfTestCore.h"
#include "KaDxfItems.h"

namespace
{
class DxfEntityCommonGroups : public KaDxfTestCore
{
protected:
  // A 2000 drawing with the layer "Walls", the block "Door", and the entity given.
  static std::string drawing(const std::string& entity)
  {
    return kaDxfItems(
        "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
        "0|TABLE;2|LAYER;5|2;330|0;100|AcDbSymbolTable;70|2;"
        "0|LAYER;5|10;330|2;100|AcDbSymbolTableRecord;100|AcDbLayerTableRecord;2|0;70|0;62|7;6|Continuous;"
        "0|LAYER;5|11;330|2;100|AcDbSymbolTableRecord;100|AcDbLayerTableRecord;2|Walls;70|0;62|7;6|Continuous;"
        "0|ENDTAB;"
        "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|3;"
        "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
        "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
        "0|BLOCK_RECORD;5|30;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|Door;"
        "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
        "0|BLOCK;5|20;330|1F;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|*Model_Space;70|0;10|0;20|0;30|0;3|*Model_Space;1|;"
        "0|ENDBLK;5|21;330|1F;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
        "0|BLOCK;5|22;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space;70|0;10|0;20|0;30|0;3|*Paper_Space;1|;"
        "0|ENDBLK;5|23;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;"
        "0|BLOCK;5|31;330|30;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|Door;70|0;10|0;20|0;30|0;3|Door;1|;"
        "0|ENDBLK;5|32;330|30;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
        "0|ENDSEC;0|SECTION;2|ENTITIES;" +
        entity + "0|ENDSEC;0|EOF");
  }
};
} // namespace

TEST_F(DxfEntityCommonGroups, LayerAndColourOfEveryKindSurviveTheRead)
{
  const std::string common = "330|1F;100|AcDbEntity;8|Walls;62|1;";
  const struct
  {
    const char* kind;
    std::string body;
  } cases[] = {
      {"LINE", "100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;"},
      {"CIRCLE", "100|AcDbCircle;10|0;20|0;30|0;40|1;"},
      {"ARC", "100|AcDbCircle;10|0;20|0;30|0;40|1;100|AcDbArc;50|10;51|80;"},
      {"TEXT", "100|AcDbText;10|0;20|0;30|0;40|1;1|Hello;100|AcDbText;"},
      {"LWPOLYLINE", "100|AcDbPolyline;90|2;70|0;10|0;20|0;10|1;20|1;"},
      {"INSERT", "100|AcDbBlockReference;2|Door;10|1;20|2;30|0;"},
      {"POINT", "100|AcDbPoint;10|1;20|2;30|0;"},
      {"VIEWPORT", "100|AcDbViewport;10|5;20|5;30|0;40|10;41|8;68|2;69|2;"},
  };
  for (const auto& c : cases)
  {
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readFragment(drawing(std::string("0|") + c.kind + ";5|40;" + common + c.body));
    const std::string written = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_TRUE(kaContains(written, kaDxfItems(std::string("0|") + c.kind + ";5|40;" +
                                                "330|1F;100|AcDbEntity;8|Walls;62|     1;")))
        << c.kind;
  }
}

// Some writers leave the subclass markers out of a 2000 file's entities: the groups are read all the same.
TEST_F(DxfEntityCommonGroups, AnEntityWithoutMarkersKeepsItsGroups)
{
  KaDbDatabasePtr pDb = readFragment(drawing("0|TEXT;5|40;8|Walls;1|Kept;62|3;10|2;20|3;30|0;40|1.5;"));
  const std::string written = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(written, kaDxfItems("0|TEXT;5|40;330|1F;100|AcDbEntity;8|Walls;62|     3;")));
  EXPECT_TRUE(kaContains(written, kaDxfItems("1|Kept;")));
}

// Markers are compared as the text they read as: bytes that read as the name (an overlong UTF-8 form in a file
// of UTF-8) count as the name; a name with another character or case does not, nor do the same bytes in a file
// of a code page, where they are other characters.
TEST_F(DxfEntityCommonGroups, MarkersCountAsTheTextTheyReadAs)
{
  const struct
  {
    const char* version;
    const char* entityMarker;
    const char* lineMarker;
    bool layerRead;
    bool endRead;
  } cases[] = {
      {"AC1015", "AcDbEntity", "AcDbLine", true, true},
      {"AC1032", "\xC1\x81" "cDbEntity", "AcDbLin\xC1\xA5", true, true},
      {"AC1015", "\xC1\x81" "cDbEntity", "AcDbLin\xC1\xA5", false, false},
      {"AC1015", "AcDbEntit\xC3\xA9", "AcDbLine", false, true},
      {"AC1015", "acdbentity", "AcDbLine", false, true},
      {"AC1015", "AcDbEntity", "AcDbLine ", true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(&c - cases);
    std::string text = drawing(std::string("0|LINE;5|40;330|1F;100|") + c.entityMarker + ";8|Walls;100|" + c.lineMarker +
                               ";10|0;20|0;30|0;11|7;21|1;31|0;");
    text.replace(text.find("AC1015"), 6, c.version);
    KaDbDatabasePtr pDb = readFragment(text);
    const std::string written = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_EQ(kaContains(written, kaDxfItems("0|LINE;5|40;330|1F;100|AcDbEntity;8|Walls;")), c.layerRead);
    EXPECT_EQ(kaContains(written, kaDxfItems("11|7.0;")), c.endRead);
  }
}

// A class of two markers (an arc: the circle's, then its own) takes each wherever it comes and however its bytes
// spell it, as the text they read as: the radius counts only after the circle's marker, the angles after either.
TEST_F(DxfEntityCommonGroups, EachMarkerOfAClassCountsWhereverItComes)
{
  const struct
  {
    const char* version;
    std::string body;
    bool radiusRead;
    bool anglesRead;
  } cases[] = {
      {"AC1015", "100|AcDbCircle;10|0;20|0;30|0;40|2.5;100|AcDbArc;50|10;51|80;", true, true},
      {"AC1015", "100|AcDbArc;50|10;51|80;100|AcDbCircle;10|0;20|0;30|0;40|2.5;", true, true},
      {"AC1032", "100|AcDbCircl\xC1\xA5;10|0;20|0;30|0;40|2.5;100|AcDbAr\xC1\xA3;50|10;51|80;", true, true},
      {"AC1015", "100|AcDbCircl\xC1\xA5;10|0;20|0;30|0;40|2.5;100|AcDbAr\xC1\xA3;50|10;51|80;", false, false},
      {"AC1015", "100|AcDbCircle ;10|0;20|0;30|0;40|2.5;100|AcDbArc;50|10;51|80;", false, true},
      {"AC1015", "100|AcDbArc;10|0;20|0;30|0;40|2.5;50|10;51|80;", false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(&c - cases);
    std::string text = drawing("0|ARC;5|40;330|1F;100|AcDbEntity;8|Walls;" + c.body);
    text.replace(text.find("AC1015"), 6, c.version);
    KaDbDatabasePtr pDb = readFragment(text);
    const std::string written = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_EQ(kaContains(written, kaDxfItems("40|2.5;")), c.radiusRead);
    EXPECT_EQ(kaContains(written, kaDxfItems("50|10.0;51|80.0;")), c.anglesRead);
  }
}
