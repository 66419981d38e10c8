// Proxies in DWG files: ACAD_PROXY_OBJECT and ACAD_PROXY_ENTITY records with their data, graphics and the
// kind of each reference, and objects of classes not built read as proxies standing for their class.
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDbDatabaseFiling.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
using Groups = std::vector<std::pair<std::string, std::string>>;

std::string trimmed(std::string s)
{
  s.erase(0, s.find_first_not_of(" \r"));
  s.erase(s.find_last_not_of(" \r") + 1);
  return s;
}

// The proxies of an ASCII DXF by handle: their type, then their groups from their proxy marker on.
std::map<std::string, Groups> proxiesOf(const std::string& dxf)
{
  std::map<std::string, Groups> out;
  std::istringstream lines(dxf);
  std::string code, value, type, handle;
  bool mine = false;
  while (std::getline(lines, code) && std::getline(lines, value))
  {
    code = trimmed(code);
    value = trimmed(value);
    if (code == "0")
    {
      type = value;
      handle.clear();
      mine = false;
      continue;
    }
    if (type != "ACAD_PROXY_OBJECT" && type != "ACAD_PROXY_ENTITY")
      continue;
    if (code == "5" && handle.empty())
    {
      handle = value;
      out[handle].push_back({"0", type});
    }
    else if (code == "100" && (value == "AcDbProxyObject" || value == "AcDbProxyEntity" || value == "AcDbZombieObject" ||
                               value == "AcDbZombieEntity"))
      mine = true;
    else if (mine && !handle.empty())
      out[handle].push_back({code, value});
  }
  return out;
}

// The class numbers, data and references of a proxy.
Groups proxyData(const Groups& groups)
{
  Groups out;
  for (const auto& g : groups)
    if (g.first == "0" || g.first == "90" || g.first == "91" || g.first == "93" || g.first == "310" ||
        (g.first >= "330" && g.first <= "369" && g.first.size() == 3))
      out.push_back(g);
  return out;
}

Groups without(Groups groups, std::initializer_list<const char*> codes)
{
  for (const char* c : codes)
    groups.erase(std::remove_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == c; }), groups.end());
  return groups;
}

std::string insertAfter(std::string text, const std::string& mark, const std::string& what)
{
  const std::size_t at = text.find(mark);
  EXPECT_NE(at, std::string::npos) << mark;
  if (at != std::string::npos)
    text.insert(at + mark.size(), what);
  return text;
}
} // namespace

class KaDwgProxyTest : public KaDwgTestCore
{
protected:
  // A drawing of our writer with a proxy object and a proxy entity: 41 bits of data in the form of 2018
  // (a byte, 16 bits of text, the text's size and the bit saying there is text), references of the four
  // kinds, the entity's graphics.
  std::string drawingWithProxies()
  {
    KaDbDatabasePtr pDb = newDatabase(true);
    const std::string dict = pDb->getNamedObjectsDictionaryId().getHandle().ascii().toUtf8();
    const std::string layers = pDb->getLayerTableId().getHandle().ascii().toUtf8();
    std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    const std::string object = "  0\nACAD_PROXY_OBJECT\n  5\n7F00\n330\n" + dict +
                               "\n100\nAcDbProxyObject\n 90\n499\n 91\n500\n 93\n41\n310\nAB1234100080\n330\n" + dict +
                               "\n340\n" + layers + "\n350\n0\n360\n7F02\n 94\n0\n 95\n33\n 70\n0\n"
                               "  0\nXRECORD\n  5\n7F02\n330\n7F00\n100\nAcDbXrecord\n280\n1\n  1\nowned\n";
    dxf = insertAfter(dxf, "OBJECTS\n", object);
    const std::string entity = "  0\nACAD_PROXY_ENTITY\n  5\n7F01\n100\nAcDbEntity\n  8\n0\n100\nAcDbProxyEntity\n 90\n498\n 91\n"
                               "501\n 92\n8\n310\n0102030405060708\n 93\n16\n310\nF00E\n340\n" + layers +
                               "\n 94\n0\n 95\n33\n 70\n0\n";
    return insertAfter(dxf, "ENTITIES\n", entity);
  }
};

