// Entity fields through a DWG file and back: the dimension style of leaders and tolerances, the fit data
// and flags of a spline made from fit points; the graphics entities come with, through DXF and DWG.
#include "KaDwgTestCore.h"
#include "KaDxfItems.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A 2018 drawing whose leader and tolerance name the dimension style "Arrows", with a planar spline made
// from fit points (flags 1064) that also brings its control points.
std::string drawing()
{
  return kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1032;9|$HANDSEED;5|200;0|ENDSEC;"
      "0|SECTION;2|TABLES;0|TABLE;2|DIMSTYLE;5|A;330|0;100|AcDbSymbolTable;70|1;100|AcDbDimStyleTable;71|0;"
      "0|DIMSTYLE;105|B1;330|A;100|AcDbSymbolTableRecord;100|AcDbDimStyleTableRecord;2|Arrows;70|0;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|LEADER;5|50;100|AcDbEntity;8|0;100|AcDbLeader;3|Arrows;71|1;72|0;73|3;74|1;75|0;40|1.5;41|2.5;76|2;"
      "10|0;20|0;30|0;10|5;20|5;30|0;"
      "0|TOLERANCE;5|51;100|AcDbEntity;8|0;100|AcDbFcf;3|Arrows;10|1;20|1;30|0;1|%%v0.1;"
      "0|SPLINE;5|52;100|AcDbEntity;8|0;100|AcDbSpline;70|1064;71|3;72|8;73|4;74|4;42|1e-9;43|1e-10;44|0.25;"
      "12|1;22|0;32|0;13|0;23|1;33|0;40|0;40|0;40|0;40|0;40|1;40|1;40|1;40|1;"
      "10|0;20|0;30|0;10|1;20|2;30|0;10|3;20|1;30|0;10|5;20|5;30|0;"
      "11|0;21|0;31|0;11|1;21|1.5;31|0;11|3;21|1.2;31|0;11|5;21|5;31|0;"
      "0|ENDSEC;0|EOF");
}

// The groups of the entity of a type in a DXF text, up to the next entity.
std::string entity(const std::string& dxf, const std::string& type)
{
  const std::size_t at = dxf.find("\n  0\n" + type + "\n");
  if (at == std::string::npos)
    return std::string();
  const std::size_t end = dxf.find("\n  0\n", at + 5);
  return dxf.substr(at, end == std::string::npos ? std::string::npos : end - at);
}
} // namespace

class KaDwgEntityFieldsTest : public KaDwgTestCore
{
};

TEST_F(KaDwgEntityFieldsTest, FieldsComeBackFromEveryNewerDwg)
{
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(static_cast<int>(version));
    KaDbDatabasePtr pDb = readBytes(drawing());
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
    // The spline goes in the fit form: what that leaves out is named.
    EXPECT_TRUE(kaContains(warningsText(), "SPLINE handle 52: its 4 control points left out")) << warningsText();
    EXPECT_TRUE(kaContains(warningsText(), "SPLINE handle 52: flags 40 written as 8")) << warningsText();
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(dwg);
    EXPECT_EQ(warningsText(), "");
    const std::string dxf = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    const std::string leader = entity(dxf, "LEADER");
    EXPECT_TRUE(kaContains(leader, "\n  3\nArrows\n")) << leader;
    EXPECT_TRUE(kaContains(leader, "\n 40\n1.5\n 41\n2.5\n")) << leader;
    EXPECT_TRUE(kaContains(entity(dxf, "TOLERANCE"), "\n  3\nArrows\n")) << entity(dxf, "TOLERANCE");
    const std::string spline = entity(dxf, "SPLINE");
    EXPECT_TRUE(kaContains(spline, "\n 70\n  1032\n")) << spline;
    EXPECT_TRUE(kaContains(spline, "\n 44\n0.25\n")) << spline;
    EXPECT_TRUE(kaContains(spline, "\n 12\n1.0\n 22\n0.0\n")) << spline;
    EXPECT_TRUE(kaContains(spline, "\n 13\n0.0\n 23\n1.0\n")) << spline;
    EXPECT_TRUE(kaContains(spline, "\n 11\n3.0\n 21\n1.2\n")) << spline;
  }
}

namespace
{
// A 2018 drawing with a wipeout and a line that came with graphics (groups 92 or 160 and 310).
std::string drawingWithGraphics(const char* sizeCode)
{
  return kaDxfItems(std::string("0|SECTION;2|HEADER;9|$ACADVER;1|AC1032;9|$HANDSEED;5|200;0|ENDSEC;"
                                "0|SECTION;2|ENTITIES;"
                                "0|WIPEOUT;5|60;100|AcDbEntity;8|0;") +
                    sizeCode +
                    "|8;310|0102030405060708;100|AcDbWipeout;90|0;10|0;20|0;30|0;11|1;21|0;31|0;12|0;22|1;32|0;"
                    "13|1;23|1;70|7;280|1;281|50;282|50;283|0;71|1;91|2;14|-0.5;24|-0.5;14|0.5;24|0.5;"
                    "0|LINE;5|61;100|AcDbEntity;8|0;" +
                    sizeCode + "|3;310|0A0B0C;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;0|ENDSEC;0|EOF");
}
} // namespace

TEST_F(KaDwgEntityFieldsTest, GraphicsAnEntityCameWithAreKept)
{
  for (const char* sizeCode : {"92", "160"})
  {
    SCOPED_TRACE(sizeCode);
    KaDbDatabasePtr pDb = readBytes(drawingWithGraphics(sizeCode));
    m_host.warnings.clear();
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
    const std::string r2000 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
    EXPECT_EQ(warningsText(), "");
    EXPECT_TRUE(kaContains(entity(dxf, "WIPEOUT"), "\n160\n     8\n310\n0102030405060708\n")) << entity(dxf, "WIPEOUT");
    EXPECT_TRUE(kaContains(entity(r2000, "WIPEOUT"), "\n 92\n     8\n310\n0102030405060708\n"))
        << entity(r2000, "WIPEOUT");
    // Read back from DWG and from DXF, both still hold them.
    for (const std::string* pFile : {&dwg, &dxf})
    {
      const std::string again = writeBytes(readBytes(*pFile).get(), KaDb::kDxf, KaDb::kDHL_2018);
      EXPECT_TRUE(kaContains(entity(again, "WIPEOUT"), "\n310\n0102030405060708\n")) << entity(again, "WIPEOUT");
      EXPECT_TRUE(kaContains(entity(again, "LINE"), "\n160\n     3\n310\n0A0B0C\n")) << entity(again, "LINE");
    }
  }
}

// Written as a proxy by a version without its type, an entity's graphics are the proxy's; a version
// without groups for them names what it leaves out.
TEST_F(KaDwgEntityFieldsTest, AProxyFormCarriesTheEntitysGraphics)
{
  KaDbDatabasePtr pDb = readBytes(drawingWithGraphics("160"));
  m_host.warnings.clear();
  const std::string r13 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R13);
  EXPECT_TRUE(kaContains(warningsText(), "LINE handle 61: group 310 (graphics) left out, DXF AC1012 cannot hold it"))
      << warningsText();
  EXPECT_EQ(entity(r13, "LINE").find("\n310\n"), std::string::npos) << entity(r13, "LINE");
  const std::string proxy = entity(r13, "ACAD_PROXY_ENTITY");
  EXPECT_TRUE(kaContains(proxy, "\n 92\n     8\n310\n0102030405060708\n 93\n")) << proxy;
  EXPECT_FALSE(kaContains(proxy, "\n160\n")) << proxy;
}
