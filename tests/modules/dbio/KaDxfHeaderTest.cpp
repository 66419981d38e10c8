#include "KaDb.h"
#include "KaDxfHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Case
{
  const char* name;
  bool kept;
  int firstVersion;
};

const Case kCases[] = {
    {"LUNITS", true, KaDb::kDHL_R9},
    {"CELWEIGHT", true, KaDb::kDHL_2000},
    {"MENU", true, KaDb::kDHL_R9},           // MENUNAME under its name in files
    {"MENUNAME", true, KaDb::kDHL_R12},      // the core's own name is heard too
    {"HPORIGIN", true, KaDb::kDHL_R12},      // no row: found by the core's name, held by every version
    {"CLAYER", false, KaDb::kDHL_R9},        // a record reference: carried
    {"DWGCODEPAGE", false, KaDb::kDHL_R12},  // handled with the file's encoding
    {"DIMSCALE", false, KaDb::kDHL_R9},      // dimension variables are carried
    {"HANDSEED", false, KaDb::kDHL_R12},     // no variable of the header table
    {"OBSCOLOR", false, KaDb::kDHL_2004},
    {"TDCREATE", false, KaDb::kDHL_R9},
    {"LASTSAVEDBY", false, KaDb::kDHL_2004},
    {"NOSUCHVARIABLE", false, KaDb::kDHL_R12},
    {"UCSORG", true, KaDb::kDHL_R12},
};

struct Held
{
  const char* name;
  int version;
  bool held;
};

const Held kHeld[] = {
    {"INSBASE", KaDb::kDHL_R9, true},       {"USERR5", KaDb::kDHL_R10, true},
    {"DWGCODEPAGE", KaDb::kDHL_R10, false}, {"DIMGAP", KaDb::kDHL_R9, false},
    {"VIEWCTR", KaDb::kDHL_R9, true},       {"FASTZOOM", KaDb::kDHL_R10, true},
    // Later files keep the view in the active viewport; these two came back in 2007 files.
    {"SNAPSTYLE", KaDb::kDHL_R9, true},     {"SNAPSTYLE", KaDb::kDHL_R12, false},
    {"GRIDMODE", KaDb::kDHL_2007, true},    {"CELWEIGHT", KaDb::kDHL_R14, false},
    {"CELWEIGHT", KaDb::kDHL_2000, true},
};
} // namespace

TEST(DxfHeader, EachVersionHoldsItsVariables)
{
  for (const Held& h : kHeld)
  {
    SCOPED_TRACE(std::string(h.name) + " " + std::to_string(h.version));
    EXPECT_EQ(KaDxfHeader::holds(h.name, h.version), h.held);
  }
}

TEST(DxfHeader, FileNamesReachTheVariablesTheTablesBindThemTo)
{
  for (const Case& c : kCases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KaDxfHeader::isKept(c.name), c.kept);
    EXPECT_EQ(KaDxfHeader::firstVersion(c.name), c.firstVersion);
  }
}

TEST(DxfHeader, FileVariablesComeInFileOrderWithTheirForms)
{
  int count = 0;
  std::string first;
  std::size_t insbaseGroups = 0;
  KaDxfHeader::forEachFileVariable([&](std::string_view name, int, const KaDxfGroupList::Builder& form) {
    if (count++ == 0)
      first = name;
    if (name == "INSBASE")
      insbaseGroups = form.count();
  });
  EXPECT_EQ(first, "ACADMAINTVER");
  EXPECT_EQ(insbaseGroups, 3u);
}