// Every version keeps the data, graphics and references of both proxies; R13 and R14 cannot say the
// version of the data (named), and their records have no drawing and data formats.
TEST_F(KaDwgProxyTest, ProxiesComeBackFromEveryDwgVersion)
{
  KaDbDatabasePtr pSource = readBytes(drawingWithProxies());
  const std::map<std::string, Groups> before = proxiesOf(writeBytes(pSource.get(), KaDb::kDxf, KaDb::kDHL_2018));
  ASSERT_EQ(before.size(), 2u) << warningsText();
  for (KaDb::DwgVersion version : {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                   KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(static_cast<int>(version));
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pSource.get(), KaDb::kDwg, version);
    const bool old = version <= KaDb::kDHL_R14;
    const std::string text = warningsText();
    EXPECT_EQ(text.find("left out, proxies"), std::string::npos) << text;
    EXPECT_EQ(text.find("handle 7F00: the version of its data (33) left out") != std::string::npos, old) << text;
    KaDbDatabasePtr pBack = readBytes(dwg);
    const std::map<std::string, Groups> after = proxiesOf(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018));
    ASSERT_EQ(after.size(), 2u) << warningsText();
    for (const auto& [handle, groups] : before)
    {
      ASSERT_TRUE(after.count(handle)) << handle;
      if (old)
        EXPECT_EQ(without(after.at(handle), {"94", "95", "70"}), without(groups, {"94", "95", "70"})) << handle;
      else
        EXPECT_EQ(after.at(handle), groups) << handle;
    }
  }
}

// The proxy records of an R13 file give what its DXF twin gives: class numbers, the data to its bit, and
// each reference with its kind.
TEST_F(KaDwgProxyTest, CorpusProxyRecordsMatchTheirDxfTwin)
{
  const fs::path dwg = fs::path(KA_CORPUS) / "dwg" / "example_r13.dwg";
  const fs::path dxf = fs::path(KA_CORPUS) / "dxf" / "example_r13.dxf";
  if (!fs::is_regular_file(dwg) || !fs::is_regular_file(dxf))
    GTEST_SKIP() << "no corpus drawings " << dwg << " and " << dxf;
  const std::map<std::string, Groups> twin = proxiesOf(kaReadFile(dxf));
  KaDbDatabasePtr pDb = readBytes(kaReadFile(dwg));
  const std::map<std::string, Groups> ours = proxiesOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
  int matched = 0;
  for (const auto& [handle, groups] : twin)
  {
    const auto at = ours.find(handle);
    if (at == ours.end() || groups.front() != at->second.front())
      continue;
    EXPECT_EQ(proxyData(at->second), proxyData(groups)) << handle;
    ++matched;
  }
  EXPECT_GE(matched, 13);
}

