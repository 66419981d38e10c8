// Tables of DWG files from 2010 (their contents, laid out): the corpus' 2018 table read into rows, columns and
// cells as its DXF twin gives them, written back to its own version and named where another cannot take it; data
// tables under the newer class name.
#include "KaDwgTestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Groups = std::vector<std::pair<std::string, std::string>>;

// The groups of the first ACAD_TABLE of a DXF text, without its graphics and handles of its own.
Groups tableGroups(const std::string& dxf)
{
  std::istringstream in(dxf);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    const std::size_t start = line.find_first_not_of(' ');
    lines.push_back(start == std::string::npos ? std::string() : line.substr(start));
  }
  Groups out;
  std::size_t at = 0;
  while (at + 1 < lines.size() && !(lines[at] == "0" && lines[at + 1] == "ACAD_TABLE"))
    at += 2;
  for (at += 2; at + 1 < lines.size() && lines[at] != "0"; at += 2)
    if (lines[at] != "5" && lines[at] != "360" && lines[at] != "2" && lines[at] != "343")
      out.emplace_back(lines[at], lines[at + 1]);
  return out;
}

// The table's own groups, from its subclass marker on.
Groups ownGroups(const Groups& groups)
{
  const auto at = std::find(groups.begin(), groups.end(), std::make_pair(std::string("100"), std::string("AcDbTable")));
  return Groups(at, groups.end());
}

std::string fileText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The DXF names of the CLASS records of a class.
std::vector<std::string> classRecords(const std::string& dxf, const std::string& className)
{
  std::vector<std::string> names;
  for (std::size_t at = dxf.find("\nCLASS\n"); at != std::string::npos; at = dxf.find("\nCLASS\n", at + 1))
  {
    std::istringstream in(dxf.substr(at + 7, 200));
    std::string code, name, code2, cls;
    std::getline(in, code), std::getline(in, name), std::getline(in, code2), std::getline(in, cls);
    if (cls == className)
      names.push_back(name);
  }
  return names;
}

std::size_t count(const Groups& groups, const std::string& code, const std::string& value)
{
  return static_cast<std::size_t>(std::count(groups.begin(), groups.end(), std::make_pair(code, value)));
}

class KaDwgTableTest : public KaDwgTestCore
{
protected:
  bool warned(const std::string& text) const { return warningsText().find(text) != std::string::npos; }
};
} // namespace

