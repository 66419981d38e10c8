// Tables of DWG files from 2010 (their contents, laid out): the corpus' 2018 table read into rows, columns and
// cells as its DXF twin gives them, written back to its own version and named where another cannot take it; the
// own form of DWG 2007 with cell values; data tables under the newer class name.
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
  // Its contents are written as the object its round-trip record names: nothing of them is lost.
  EXPECT_FALSE(warned("ACAD_TABLE handle 4F2")) << warningsText();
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
  // The other versions from 2010 hold the same contents.
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2010, KaDb::kDHL_2013})
  {
    m_host.warnings.clear();
    KaDbDatabasePtr pOther = readBytes(writeBytes(pDb.get(), KaDb::kDwg, version));
    EXPECT_FALSE(warned("ACAD_TABLE")) << warningsText();
    EXPECT_EQ(tableGroups(writeBytes(pOther.get(), KaDb::kDxf, KaDb::kDHL_2018)), table) << int(version);
  }
  // 2007 holds the table's own form with its cells' values: the table's groups come back.
  m_host.warnings.clear();
  KaDbDatabasePtr p2007 = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2007));
  EXPECT_FALSE(warned("ACAD_TABLE handle 4F2")) << warningsText();
  EXPECT_EQ(ownGroups(tableGroups(writeBytes(p2007.get(), KaDb::kDxf, KaDb::kDHL_2018))), ownGroups(table));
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

// The text of a drawing with the first occurrence of a group after an anchor changed, in the file's line ends.
std::string edited(std::string text, std::string anchor, std::string from, std::string to)
{
  if (text.find("\r\n") != std::string::npos)
    for (std::string* p : {&anchor, &from, &to})
      for (std::size_t at = p->find('\n'); at != std::string::npos; at = p->find('\n', at + 2))
        p->insert(at, "\r");
  const std::size_t after = text.find(anchor);
  const std::size_t at = after == std::string::npos ? after : text.find(from, after);
  if (at == std::string::npos)
    return std::string();
  return text.replace(at, from.size(), to);
}

// A DXF file's table reaches DWG 2010 and later through the contents and laid-out cells its round-trip record
// names (as the corpus twin's own DWG form holds them): read back, the table is the one the DXF file gave.
TEST_F(KaDwgTableTest, TableOfDxfWrittenToDwgFrom2010)
{
  // Files of other programs give cells without the flags a writer derives (a value's state, that a cell holds a
  // value) and a text without its copy as formatted, which the DWG read makes anew: nothing is lost, nothing named,
  // and the rest (a block cell's scale, fit and alignment among it) reads back equal.
  struct Row
  {
    const char* file;
    const char* handle;
    bool derivedAnew;
  };
  const Row rows[] = {{"example_2018.dxf", "4F2", false},
                      {"example_2000.dxf", "4F2", true},
                      {"ezdxf_acad_table_simple.dxf", "9C", true},
                      {"ezdxf_acad_table_with_blk_ref.dxf", "CF", true}};
  const auto held = [](const Groups& groups, bool derivedAnew) {
    // A cell's overrides follow its row span (176), a value's flags its tag (301).
    Groups out;
    std::string before;
    for (auto g : groups)
    {
      const std::string code = g.first;
      if (derivedAnew && code == "302")
        continue;
      if (derivedAnew && ((code == "91" && before == "176") || (code == "93" && before == "301")))
        g.second = std::to_string(std::stol(g.second) & (code == "91" ? ~0x40000L : ~0x7L));
      before = code;
      out.push_back(g);
    }
    return out;
  };
  for (const Row& row : rows)
  {
    const std::string path = std::string(KA_CORPUS) + "/dxf/" + row.file;
    if (!std::filesystem::exists(path))
      GTEST_SKIP() << "no corpus at " << KA_CORPUS;
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(fileText(path));
    const Groups table = ownGroups(tableGroups(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018)));
    ASSERT_FALSE(table.empty()) << row.file;
    for (const KaDb::DwgVersion version : {KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      m_host.warnings.clear();
      const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
      EXPECT_FALSE(warned(std::string("ACAD_TABLE handle ") + row.handle + ": left out")) << row.file << "\n"
                                                                                         << warningsText();
      EXPECT_FALSE(warned("cells that its contents do not hold left out"))
          << row.file << " " << int(version) << "\n" << warningsText();
      m_host.warnings.clear();
      KaDbDatabasePtr pBack = readBytes(dwg);
      EXPECT_FALSE(warned("ACAD_TABLE handle")) << row.file << " " << int(version) << "\n" << warningsText();
      EXPECT_EQ(held(ownGroups(tableGroups(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018))), row.derivedAnew),
                held(table, row.derivedAnew))
          << row.file << " " << int(version);
    }
  }
  // As the DWG twin gives the table.
  const std::string twin = std::string(KA_CORPUS) + "/dwg/example_2018.dwg";
  if (!std::filesystem::exists(twin))
    return;
  const Groups fromTwin = tableGroups(writeBytes(readBytes(fileText(twin)).get(), KaDb::kDxf, KaDb::kDHL_2018));
  KaDbDatabasePtr pBack = readBytes(writeBytes(readBytes(fileText(std::string(KA_CORPUS) + "/dxf/example_2018.dxf")).get(),
                                               KaDb::kDwg, KaDb::kDHL_2018));
  EXPECT_EQ(ownGroups(tableGroups(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018))), ownGroups(fromTwin));
}