// Objects of classes not built come back as proxies standing for their class: written to DXF as proxies
// (named), back to a DWG file of their version as their class with nothing named, to another version as
// proxy records (named); their data is the same each way.
TEST_F(KaDwgProxyTest, ObjectsOfClassesNotBuiltKeepTheirDataAndClass)
{
  const fs::path path = fs::path(KA_CORPUS) / "dwg" / "2000_PolyLine2D.dwg";
  if (!fs::is_regular_file(path))
    GTEST_SKIP() << "no corpus drawing " << path;
  KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
  m_host.warnings.clear();
  const std::map<std::string, Groups> first = proxiesOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
  ASSERT_FALSE(first.empty());
  std::string text = warningsText();
  // Named with what is kept and why.
  EXPECT_NE(text.find(": written as ACAD_PROXY_OBJECT with its data ("), std::string::npos) << text;
  EXPECT_NE(text.find(" references and its class's name kept as read: its class is not built here, and DXF holds such "
                      "data only in a proxy"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("carried as DWG data"), std::string::npos) << text;
  const struct
  {
    KaDb::DwgVersion version;
    bool named;
  } cases[] = {{KaDb::kDHL_2000, false}, {KaDb::kDHL_2018, true}, {KaDb::kDHL_2007, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.version));
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, c.version);
    text = warningsText();
    EXPECT_EQ(text.find("the data is that of another DWG version (2000), which only a file of that version takes as "
                        "the class's own") != std::string::npos,
              c.named) << text;
    // A proxy goes only with an owner the version cannot hold (named so).
    std::set<std::string> gone;
    for (const auto& [handle, groups] : first)
      if (const auto at = text.find("handle " + handle + ": left out"); at != std::string::npos)
      {
        EXPECT_EQ(text.find("handle " + handle + ": left out, with the object that owns it"), at) << text;
        gone.insert(handle);
      }
    KaDbDatabasePtr pBack = readBytes(dwg);
    const std::map<std::string, Groups> again = proxiesOf(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018));
    ASSERT_EQ(again.size() + gone.size(), first.size());
    // The drawing format keeps its version; the maintenance release is the written file's.
    for (const auto& [handle, groups] : first)
      if (!gone.count(handle))
        EXPECT_EQ(without(again.at(handle), {"95"}), without(groups, {"95"})) << handle;
  }
}

// A proxy's reference to an object a DXF write leaves out keeps its place as none.
TEST_F(KaDwgProxyTest, ReferencesToObjectsADxfWriteLeavesOutGoWithThem)
{
  const fs::path path = fs::path(KA_CORPUS) / "dwg" / "example_2018.dwg";
  if (!fs::is_regular_file(path))
    GTEST_SKIP() << "no corpus drawing " << path;
  KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
  m_host.warnings.clear();
  const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  std::set<std::string> left;
  for (const KaString& w : m_host.warnings)
  {
    const std::string line = w.toUtf8();
    const auto at = line.find(" handle ");
    if (at != std::string::npos && line.find(": left out") != std::string::npos)
      left.insert(line.substr(at + 8, line.find(':', at) - at - 8));
  }
  if (left.empty())
    GTEST_SKIP() << "the drawing has no object a DXF write leaves out";
  std::istringstream lines(dxf);
  std::string code, value;
  while (std::getline(lines, code) && std::getline(lines, value))
  {
    const int c = std::atoi(trimmed(code).c_str());
    if (c >= 330 && c <= 369 && left.count(trimmed(value)))
      ADD_FAILURE() << "group " << c << " names left-out handle " << trimmed(value);
  }
}

// Objects whose DWG form the corpus drawings pin read into their class, not into the proxy a class waiting
// for its form leaves.
TEST_F(KaDwgProxyTest, CorpusObjectsOfPinnedFormsReadIntoTheirClass)
{
  const struct
  {
    const char* file;
    KaUInt64 handle;
    const char* className;
  } rows[] = {{"example_2000.dwg", 0x2E2, "AcDbShSweep"},
              {"example_r14.dwg", 0x2E2, "AcDbShSweep"},
              {"example_2018.dwg", 0x2E2, "AcDbShSweep"},
              {"2000_Cone.dwg", 0x209, "AcDbAssocPersSubentManager"},
              {"example_2000.dwg", 0x2DF, "AcDbAssocPersSubentManager"},
              {"example_r14.dwg", 0x2DF, "AcDbAssocPersSubentManager"},
              {"example_2018.dwg", 0x2DF, "AcDbAssocPersSubentManager"}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.file);
    const fs::path path = fs::path(KA_CORPUS) / "dwg" / row.file;
    if (!fs::is_regular_file(path))
      GTEST_SKIP() << "no corpus drawing " << path;
    KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
    KaDbObjectPtr pObject = pDb->getKaDbObjectId(KaDbHandle(row.handle)).openObject();
    ASSERT_FALSE(pObject.isNull());
    EXPECT_EQ(pObject->isA()->name().toUtf8(), row.className);
  }
}
