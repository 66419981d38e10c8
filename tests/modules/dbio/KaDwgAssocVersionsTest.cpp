// Association networks, actions and their parameters in the form each DWG version holds: one drawing saved
// by AutoCAD as 2000 and as 2018 (example_2000 and example_2018, with their DXF twins) shows both forms.
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// The groups of each object of an ASCII DXF by handle, its type first. An action's status is left out:
// it is kept as read (the 2000 file marks the actions changed, the 2018 file not).
std::map<std::string, Groups> objectsOf(const std::string& dxf)
{
  std::map<std::string, Groups> out;
  std::istringstream lines(dxf);
  std::string code, value, type, handle;
  int statusAt = -1;
  while (std::getline(lines, code) && std::getline(lines, value))
  {
    code = trimmed(code);
    value = trimmed(value);
    if (code == "0")
    {
      type = value;
      handle.clear();
      continue;
    }
    if (code == "5" && handle.empty())
    {
      handle = value;
      out[handle].push_back({"0", type});
      continue;
    }
    if (handle.empty())
      continue;
    if (code == "100")
      statusAt = value == "AcDbAssocAction" ? 2 : -1;
    if (code == "90" && statusAt > 0 && --statusAt == 0)
      value = "*";
    out[handle].push_back({code, value});
  }
  return out;
}

// Groups alike, reals to their value rather than their digits.
bool alike(const Groups& a, const Groups& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    if (a[i].first != b[i].first)
      return false;
    if (a[i].second == b[i].second)
      continue;
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a[i].second.c_str(), &endA);
    const double y = std::strtod(b[i].second.c_str(), &endB);
    if (*endA || *endB || std::abs(x - y) > 1e-9 * std::max(1.0, std::abs(x)))
      return false;
  }
  return true;
}

std::string text(const Groups& g)
{
  std::string s;
  for (const auto& [code, value] : g)
    s += code + "=" + value + " ";
  return s;
}

class KaDwgAssocVersionsTest : public KaDwgTestCore
{
};

// Saved as the other version, DWG (read back) or DXF, the networks, the action, its body and parameters
// (whose owner the form decides, and whose head) read as AutoCAD's own file of that version gives them.
TEST_F(KaDwgAssocVersionsTest, NetworksAndActionsTakeTheFormOfTheVersionWritten)
{
  const struct
  {
    const char* from;
    KaDb::DwgVersion version;
    KaDb::SaveType type;
    const char* twin; // AutoCAD's DXF of the drawing in that version
  } rows[] = {{"example_2000.dwg", KaDb::kDHL_2018, KaDb::kDwg, "example_2018.dxf"},
              {"example_2018.dwg", KaDb::kDHL_2000, KaDb::kDwg, "example_2000.dxf"},
              {"example_2000.dwg", KaDb::kDHL_2018, KaDb::kDxf, "example_2018.dxf"},
              {"example_2018.dwg", KaDb::kDHL_2000, KaDb::kDxf, "example_2000.dxf"}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::string(row.from) + (row.type == KaDb::kDwg ? " to DWG" : " to DXF"));
    const fs::path from = fs::path(KA_CORPUS) / "dwg" / row.from;
    const fs::path twin = fs::path(KA_CORPUS) / "dxf" / row.twin;
    if (!fs::is_regular_file(from) || !fs::is_regular_file(twin))
      GTEST_SKIP() << "no corpus drawings " << from << ", " << twin;
    KaDbDatabasePtr pDb = readBytes(kaReadFile(from));
    if (row.type == KaDb::kDwg)
      pDb = readBytes(writeBytes(pDb.get(), KaDb::kDwg, row.version));
    const std::map<std::string, Groups> ours = objectsOf(writeBytes(pDb.get(), KaDb::kDxf, row.version));
    const std::map<std::string, Groups> theirs = objectsOf(kaReadFile(twin));
    // The two networks, the action, its body, the snap and vertex parameters, the plain dependency.
    for (const char* handle : {"38E", "390", "391", "392", "393", "394", "397"})
    {
      SCOPED_TRACE(handle);
      ASSERT_TRUE(ours.count(handle) && theirs.count(handle));
      EXPECT_TRUE(alike(ours.at(handle), theirs.at(handle)))
          << text(ours.at(handle)) << "\n" << text(theirs.at(handle));
    }
  }
}
} // namespace