// DWG 2007 holds a table's own form with its cells' values as DXF 2007 gives them: the corpus' tables come back
// through it group for group as DXF 2007 gives them, with nothing named.
TEST_F(KaDwgTableTest, TableOfDxfThroughDwg2007)
{
  const std::pair<const char*, const char*> rows[] = {{"example_2018.dxf", "4F2"},
                                                      {"example_2000.dxf", "4F2"},
                                                      {"ezdxf_acad_table_simple.dxf", "9C"},
                                                      {"ezdxf_acad_table_with_blk_ref.dxf", "CF"}};
  for (const auto& [file, handle] : rows)
  {
    const std::string path = std::string(KA_CORPUS) + "/dxf/" + file;
    if (!std::filesystem::exists(path))
      GTEST_SKIP() << "no corpus at " << KA_CORPUS;
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(fileText(path));
    const Groups table = ownGroups(tableGroups(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2007)));
    ASSERT_FALSE(table.empty()) << file;
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2007);
    EXPECT_FALSE(warned(std::string("ACAD_TABLE handle ") + handle)) << file << "\n" << warningsText();
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(dwg);
    EXPECT_FALSE(warned("ACAD_TABLE")) << file << "\n" << warningsText();
    EXPECT_EQ(ownGroups(tableGroups(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2007))), table) << file;
  }
}

// What the round-trip record does not hold as files show it, or contents that no longer say what the table's own
// groups say, leave the table out of DWG from 2010, named with the reason; older DWG still takes it.
TEST_F(KaDwgTableTest, TableOfDxfWithoutFittingContentsNamed)
{
  const std::string path = std::string(KA_CORPUS) + "/dxf/ezdxf_acad_table_simple.dxf";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  const std::string text = fileText(path);
  struct Case
  {
    const char* anchor;
    const char* from;
    const char* to;
    const char* why;
  };
  const Case cases[] = {
      {"AcDbXrecord", "ACAD_ROUNDTRIP_2008_TABLE_ENTITY\n", "ACAD_ROUNDTRIP_2008_OTHER\n", "no contents of that form"},
      {"ACAD_ROUNDTRIP_2008_TABLE_ENTITY", " 70\n     2\n", " 70\n     3\n", "break settings of form 3"},
      {"ACAD_ROUNDTRIP_2008_TABLE_ENTITY", "361\n", "331\n", "without its laid-out cells"},
      {"100\nAcDbTable\n", "141\n", "141\n1", "other rows or columns"},
  };
  for (const Case& c : cases)
  {
    const std::string changed = edited(text, c.anchor, c.from, c.to);
    ASSERT_FALSE(changed.empty()) << c.from;
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(changed);
    writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
    EXPECT_TRUE(warned("ACAD_TABLE handle 9C: left out")) << c.from << "\n" << warningsText();
    EXPECT_TRUE(warned(c.why)) << c.from << "\n" << warningsText();
    m_host.warnings.clear();
    KaDbDatabasePtr pOlder = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2004));
    EXPECT_FALSE(warned("ACAD_TABLE handle 9C: left out")) << c.from << "\n" << warningsText();
  }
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
