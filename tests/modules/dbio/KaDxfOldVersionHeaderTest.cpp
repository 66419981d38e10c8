#include "KaDwgTestCore.h"

#include <string>

namespace
{
class KaDxfOldVersionHeaderTest : public KaDwgTestCore
{
};

const char* const kR9Drawing = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1004\n"
                               "  9\n$INSBASE\n 10\n1.0\n 20\n2.0\n 30\n5.0\n"
                               "  9\n$TDCREATE\n 40\n2451544.5\n"
                               "  9\n$VIEWCTR\n 10\n3.0\n 20\n4.0\n"
                               "  9\n$DIMSCALE\n 40\n2.0\n"
                               "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                               "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n"
                               "  0\nENDSEC\n  0\nEOF\n";

bool has(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}
} // namespace

// R9 and R10 files hold the variables they gave: nothing of theirs is left out; R9 keeps its points
// in the plane and names a Z it cannot hold.
TEST_F(KaDxfOldVersionHeaderTest, R9AndR10KeepTheirVariables)
{
  struct Case
  {
    KaDb::DwgVersion version;
    const char* insbase;
    bool zNamed;
  };
  const Case cases[] = {{KaDb::kDHL_R9, "$INSBASE\n 10\n1.0\n 20\n2.0\n  9\n", true},
                        {KaDb::kDHL_R10, "$INSBASE\n 10\n1.0\n 20\n2.0\n 30\n5.0\n  9\n", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.version);
    KaDbDatabasePtr pDb = readBytes(kR9Drawing);
    m_host.warnings.clear();
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, c.version);
    const std::string named = warningsText();
    EXPECT_TRUE(has(dxf, c.insbase)) << dxf;
    for (const char* name : {"$TDCREATE", "$VIEWCTR", "$DIMSCALE"})
    {
      EXPECT_TRUE(has(dxf, std::string("\n") + name + "\n")) << name;
      EXPECT_FALSE(has(named, std::string(name) + ":")) << named;
    }
    EXPECT_EQ(has(named, "$INSBASE: Z 5 left out, DXF AC1004 holds a point in the plane"), c.zNamed) << named;
  }
}

// A drawing with no file form gets the variables of the table that R9 holds.
TEST_F(KaDxfOldVersionHeaderTest, ANewDrawingWrittenAsR9HoldsItsVariables)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true);
  m_host.warnings.clear();
  const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R9);
  const std::string named = warningsText();
  for (const char* name : {"$INSBASE", "$LUNITS", "$ANGBASE", "$USERR5", "$PDMODE"})
  {
    EXPECT_TRUE(has(dxf, std::string("\n") + name + "\n")) << name;
    EXPECT_FALSE(has(named, std::string(name) + ":")) << named;
  }
  EXPECT_FALSE(has(dxf, "$CELWEIGHT"));
  EXPECT_TRUE(has(named, "$CELWEIGHT: left out, DXF AC1004 cannot hold it")) << named;
}

// What an R12 DWG file cannot hold is named after that file, though its R12 DXF form makes the cut.
TEST_F(KaDxfOldVersionHeaderTest, AnR12DwgLogNamesTheDwgFile)
{
  struct Case
  {
    KaDb::SaveType type;
    const char* line;
    const char* notLine;
  };
  const Case cases[] = {
      {KaDb::kDxf, "$CELWEIGHT: left out, DXF AC1009 cannot hold it", "DWG AC1009"},
      {KaDb::kDwg, "$CELWEIGHT: left out, DWG AC1009 cannot hold it", "$CELWEIGHT: left out, DXF AC1009"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    KaDbDatabasePtr pDb = m_host.createDatabase(true);
    m_host.warnings.clear();
    writeBytes(pDb.get(), c.type, KaDb::kDHL_R12);
    const std::string named = warningsText();
    EXPECT_TRUE(has(named, c.line)) << named;
    EXPECT_FALSE(has(named, c.notLine)) << named;
  }
}