TEST_F(KaDwgTableTest, TableOf2018ReadAndWrittenBack)
{
  const std::string path = std::string(KA_CORPUS) + "/dwg/example_2018.dwg";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  KaDbDatabasePtr pDb = readBytes(fileText(path));
  EXPECT_FALSE(warned("ACAD_TABLE")) << warningsText();
  const Groups table = tableGroups(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
  EXPECT_TRUE(warned("ACAD_TABLE handle 4F2: formats and custom data of its cells")) << warningsText();
  // Group for group as its twin: the table's flags, each value's flags and formatted text, no datum for an
  // empty value.
  const std::string twin = std::string(KA_CORPUS) + "/dxf/example_2018.dxf";
  if (std::filesystem::exists(twin))
    EXPECT_EQ(ownGroups(table), ownGroups(tableGroups(fileText(twin))));
  EXPECT_EQ(count(table, "90", "22"), 1u);
  EXPECT_EQ(count(table, "93", "6"), 7u);
  EXPECT_EQ(count(table, "93", "7"), 173u);
  EXPECT_EQ(count(table, "302", "xx"), 5u);
  EXPECT_EQ(count(table, "1", ""), 0u);
  // As the DXF twin: style, 20 rows of 9 columns, their sizes, the title cell over the whole first row.
  EXPECT_EQ(count(table, "342", "29B"), 1u);
  EXPECT_EQ(count(table, "91", "20"), 1u);
  EXPECT_EQ(count(table, "92", "9"), 1u);
  EXPECT_EQ(count(table, "141", "11.0"), 1u);
  EXPECT_EQ(count(table, "141", "9.0"), 19u);
  EXPECT_EQ(count(table, "142", "63.5"), 9u);
  EXPECT_EQ(count(table, "171", "1"), 180u);
  EXPECT_EQ(count(table, "173", "1"), 8u); // merged into the title
  EXPECT_EQ(count(table, "175", "9"), 1u);
  EXPECT_EQ(count(table, "1", "test"), 2u);
  EXPECT_EQ(count(table, "1", "xx"), 5u);

  // Its own version takes it back as read; another is named.
  m_host.warnings.clear();
  const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  EXPECT_FALSE(warned("ACAD_TABLE")) << warningsText();
  KaDbDatabasePtr pBack = readBytes(dwg);
  EXPECT_FALSE(warned("ACAD_TABLE")) << warningsText();
  EXPECT_EQ(tableGroups(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018)), table);
  m_host.warnings.clear();
  writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2013);
  EXPECT_TRUE(warned("ACAD_TABLE handle 4F2: left out")) << warningsText();
  // Before 2007 the table's own form holds its texts.
  m_host.warnings.clear();
  KaDbDatabasePtr p2004 = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2004));
  const Groups older = tableGroups(writeBytes(p2004.get(), KaDb::kDxf, KaDb::kDHL_2018));
  EXPECT_EQ(count(older, "92", "9"), 1u);
  EXPECT_EQ(count(older, "1", "test"), 2u);
  EXPECT_EQ(count(older, "1", "xx"), 5u);
  // The older DXF form has no place for the flags every newer value carries, and loses nothing without them.
  m_host.warnings.clear();
  const Groups dxf2000 = tableGroups(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000));
  EXPECT_FALSE(warned("its cells' values written as their text")) << warningsText();
  EXPECT_FALSE(warned("override flags of its cells")) << warningsText();
  EXPECT_EQ(count(dxf2000, "177", "0"), 180u);
  EXPECT_EQ(count(dxf2000, "1", "xx"), 5u);
}

// Newer files name the class of data tables DATATABLE in their CLASSES section, older ACDBDATATABLE: either
// name is read through the class, and so reaches DWG.
TEST_F(KaDwgTableTest, DataTableUnderEitherClassName)
{
  const std::string path = std::string(KA_CORPUS) + "/dxf/example_2000.dxf";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  std::ifstream in(path, std::ios::binary);
  const std::string older((std::istreambuf_iterator<char>(in)), {});
  std::string newer = older;
  for (const std::string from : {"  1\r\nACDBDATATABLE\r\n", "  0\r\nACDBDATATABLE\r\n"})
  {
    const std::size_t at = newer.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    newer.replace(at, from.size(), from.substr(0, 5) + "DATATABLE\r\n");
  }
  for (const std::string* pText : {&older, static_cast<const std::string*>(&newer)})
  {
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(*pText);
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2000);
    EXPECT_FALSE(warned("handle C34")) << warningsText();
    const std::string dxf = writeBytes(readBytes(dwg).get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_NE(dxf.find("ACDBDATATABLE\n  5\nC34\n"), std::string::npos);
    EXPECT_EQ(classRecords(dxf, "AcDbDataTable"), std::vector<std::string>{"ACDBDATATABLE"});
  }
}

// A DWG file that names the class DATATABLE: one record for it, under the name its objects are written with.
TEST_F(KaDwgTableTest, DataTableOfDwgListedOnce)
{
  const std::string path = std::string(KA_CORPUS) + "/dwg/example_2000.dwg";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  KaDbDatabasePtr pDb = readBytes(fileText(path));
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, version);
    EXPECT_EQ(classRecords(dxf, "AcDbDataTable"), std::vector<std::string>{"ACDBDATATABLE"}) << int(version);
    EXPECT_NE(dxf.find("\n  0\nACDBDATATABLE\n"), std::string::npos);
  }
}
