#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbEntity.h"
#include "KaDbObjectImpl.h"
#include "KaDwgCrc.h"
#include "KaDwgR12Reader.h"
#include "KaHandleTree.h"
#include "KaDbStub.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{
void putRs(std::string& s, std::size_t at, unsigned v)
{
  s[at] = static_cast<char>(v & 0xFF), s[at + 1] = static_cast<char>(v >> 8);
}
void putRl(std::string& s, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// A field of a file set to a damaging value, and the error's text that names it.
struct FieldDamage
{
  const char* what;
  std::size_t at;
  std::uint32_t value;
  bool rl;
  const char* named;
};
// A copy of a file with a 16-bit or (rl) 32-bit field set.
std::string patched(std::string file, std::size_t at, std::uint32_t value, bool rl)
{
  if (rl)
    putRl(file, at, value);
  else
    putRs(file, at, value);
  return file;
}
void appendRd(std::string& s, double v)
{
  char b[8];
  std::memcpy(b, &v, 8);
  s.append(b, 8);
}

std::string lineRecord(char handle, const std::string& xdata = std::string())
{
  std::string line;
  line += '\x01', line += xdata.empty() ? '\x24' : '\x64', line.append(2, '\0'); // LINE, flat, with a handle
  line += '\x01', line += '\0', line += '\0', line += '\0'; // layer 1, no optional fields
  if (!xdata.empty())
  {
    line += '\x02', line.append(2, '\0'); // extended data follows
    putRs(line, line.size() - 2, static_cast<unsigned>(xdata.size()));
    line += xdata;
  }
  line += '\x01', line += handle;
  appendRd(line, 1.0), appendRd(line, 2.0), appendRd(line, 3.0), appendRd(line, 4.0);
  line.append(2, '\0'); // check sum
  putRs(line, 2, static_cast<unsigned>(line.size()));
  return line;
}
std::string jumpRecord(std::uint32_t target)
{
  std::string jump("\x12\0\x0A\0\0\0\0\0\0\0", 10);
  putRl(jump, 4, target);
  return jump;
}

// A small R12 drawing: layers "0" and "WALLS", one LINE on "WALLS" with handle 2A. With jumpBack, a jump
// after it leads to a second LINE (2B) in the extra section, whose jump goes back to jumpBack.
std::string smallDrawing(std::uint32_t jumpBack = 0, const std::string& xdata = std::string())
{
  std::string s(0x6CF, '\0');
  std::memcpy(s.data(), "AC1009", 6);
  std::string entities = lineRecord('\x2A', xdata);
  if (jumpBack)
    entities += jumpRecord(0x80000000u);
  const std::size_t start = s.size();
  s += entities;
  const std::size_t layers = s.size();
  for (const char* name : {"0", "WALLS"})
  {
    std::string r(41, '\0');
    std::memcpy(r.data() + 1, name, std::strlen(name));
    putRs(r, 33, 0xFFFF), putRs(r, 35, 7), putRs(r, 37, 0);
    s += r;
  }
  putRl(s, 0x14, static_cast<std::uint32_t>(start)), putRl(s, 0x18, static_cast<std::uint32_t>(start + entities.size()));
  putRs(s, 0x36, 41), putRs(s, 0x38, 2), putRl(s, 0x3C, static_cast<std::uint32_t>(layers));
  std::string app(37, '\0');
  std::memcpy(app.data() + 1, "KA_APP", 6);
  putRs(s, 0x512, 37), putRs(s, 0x514, 1), putRl(s, 0x518, static_cast<std::uint32_t>(s.size()));
  s += app;
  if (jumpBack)
  {
    const std::string extra = lineRecord('\x2B') + jumpRecord(jumpBack == 1 ? static_cast<std::uint32_t>(start + entities.size()) : jumpBack);
    putRl(s, 0x24, static_cast<std::uint32_t>(s.size())), putRl(s, 0x28, static_cast<std::uint32_t>(extra.size()));
    s += extra;
  }
  return s;
}

// The values of the named header variables of a DXF text, each group value trimmed.
std::map<std::string, std::vector<std::string>> headerValues(const std::string& dxf, const std::vector<std::string>& names)
{
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream in(dxf);
  std::string code, value, current;
  auto trim = [](std::string t) {
    t.erase(0, t.find_first_not_of(" \r"));
    t.erase(t.find_last_not_of(" \r") + 1);
    return t;
  };
  while (std::getline(in, code) && std::getline(in, value))
  {
    code = trim(code), value = trim(value);
    if (code == "0" && value == "ENDSEC")
      break;
    if (code == "9")
      current = std::find(names.begin(), names.end(), value) != names.end() ? value : std::string();
    else if (!current.empty())
      out[current].push_back(value);
  }
  return out;
}

// The groups of the VPORT table of a DXF text but its handles.
std::vector<std::pair<std::string, std::string>> vportGroups(const std::string& dxf)
{
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(dxf);
  std::string code, value, last;
  bool inside = false;
  while (std::getline(in, code) && std::getline(in, value))
  {
    code.erase(0, code.find_first_not_of(' '));
    if (code == "2" && value == "VPORT" && last == "TABLE")
      inside = true;
    else if (inside && code == "0" && value == "ENDTAB")
      break;
    else if (inside && code != "5")
      out.emplace_back(code, value);
    if (code == "0")
      last = value;
  }
  return out;
}

void expectSameGroups(const std::vector<std::pair<std::string, std::string>>& got,
                      const std::vector<std::pair<std::string, std::string>>& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
  {
    EXPECT_EQ(got[i].first, want[i].first) << i;
    char* end = nullptr;
    const double a = std::strtod(got[i].second.c_str(), &end), b = std::strtod(want[i].second.c_str(), nullptr);
    if (*end || got[i].second.empty())
      EXPECT_EQ(got[i].second, want[i].second) << got[i].first;
    else
      EXPECT_NEAR(a, b, 1e-6 * std::max(1.0, std::fabs(b))) << got[i].first;
  }
}

class KaDwgR12ReaderTest : public KaDwgTestCore
{
protected:
  std::map<std::string, int> entityCounts(KaDbDatabase* pDb)
  {
    std::map<std::string, int> counts;
    for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb).handleTree()); !it.done(); it.step())
    {
      KaDbStub* pStub = it.getCurrentObjectId();
      KaRxObject* pObject = pStub->getObject().get();
      auto* pBuilt = dynamic_cast<KaDbObject*>(pObject);
      if (pBuilt && pObject != pDb && KaDbObjectImpl::getImpl(pBuilt)->isEntity() && !KaDbObjectId(pStub).isErased())
        ++counts[pBuilt->isA()->dxfName().toUtf8()];
    }
    return counts;
  }
};
} // namespace

TEST_F(KaDwgR12ReaderTest, ASmallDrawingReadsItsLineWithLayerAndHandle)
{
  KaDbDatabasePtr pDb = readBytes(smallDrawing());
  EXPECT_EQ(pDb->originalFileVersion(), KaDb::kDHL_R12);
  const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(0x2A));
  KaSmartPtr<KaDbEntity> pLine = KaDbEntity::cast(id.openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->isA()->dxfName().toUtf8(), "LINE");
  EXPECT_EQ(pLine->layer().toUtf8(), "WALLS");
  const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  for (const char* part : {"\n  5\n2A\n", "\n 10\n1.0\n 20\n2.0\n", "\n 11\n3.0\n 21\n4.0\n"})
    EXPECT_NE(dxf.find(part), std::string::npos) << part << dxf;
  EXPECT_NE(warningsText().find("Section HEADER"), std::string::npos) << warningsText();
}

// A DXF group holds one line: a line break in a name becomes a space, named.
TEST_F(KaDwgR12ReaderTest, ALineBreakInANameBecomesASpace)
{
  std::string file = smallDrawing();
  file[file.find("WALLS") + 2] = '\n';
  KaDbDatabasePtr pDb = readBytes(file);
  KaSmartPtr<KaDbEntity> pLine = KaDbEntity::cast(pDb->getKaDbObjectId(KaDbHandle(0x2A)).openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->layer().toUtf8(), "WA LS");
  EXPECT_NE(warningsText().find("line breaks in names and texts replaced by spaces"), std::string::npos) << warningsText();
}

// Extended data: its items become the entity's groups; an item not read yet leaves it out, named.
TEST_F(KaDwgR12ReaderTest, ExtendedDataIsKeptOrNamed)
{
  const std::string items = std::string("\x01\0\0\0\x03" "abc\x46\x07\0", 11);
  KaDbDatabasePtr pDb = readBytes(smallDrawing(0, items));
  const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  EXPECT_NE(dxf.find("1001\nKA_APP\n1000\nabc\n1070\n     7\n"), std::string::npos) << dxf;
  m_host.warnings.clear();
  readBytes(smallDrawing(0, std::string("\x01\0\0\x63\0", 5)));
  EXPECT_NE(warningsText().find("LINE handle 2A: extended data left out, its item code 99 is not read yet"), std::string::npos)
      << warningsText();
}

TEST_F(KaDwgR12ReaderTest, DamageIsAClearErrorNamingTheSection)
{
  const std::string good = smallDrawing();
  using Row = FieldDamage;
  const Row rows[] = {
      {"entity length past its section", 0x6CF + 2, 0x7000, false, "Entities section"},
      {"entity length below its head", 0x6CF + 2, 3, false, "Entities section"},
      {"layer table beyond the file", 0x3C, 0x7FFFFFF0, true, "Table LAYER"},
      {"layer record too small", 0x36, 4, false, "Table LAYER"},
      {"entities inside the header", 0x14, 0x10, true, "File header"},
      {"entities end before they start", 0x18, 0x100, true, "File header"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    const std::string bad = patched(good, row.at, row.value, row.rl);
    try
    {
      readBytes(bad);
      ADD_FAILURE();
    }
    catch (const KaError& e)
    {
      EXPECT_NE(e.description().toUtf8().find(row.named), std::string::npos) << e.description().toUtf8();
    }
  }
  // A dimension style record smaller than its fields.
  std::string bad = good;
  putRs(bad, 0x522, 100), putRs(bad, 0x524, 1), putRl(bad, 0x528, 0x6CF);
  try
  {
    readBytes(bad);
    ADD_FAILURE();
  }
  catch (const KaError& e)
  {
    EXPECT_NE(e.description().toUtf8().find("Table DIMSTYLE: record size 100 is less than"), std::string::npos)
        << e.description().toUtf8();
  }
  // Cut anywhere: an error, never a crash or a drawing made of half the file.
  for (std::size_t n = 6; n < good.size(); n += 13)
    EXPECT_THROW(readBytes(good.substr(0, n)), KaError) << n;
}

// Header variables come from their fixed places; one that is not a finite number keeps its default, named.
TEST_F(KaDwgR12ReaderTest, HeaderVariablesAreReadFromTheirPlaces)
{
  std::string file = smallDrawing();
  auto putRd = [&](std::size_t at, double v) { std::memcpy(file.data() + at, &v, 8); };
  putRd(0xB8, 420.0), putRd(0xC0, 297.0), putRd(0x1A3, 2.5), putRd(0x132, std::nan(""));
  putRs(file, 0x164, 4), putRs(file, 0x166, 3);
  std::memcpy(file.data() + 0x194, "mymenu", 6);
  putRd(0xE0, 77.0); // the view size: R11 keeps it in its VPORT table, not here
  file[0x1F5] = 1, file[0x1F9] = 1;
  putRl(file, 0x31F, 2459714), putRl(file, 0x323, 43200000);
  putRl(file, 0x327, 2459715), putRl(file, 0x32B, 90000000); // past the day's end
  KaDbDatabasePtr pDb = readBytes(file);
  const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_CURRENT);
  const auto values = headerValues(dxf, {"$LIMMAX", "$DIMSCALE", "$LUNITS", "$LUPREC", "$MENU", "$VIEWSIZE", "$DIMTIH", "$DIMTOH", "$DIMTAD", "$TDCREATE"});
  struct Row
  {
    const char* name;
    std::vector<std::string> want;
  };
  const Row rows[] = {{"$LIMMAX", {"420.0", "297.0"}}, {"$DIMSCALE", {"2.5"}}, {"$LUNITS", {"4"}},
                      {"$LUPREC", {"3"}},              {"$MENU", {"mymenu"}},
                      {"$DIMTIH", {"1"}},              {"$DIMTOH", {"0"}},     {"$DIMTAD", {"1"}},
                      {"$TDCREATE", {"2459714.5"}}};
  for (const Row& row : rows)
  {
    if (!values.count(row.name))
    {
      ADD_FAILURE() << row.name;
      continue;
    }
    EXPECT_EQ(values.at(row.name), row.want) << row.name;
  }
  if (values.count("$VIEWSIZE"))
  {
    EXPECT_NE(values.at("$VIEWSIZE"), std::vector<std::string>{"77.0"});
  }
  EXPECT_NE(warningsText().find("$LTSCALE: its value in the DWG file is not a finite number, the default kept"), std::string::npos)
      << warningsText();
  EXPECT_NE(warningsText().find("$TDUPDATE: day 2459715 and millisecond 90000000 in the DWG file are not a time, the default kept"),
            std::string::npos)
      << warningsText();
}

// VPORT records: a deleted one (flag 0x80) is not part of the drawing; the live one keeps its view and snap.
TEST_F(KaDwgR12ReaderTest, ViewportRecordsKeepTheirViewAndADeletedOneGoes)
{
  std::string file = smallDrawing();
  putRs(file, 0x500, 253), putRs(file, 0x502, 2), putRl(file, 0x506, static_cast<std::uint32_t>(file.size()));
  for (const double height : {1.0, 42.0})
  {
    std::string r(253, '\0');
    r[0] = height == 1.0 ? '\x80' : '\0';
    std::memcpy(r.data() + 1, "*ACTIVE", 7);
    auto putRd = [&](std::size_t at, double v) { std::memcpy(r.data() + at, &v, 8); };
    putRd(51, 1.0), putRd(59, 1.0), putRd(107, 1.0), putRd(123, height), putRd(131, 5.0), putRd(139, 6.0);
    putRd(147, 1.5), putRd(155, 50.0), putRd(219, 0.5), putRd(227, 0.5), putRd(235, 2.0), putRd(243, 2.0);
    putRs(r, 181, 100), putRs(r, 187, 1);
    file += r;
  }
  KaDbDatabasePtr pDb = readBytes(file);
  const auto groups = vportGroups(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12));
  std::map<std::string, std::vector<std::string>> byCode;
  for (const auto& [code, value] : groups)
    byCode[code].push_back(value);
  EXPECT_EQ(byCode["2"], std::vector<std::string>{"*ACTIVE"});
  struct Row
  {
    const char* code;
    const char* value;
  };
  for (const Row& row : {Row{"40", "42.0"}, Row{"12", "5.0"}, Row{"22", "6.0"}, Row{"41", "1.5"}, Row{"14", "0.5"},
                         Row{"15", "2.0"}, Row{"36", "1.0"}, Row{"72", "100"}, Row{"75", "1"}})
  {
    ASSERT_EQ(byCode[row.code].size(), 1u) << row.code;
    std::string v = byCode[row.code][0];
    v.erase(0, v.find_first_not_of(' '));
    EXPECT_EQ(v, row.value) << row.code;
  }
  EXPECT_EQ(warningsText().find("Table VPORT"), std::string::npos) << warningsText();
}

// Edits leave entities in the extra section, reached by a jump record and left by one back.
TEST_F(KaDwgR12ReaderTest, JumpsTakeTheExtraSectionInPlaceAndALoopIsAnError)
{
  KaDbDatabasePtr pDb = readBytes(smallDrawing(1));
  EXPECT_FALSE(pDb->getKaDbObjectId(KaDbHandle(0x2A)).isNull());
  EXPECT_FALSE(pDb->getKaDbObjectId(KaDbHandle(0x2B)).isNull());
  try
  {
    readBytes(smallDrawing(0x6CF)); // back to the first entity, for ever
    ADD_FAILURE();
  }
  catch (const KaError& e)
  {
    EXPECT_NE(e.description().toUtf8().find("make a loop"), std::string::npos) << e.description().toUtf8();
  }
  try
  {
    readBytes(smallDrawing(0x10)); // into the header
    ADD_FAILURE();
  }
  catch (const KaError& e)
  {
    EXPECT_NE(e.description().toUtf8().find("outside the section"), std::string::npos) << e.description().toUtf8();
  }
}

// The corpus drawings of R11/R12 against their DXF twins: the same entities, but for the kinds not
// converted yet, which are left out and named.
TEST_F(KaDwgR12ReaderTest, CorpusDrawingsHoldWhatTheirDxfTwinsHold)
{
  const fs::path corpus(KA_CORPUS);
  if (!fs::exists(corpus / "dwg"))
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  struct Row
  {
    const char* name;
    std::vector<std::string> notYet; // kinds left out, each named
    int lines3d;                     // 3DLINEs of the twin, which the DWG read makes LINEs
  };
  // The DXF twins' entities without a class of their own (REPEAT, ENDREP, 3DLINE) are counted under "".
  const Row rows[] = {{"r11_entities-2d", {}, 0},
                      {"r11_entities-3d", {}, 0},
                      {"r9_entities", {}, 1},
                      {"r2.10_entities", {}, 0},
                      {"r2.10_block", {}, 0}};
  for (const auto& [name, notYet, lines3d] : rows)
  {
    SCOPED_TRACE(name);
    m_host.warnings.clear();
    KaDbDatabasePtr pDwg, pDxf;
    std::string warned;
    ASSERT_NO_THROW(pDwg = readBytes(kaReadFile(corpus / "dwg" / (std::string(name) + ".dwg"))));
    warned = warningsText();
    ASSERT_NO_THROW(pDxf = readBytes(kaReadFile(corpus / "dxf" / (std::string(name) + ".dxf"))));
    std::map<std::string, int> fromDwg = entityCounts(pDwg.get()), fromDxf = entityCounts(pDxf.get());
    if (lines3d)
    {
      fromDxf["LINE"] += lines3d;
      if ((fromDxf[""] -= lines3d) == 0)
        fromDxf.erase("");
    }
    for (const std::string& kind : notYet)
    {
      if (fromDxf.count(kind))
      {
        EXPECT_NE(warned.find(kind + " at offset"), std::string::npos) << warned;
      }
      fromDxf.erase(kind), fromDwg.erase(kind);
    }
    EXPECT_EQ(fromDwg, fromDxf) << warned;
    // The header variables read so far hold the twin's values (which the DXF gives to six digits or so).
    const std::vector<std::string> names = {"$INSBASE",  "$EXTMIN",   "$EXTMAX",    "$LIMMIN",   "$LIMMAX",  "$ORTHOMODE",
                                            "$REGENMODE", "$FILLMODE", "$QTEXTMODE", "$DRAGMODE", "$LTSCALE", "$TEXTSIZE",
                                            "$TRACEWID",  "$LUNITS",   "$LUPREC",    "$AXISMODE", "$AXISUNIT", "$SKETCHINC",
                                            "$FILLETRAD", "$AUNITS",   "$AUPREC",    "$MENU",     "$DIMSCALE", "$DIMASZ",
                                            "$DIMEXO",    "$DIMDLI",   "$DIMEXE",    "$DIMTP",    "$DIMTM",    "$DIMTXT",
                                            "$DIMCEN",    "$DIMTSZ",   "$DIMTOL",    "$DIMLIM",   "$DIMTIH",   "$DIMTOH",
                                            "$DIMSE1",    "$DIMSE2",   "$DIMTAD",    "$TDCREATE", "$DIMALTD",  "$DIMLFAC",
                                            "$CLAYER",    "$CECOLOR",  "$CELTYPE",   "$USRTIMER", "$SPLINESEGS", "$SHADEDGE",
                                            "$SHADEDIF",  "$UCSXDIR",  "$UCSYDIR",  "$MAXACTVP"};
    const std::string dwgOut = writeBytes(pDwg.get(), KaDb::kDxf, KaDb::kDHL_R12);
    const std::string dxfOut = writeBytes(pDxf.get(), KaDb::kDxf, KaDb::kDHL_R12);
    EXPECT_EQ(vportGroups(dxfOut).empty(), std::string(name).compare(0, 3, "r11") != 0); // older files have no VPORT table
    // An older drawing read from DWG has the viewport table every drawing has, written empty.
    auto vports = vportGroups(dwgOut);
    if (vportGroups(dxfOut).empty() && vports.size() == 1 && vports[0].first == "70" && std::atoi(vports[0].second.c_str()) == 0)
      vports.clear();
    expectSameGroups(vports, vportGroups(dxfOut));
    if (std::string(name).compare(0, 3, "r11") == 0)
    {
      EXPECT_EQ(entityCounts(pDwg.get())["DIMENSION"], 1);
      // The drawing is complete as read but for the model space's "*Active" view, which a file without
      // viewport records lacks: nothing else is left for the audit to make.
      m_host.warnings.clear();
      KaDbAuditInfo audit;
      audit.setFixErrors(true);
      pDwg->auditDatabase(&audit);
      const std::string text = warningsText();
      if (const std::size_t made = text.find("Created"); made != std::string::npos)
      {
        EXPECT_NE(text.find("Viewport *Active missing"), std::string::npos) << text;
        EXPECT_EQ(text.find("Created", made + 1), std::string::npos) << text;
      }
    }
    // The variables of R11/R12 files from $DIMALTD on are read from them alone.
    std::vector<std::string> held = names;
    if (std::string(name).compare(0, 3, "r11") != 0)
      held.resize(held.size() - 12);
    const auto got = headerValues(dwgOut, held);
    const auto want = headerValues(dxfOut, held);
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [var, values] : want)
    {
      ASSERT_TRUE(got.count(var)) << var;
      ASSERT_EQ(got.at(var).size(), values.size()) << var;
      for (std::size_t i = 0; i < values.size(); ++i)
      {
        char* end = nullptr;
        const double a = std::strtod(got.at(var)[i].c_str(), &end), b = std::strtod(values[i].c_str(), nullptr);
        if (*end)
          EXPECT_EQ(got.at(var)[i], values[i]) << var;
        else
          EXPECT_NEAR(a, b, var.compare(0, 3, "$TD") == 0 ? 1e-6 : 1e-6 * std::max(1.0, std::fabs(b))) << var;
      }
    }
  }
}

// A dimension style record and the dimensions naming it by number, from the corpus drawing that has them:
// the fields at known places hold the values the drawing's header gives the same variables.
TEST_F(KaDwgR12ReaderTest, DimensionStylesAndDimensionsOfACorpusDrawing)
{
  const fs::path file = fs::path(KA_CORPUS) / "dwg" / "r11_ACEB10.dwg";
  if (!fs::exists(file))
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  const std::string bytes = kaReadFile(file);
  std::vector<KaString> notes;
  const std::string dxf = KaDwgR12Reader::toDxf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), notes);
  const std::size_t at = dxf.find("0\nDIMSTYLE\n2\nSTANDARD\n");
  ASSERT_NE(at, std::string::npos);
  const std::string record = dxf.substr(at, dxf.find("0\nENDTAB", at) - at);
  for (const char* want : {"\n41\n0.18\n", "\n42\n0.0625\n", "\n43\n0.38\n", "\n140\n0.18\n", "\n141\n0.09\n",
                           "\n143\n25.4\n", "\n144\n1.0\n", "\n73\n1\n", "\n74\n1\n", "\n171\n2\n", "\n147\n0.09\n"})
    EXPECT_NE(record.find(want), std::string::npos) << want << record;
  std::size_t dimensions = 0;
  for (std::size_t p = dxf.find("0\nDIMENSION\n"); p != std::string::npos; p = dxf.find("0\nDIMENSION\n", p + 1))
    ++dimensions;
  EXPECT_EQ(dimensions, 15u);
  EXPECT_EQ(dxf.find("\n3\nSTANDARD\n13\n"), std::string::npos); // the style closes the dimension
  std::string named;
  for (const KaString& n : notes)
    named += n.toUtf8() + "\n";
  EXPECT_EQ(named.find("DIMENSION"), std::string::npos) << named;
  EXPECT_EQ(named.find("item code 5"), std::string::npos) << named;
}

namespace
{
// One entity record of a file before R11 (no check sum): layer 0, flag 0, the optional fields and the body.
std::string oldRecord(unsigned type, unsigned opts, const std::string& body)
{
  std::string r(8, '\0');
  r[0] = static_cast<char>(type);
  putRs(r, 4, 0), putRs(r, 6, opts);
  r += body;
  putRs(r, 2, static_cast<unsigned>(r.size()));
  return r;
}

std::string doubles(std::initializer_list<double> values)
{
  std::string s;
  for (double v : values)
    appendRd(s, v);
  return s;
}

// A drawing of the given version ("AC2.10" or "AC1004") holding the given entity records alone.
std::string oldDrawing(const char* version, const std::string& entities)
{
  std::string s(0x5E, '\0');
  std::memcpy(s.data(), version, 6);
  putRl(s, 0x14, static_cast<std::uint32_t>(s.size())), putRl(s, 0x18, static_cast<std::uint32_t>(s.size() + entities.size()));
  return s + entities;
}

std::string oldToDxf(const std::string& file, std::string& named)
{
  std::vector<KaString> notes;
  const std::string dxf = KaDwgR12Reader::toDxf(reinterpret_cast<const unsigned char*>(file.data()), file.size(), notes);
  for (const KaString& n : notes)
    named += n.toUtf8() + "\n";
  const std::size_t at = dxf.find("2\nENTITIES\n");
  return at == std::string::npos ? std::string() : dxf.substr(at + 11, dxf.find("0\nENDSEC\n", at) - at - 11);
}
} // namespace

// REPEAT and ENDREP of R2.10 (the counts, then the spacings) and an older 3DLINE, which files from R11 on
// hold as a LINE. Spacings that differ are named: no drawing at hand shows their order.
TEST(KaDwgR12OldEntities, RepeatEndrepAndThreeDLineAreRead)
{
  std::string repeat = oldRecord(5, 0, ""), point = oldRecord(2, 0, doubles({1.0, 7.0}));
  std::string counts(4, '\0');
  putRs(counts, 0, 3), putRs(counts, 2, 2);
  std::string named;
  const std::string equal = oldToDxf(oldDrawing("AC2.10", repeat + point + oldRecord(6, 0, counts + doubles({1.0, 1.0}))), named);
  EXPECT_EQ(equal, "0\nREPEAT\n8\n0\n0\nPOINT\n8\n0\n10\n1.0\n20\n7.0\n30\n0.0\n0\nENDREP\n8\n0\n70\n3\n71\n2\n40\n1.0\n41\n1.0\n");
  EXPECT_EQ(named.find("left out"), std::string::npos) << named;
  EXPECT_EQ(named.find("spacings"), std::string::npos) << named;
  named.clear();
  const std::string differ = oldToDxf(oldDrawing("AC1004", repeat + oldRecord(6, 0, counts + doubles({0.5, 2.0}))), named);
  EXPECT_NE(differ.find("0\nENDREP\n8\n0\n70\n3\n71\n2\n40\n0.5\n41\n2.0\n"), std::string::npos) << differ;
  EXPECT_NE(named.find("ENDREP at offset 0x66: spacings"), std::string::npos) << named;
  named.clear();
  // Optional fields not shown by any drawing leave it out, named.
  EXPECT_EQ(oldToDxf(oldDrawing("AC2.10", oldRecord(6, 0x01, counts + doubles({1.0, 1.0}))), named), "");
  EXPECT_NE(named.find("ENDREP at offset 0x5E: left out, its optional fields 0x1"), std::string::npos) << named;
  named.clear();
  // A 3DLINE: its second point's z where the optional field's bit 0x02 says.
  const std::string line = oldToDxf(oldDrawing("AC1004", oldRecord(21, 0x02, doubles({5.0, 9.0, 6.0, 10.0, 1.0}))), named);
  EXPECT_EQ(line, "0\nLINE\n8\n0\n10\n5.0\n20\n9.0\n11\n6.0\n21\n10.0\n31\n1.0\n");
  EXPECT_NE(named.find("3DLINE at offset 0x5E: read as a LINE"), std::string::npos) << named;
}

// The R9 drawing's DIMENSION holds what its DXF twin gives: flat points, type, text, extension lines.
TEST(KaDwgR12OldEntities, AnR9DimensionHoldsItsTwinsValues)
{
  const fs::path file = fs::path(KA_CORPUS) / "dwg" / "r9_entities.dwg";
  if (!fs::exists(file))
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  std::string named;
  const std::string ents = oldToDxf(kaReadFile(file), named);
  std::istringstream in(ents);
  std::vector<std::pair<std::string, std::string>> got;
  std::string code, value;
  bool inside = false;
  while (std::getline(in, code) && std::getline(in, value))
    if (code == "0")
      inside = value == "DIMENSION";
    else if (inside)
      got.emplace_back(code, value);
  expectSameGroups(got, {{"8", "0"}, {"2", "*D2"}, {"10", "8.0"}, {"20", "8.0"}, {"11", "7.5"}, {"21", "8.5"}, {"70", "1"},
                         {"1", " "}, {"13", "6.0"}, {"23", "8.0"}, {"14", "7.0"}, {"24", "7.0"}});
  EXPECT_EQ(named.find("DIMENSION"), std::string::npos) << named;
}

// A SHAPE: its place, size and rotation; its number and shape file named, DXF names a shape instead. The
// bytes are those of the corpus drawings' shape.
TEST(KaDwgR12OldEntities, AShapeKeepsItsPlaceAndNamesItsNumber)
{
  std::string body = doubles({6.0, 6.0, 1.0});
  body += '\x83', body += doubles({3.14159265358979323846 / 2.0}), body += '\x01';
  std::string named;
  const std::string shape = oldToDxf(oldDrawing("AC1004", oldRecord(4, 0x03, body)), named);
  EXPECT_EQ(shape, "0\nSHAPE\n8\n0\n10\n6.0\n20\n6.0\n40\n1.0\n2\n\n50\n90.0\n");
  EXPECT_NE(named.find("SHAPE at offset 0x5E: its name left empty, it is shape 131 of the shape file of style number 1, not in "
                       "the table,"),
            std::string::npos)
      << named;
  named.clear();
  EXPECT_EQ(oldToDxf(oldDrawing("AC1004", oldRecord(4, 0x07, body)), named), "");
  EXPECT_NE(named.find("SHAPE at offset 0x5E: left out, its optional fields 0x4 are not read yet"), std::string::npos) << named;
}

// The corpus drawing's paper-space viewport: its center, size and number, its view in its extended data.
TEST(KaDwgR12OldEntities, AViewportOfACorpusDrawing)
{
  const fs::path file = fs::path(KA_CORPUS) / "dwg" / "r11_ACEB10.dwg";
  if (!fs::exists(file))
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  std::string named;
  const std::string ents = oldToDxf(kaReadFile(file), named);
  const std::size_t at = ents.find("0\nVIEWPORT\n");
  ASSERT_NE(at, std::string::npos) << named;
  const std::string viewport = ents.substr(at, ents.find("\n1002\n}\n", at) - at); // through its view
  for (const char* want : {"5\n15E\n", "67\n1\n", "10\n28.56607142857143\n20\n17.0\n30\n0.0\n40\n57.13214285714286\n41\n34.0\n68\n1\n69\n1\n",
                           "1000\nMVIEW\n", "1040\n34.0\n1040\n28.56607142857143\n1040\n17.0\n"})
    EXPECT_NE(viewport.find(want), std::string::npos) << want << viewport;
  EXPECT_EQ(named.find("VIEWPORT"), std::string::npos) << named;
}

namespace
{
constexpr double kHalfPi = 3.14159265358979323846 / 2.0;
constexpr std::size_t kAc140Entities = 0x202;

// One entity of an R1.4 file: its type (negated when erased), its layer, the fields of its type.
std::string ac140Record(int type, unsigned layer, const std::string& fields)
{
  std::string r(4, '\0');
  putRs(r, 0, static_cast<unsigned>(type) & 0xFFFF), putRs(r, 2, layer);
  return r + fields;
}
std::string ac140Text(const std::string& text)
{
  std::string s(2, '\0');
  putRs(s, 0, static_cast<unsigned>(text.size()));
  return s + text;
}
std::string ac140Short(unsigned v)
{
  std::string s(2, '\0');
  putRs(s, 0, v);
  return s;
}

// An R1.4 drawing of the given entities: layer 0 colored 7 and current, the other layers never set.
std::string ac140Drawing(const std::vector<std::string>& records)
{
  std::string s(kAc140Entities, '\0');
  std::memcpy(s.data(), "AC1.40", 6);
  for (unsigned i = 0; i < 128; ++i)
    putRs(s, 0xC8 + 2 * i, i == 0 ? 7 : 255);
  for (const std::string& r : records)
    s += r;
  putRl(s, 0x24, static_cast<std::uint32_t>(s.size())), putRs(s, 0x28, static_cast<unsigned>(records.size()));
  return s;
}

std::string ac140ToDxf(const std::string& file, std::string& named)
{
  std::vector<KaString> notes;
  const std::string dxf = KaDwgR12Reader::toDxf(reinterpret_cast<const unsigned char*>(file.data()), file.size(), notes);
  for (const KaString& n : notes)
    named += n.toUtf8() + "\n";
  return dxf;
}

// The groups of a DXF text's section, between its name and its ENDSEC.
std::string sectionOf(const std::string& dxf, const std::string& name)
{
  const std::size_t at = dxf.find("2\n" + name + "\n");
  if (at == std::string::npos)
    return std::string();
  const std::size_t from = at + name.size() + 3;
  return dxf.substr(from, dxf.find("0\nENDSEC\n", from) - from);
}
} // namespace

// Each kind of entity an R1.4 file holds, alone or with those it goes with, as its R12 groups; what R12 cannot
// hold as it is, named.
TEST(KaDwgAc140, EachEntityKindBecomesItsR12Groups)
{
  const std::string line = doubles({2.0, 3.0, 3.0, 4.0}), corners = doubles({7.0, 1.0, 8.0, 2.0, 7.0, 3.0, 8.0, 4.0});
  const std::string cornerGroups = "10\n7.0\n20\n1.0\n11\n8.0\n21\n2.0\n12\n7.0\n22\n3.0\n13\n8.0\n23\n4.0\n";
  struct Row
  {
    const char* what;
    std::vector<std::string> records;
    std::string entities;        // the ENTITIES section, exactly
    const char* section;         // another section, holding `holds`
    std::string holds;
    const char* named;           // a note, or nullptr for none that leaves something out
  };
  const Row rows[] = {
      {"LINE", {ac140Record(1, 0, line)}, "0\nLINE\n8\n0\n10\n2.0\n20\n3.0\n11\n3.0\n21\n4.0\n", nullptr, "", nullptr},
      {"POINT", {ac140Record(2, 0, doubles({1.0, 2.0}))}, "0\nPOINT\n8\n0\n10\n1.0\n20\n2.0\n", nullptr, "", nullptr},
      {"CIRCLE", {ac140Record(3, 0, doubles({3.0, 1.0, 1.5}))}, "0\nCIRCLE\n8\n0\n10\n3.0\n20\n1.0\n40\n1.5\n", nullptr, "", nullptr},
      {"ARC", {ac140Record(8, 0, doubles({5.0, 5.0, 1.0, kHalfPi, 0.0}))},
       "0\nARC\n8\n0\n10\n5.0\n20\n5.0\n40\n1.0\n50\n90.0\n51\n0.0\n", nullptr, "", nullptr},
      {"TEXT", {ac140Record(7, 0, doubles({1.0, 4.0, 0.75, kHalfPi}) + ac140Text("FOO"))},
       "0\nTEXT\n8\n0\n10\n1.0\n20\n4.0\n40\n0.75\n1\nFOO\n50\n90.0\n", nullptr, "", nullptr},
      {"TEXT of two lines", {ac140Record(7, 0, doubles({1.0, 4.0, 0.75, 0.0}) + ac140Text("F\nO"))},
       "0\nTEXT\n8\n0\n10\n1.0\n20\n4.0\n40\n0.75\n1\nF O\n50\n0.0\n", nullptr, "",
       "Section ENTITIES: 1 line breaks in names and texts replaced by spaces"},
      {"TRACE", {ac140Record(9, 0, corners)}, "0\nTRACE\n8\n0\n" + cornerGroups, nullptr, "", nullptr},
      {"SOLID", {ac140Record(11, 0, corners)}, "0\nSOLID\n8\n0\n" + cornerGroups, nullptr, "", nullptr},
      {"LOAD and SHAPE",
       {ac140Record(10, 0, ac140Text("ES")), ac140Record(4, 0, doubles({6.0, 6.0, 1.0, kHalfPi}) + ac140Short(131))},
       "0\nSHAPE\n8\n0\n10\n6.0\n20\n6.0\n40\n1.0\n2\n\n50\n90.0\n", "TABLES", "0\nSTYLE\n2\n\n70\n1\n3\nES\n",
       "SHAPE at offset 0x20A: its name left empty, it is shape 131 of shape file 1 (\"ES\"), loaded last before it"},
      {"SHAPEs of two files, the first loaded again",
       {ac140Record(10, 0, ac140Text("ES")), ac140Record(10, 0, ac140Text("GR")), ac140Record(10, 0, ac140Text("ES")),
        ac140Record(4, 0, doubles({6.0, 6.0, 1.0, 0.0}) + ac140Short(1)), ac140Record(4, 0, doubles({6.0, 6.0, 1.0, 0.0}) + ac140Short(2))},
       "0\nSHAPE\n8\n0\n10\n6.0\n20\n6.0\n40\n1.0\n2\n\n50\n0.0\n0\nSHAPE\n8\n0\n10\n6.0\n20\n6.0\n40\n1.0\n2\n\n50\n0.0\n",
       "TABLES", "3\nES\n0\nSTYLE\n2\n\n70\n1\n3\nGR\n",
       "it is shape 1 of shape file 1 (\"ES\"), loaded last before it, which is not read (DXF names a shape by its name)\n"
       "SHAPE at offset 0x240: its name left empty, it is shape 2 of shape file 1, loaded last"},
      {"REPEAT and ENDREP",
       {ac140Record(5, 0, ""), ac140Record(2, 0, doubles({1.0, 7.0})), ac140Record(6, 0, ac140Short(3) + ac140Short(2) + doubles({1.0, 1.0}))},
       "0\nREPEAT\n8\n0\n0\nPOINT\n8\n0\n10\n1.0\n20\n7.0\n0\nENDREP\n8\n0\n70\n3\n71\n2\n40\n1.0\n41\n1.0\n", nullptr, "", nullptr},
      {"BLOCK, its LINE, ENDBLK and an INSERT",
       {ac140Record(12, 0, ac140Text("B1") + doubles({6.0, 1.0})), ac140Record(1, 0, line), ac140Record(13, 0, ""),
        ac140Record(14, 0, ac140Text("B1") + doubles({6.0, 1.0, 0.5, 0.5, kHalfPi}))},
       "0\nINSERT\n8\n0\n2\nB1\n10\n6.0\n20\n1.0\n41\n0.5\n42\n0.5\n50\n90.0\n", "BLOCKS",
       "0\nBLOCK\n8\n0\n2\nB1\n10\n6.0\n20\n1.0\n70\n0\n0\nLINE\n8\n0\n10\n2.0\n20\n3.0\n11\n3.0\n21\n4.0\n0\nENDBLK\n8\n0\n", nullptr},
      {"an erased LINE", {ac140Record(-1, 0, line), ac140Record(2, 0, doubles({1.0, 2.0}))},
       "0\nPOINT\n8\n0\n10\n1.0\n20\n2.0\n", nullptr, "", nullptr},
      {"a layer never set", {ac140Record(2, 5, doubles({1.0, 2.0}))}, "0\nPOINT\n8\n5\n10\n1.0\n20\n2.0\n", "TABLES",
       "0\nLAYER\n2\n5\n70\n0\n62\n7\n", "LAYER \"5\": its color is not set in the DWG file, 7 (white) given"},
      {"a layer past the 128", {ac140Record(2, 200, doubles({1.0, 2.0}))}, "0\nPOINT\n8\n0\n10\n1.0\n20\n2.0\n", nullptr, "",
       "POINT at offset 0x202: layer number 200 is not one of the 128 of the file, put on layer 0"},
      {"a number not finite", {ac140Record(2, 0, doubles({std::nan(""), 2.0}))}, "", nullptr, "",
       "POINT at offset 0x202: left out, a number in it is not finite"},
      {"an INSERT of no block", {ac140Record(14, 0, ac140Text("NOPE") + doubles({0.0, 0.0, 1.0, 1.0, 0.0}))}, "", nullptr, "",
       "INSERT at offset 0x202: left out, it inserts the block \"NOPE\", which no BLOCK before it defines"},
      {"a BLOCK not finite",
       {ac140Record(12, 0, ac140Text("B1") + doubles({std::nan(""), 0.0})), ac140Record(1, 0, line), ac140Record(13, 0, "")},
       "", "BLOCKS", "", "BLOCK at offset 0x202: left out with its 1 entities, a number in it is not finite"},
      {"an ENDBLK alone", {ac140Record(13, 0, "")}, "", nullptr, "", "ENDBLK at offset 0x202: left out, no block is open"},
      {"a block defined twice",
       {ac140Record(12, 0, ac140Text("B1") + doubles({0.0, 0.0})), ac140Record(13, 0, ""),
        ac140Record(12, 0, ac140Text("B1") + doubles({0.0, 0.0})), ac140Record(1, 0, line), ac140Record(13, 0, "")},
       "", "BLOCKS", "0\nBLOCK\n8\n0\n2\nB1\n10\n0.0\n20\n0.0\n70\n0\n0\nENDBLK\n8\n0\n",
       "BLOCK at offset 0x21E: left out with its 1 entities, the block \"B1\" is defined before it"},
      {"a block defined twice, its names told apart by case alone",
       {ac140Record(12, 0, ac140Text("B1") + doubles({0.0, 0.0})), ac140Record(13, 0, ""),
        ac140Record(12, 0, ac140Text("b1") + doubles({0.0, 0.0})), ac140Record(1, 0, line), ac140Record(13, 0, "")},
       "", "BLOCKS", "0\nBLOCK\n8\n0\n2\nB1\n10\n0.0\n20\n0.0\n70\n0\n0\nENDBLK\n8\n0\n",
       "BLOCK at offset 0x21E: left out with its 1 entities, the block \"b1\" is defined before it"},
      {"a block inserting itself",
       {ac140Record(12, 0, ac140Text("B1") + doubles({0.0, 0.0})), ac140Record(14, 0, ac140Text("b1") + doubles({0.0, 0.0, 1.0, 1.0, 0.0})),
        ac140Record(1, 0, line), ac140Record(13, 0, ""), ac140Record(14, 0, ac140Text("B1") + doubles({0.0, 0.0, 1.0, 1.0, 0.0}))},
       "0\nINSERT\n8\n0\n2\nB1\n10\n0.0\n20\n0.0\n41\n1.0\n42\n1.0\n50\n0.0\n", "BLOCKS",
       "0\nBLOCK\n8\n0\n2\nB1\n10\n0.0\n20\n0.0\n70\n0\n0\nLINE\n",
       "INSERT at offset 0x21A: left out, it inserts the block \"b1\" it is part of"},
      {"a block named as the model space's",
       {ac140Record(12, 0, ac140Text("*MODEL_SPACE") + doubles({0.0, 0.0})), ac140Record(1, 0, line), ac140Record(13, 0, ""),
        ac140Record(14, 0, ac140Text("*MODEL_SPACE") + doubles({0.0, 0.0, 1.0, 1.0, 0.0}))},
       "", "BLOCKS", "",
       "BLOCK at offset 0x202: left out with its 1 entities, its name is that of a layout's block"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    std::string named;
    const std::string dxf = ac140ToDxf(ac140Drawing(row.records), named);
    EXPECT_EQ(sectionOf(dxf, "ENTITIES"), row.entities);
    if (row.section)
    {
      EXPECT_NE(sectionOf(dxf, row.section).find(row.holds), std::string::npos) << sectionOf(dxf, row.section);
    }
    if (row.named)
    {
      EXPECT_NE(named.find(row.named), std::string::npos) << named;
    }
    else
    {
      EXPECT_EQ(named.find("left out"), std::string::npos) << named;
      EXPECT_EQ(named.find("layer number"), std::string::npos) << named;
    }
  }
}

// A damaged or cut R1.4 file fails naming its part, the way the files of later versions do.
TEST(KaDwgAc140, DamageIsAClearErrorNamingTheSection)
{
  const std::vector<std::string> records = {ac140Record(2, 0, doubles({1.0, 2.0})),
                                            ac140Record(7, 0, doubles({1.0, 4.0, 0.75, 0.0}) + ac140Text("FOO")),
                                            ac140Record(12, 0, ac140Text("B1") + doubles({0.0, 0.0})), ac140Record(13, 0, "")};
  const std::string good = ac140Drawing(records);
  std::string named;
  ASSERT_NO_THROW(ac140ToDxf(good, named));
  auto expectFails = [](const std::string& bad, const std::string& part) {
    try
    {
      std::string ignored;
      ac140ToDxf(bad, ignored);
      ADD_FAILURE() << "read";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eDwgNeedsRecovery);
      EXPECT_NE(e.description().toUtf8().find(part), std::string::npos) << e.description().toUtf8();
    }
  };
  // Cut at each part's boundary and anywhere in between: the header's end of the entities lies past the file.
  std::vector<std::size_t> cuts = {6, 0x24, 0x2A, kAc140Entities - 1};
  std::size_t at = kAc140Entities;
  for (const std::string& r : records)
    cuts.push_back(at), cuts.push_back(at + 3), cuts.push_back(at + r.size() - 1), at += r.size();
  for (std::size_t n : cuts)
  {
    SCOPED_TRACE(n);
    expectFails(good.substr(0, n), "File header");
  }
  for (std::size_t n = 6; n < good.size(); ++n)
  {
    std::string ignored;
    EXPECT_THROW(ac140ToDxf(good.substr(0, n), ignored), KaError) << n;
  }
  using Row = FieldDamage;
  const std::size_t text = kAc140Entities + records[0].size();
  const Row rows[] = {
      {"entities end in the header", 0x24, 0x100, true, "File header: the entities section"},
      {"entities end past the file", 0x24, 0xFFFFFFF0u, true, "File header: the entities section"},
      {"entities end inside an entity", 0x24, static_cast<std::uint32_t>(text + 3), true, "Entities section: data ends"},
      {"entities end before the last", 0x24, static_cast<std::uint32_t>(text), true, "Entities section: the file header counts 4 entities, 1 are there"},
      {"more counted than there are", 0x28, 5, false, "Entities section: the file header counts 5 entities, 4 are there"},
      {"a type of no known fields", text, 15, false, "Entities section: entity at offset 0x216 has type 15"},
      {"a type of no known fields, erased", text, 0xFFF1, false, "Entities section: entity at offset 0x216 has type -15"},
      {"a text longer than the section", text + 4 + 32, 0x7FFF, false, "Entities section: data ends"},
      {"a block with no end", good.size() - 4, 5, false, "Entities section: the block \"B1\" of offset 0x23F has no ENDBLK"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    const std::string bad = patched(good, row.at, row.value, row.rl);
    expectFails(bad, row.named);
  }
  const std::string block = ac140Record(12, 0, ac140Text("B1") + doubles({0.0, 0.0}));
  expectFails(ac140Drawing({block, block, ac140Record(13, 0, "")}),
              "Entities section: BLOCK at offset 0x21A opens a block inside the block \"B1\" of offset 0x202");
}

// The corpus R1.4 drawing against its twin, the text the program of its time wrote (no DXF file: a record is
// a line "NAME,1", then its values): the same entities, in blocks and out, on the same layer at the same places;
// the header values the twin gives.
TEST_F(KaDwgR12ReaderTest, TheCorpusR14DrawingHoldsWhatItsTwinHolds)
{
  const fs::path corpus(KA_CORPUS);
  const fs::path dwg = corpus / "dwg" / "r1.4_entities.dwg", twin = corpus / "dxf" / "r1.4_entities.dxf";
  if (!fs::exists(dwg) || !fs::exists(twin))
    GTEST_SKIP() << "no R1.4 drawing at " << KA_CORPUS;
  struct Record
  {
    std::string kind;
    std::vector<double> numbers;
    std::vector<std::string> texts;
  };
  std::vector<Record> told;
  {
    std::istringstream in(kaReadFile(twin));
    std::string line;
    while (std::getline(in, line))
    {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (line.size() > 2 && line.compare(line.size() - 2, 2, ",1") == 0 && std::isupper(static_cast<unsigned char>(line[0])))
        told.push_back({line.substr(0, line.size() - 2), {}, {}});
      else if (!told.empty() && !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-'))
      {
        std::istringstream values(line);
        std::string v;
        while (std::getline(values, v, ','))
          told.back().numbers.push_back(std::strtod(v.c_str(), nullptr));
      }
      else if (!told.empty() && !line.empty() && line[0] != ',')
        told.back().texts.push_back(line);
    }
  }
  std::map<std::string, Record> header;
  // The groups of each entity the twin gives, in the order of its values; what follows them in the twin's last
  // record is a stray line of layer colors.
  const std::map<std::string, std::vector<int>> kCodes = {
      {"POINT", {10, 20}},   {"LINE", {10, 20, 11, 21}},    {"ARC", {10, 20, 40, 50, 51}}, {"CIRCLE", {10, 20, 40}},
      {"TEXT", {10, 20, 40, 50}}, {"TRACE", {10, 20, 11, 21, 12, 22, 13, 23}}, {"SOLID", {10, 20, 11, 21, 12, 22, 13, 23}},
      {"REPEAT", {}}, {"ENDREP", {70, 71, 40, 41}}, {"BLOCK", {10, 20}}, {"ENDBLK", {}}, {"INSERT", {10, 20, 41, 42, 50}},
      {"SHAPE", {10, 20, 40, 50}}};
  std::vector<Record> wantEntities, wantBlocks;
  bool inBlock = false;
  std::string shapeFile;
  for (const Record& r : told)
  {
    if (r.kind == "LOAD")
      shapeFile = r.texts.at(0);
    else if (!kCodes.count(r.kind))
      header[r.kind] = r;
    else
    {
      inBlock = inBlock || r.kind == "BLOCK";
      (inBlock ? wantBlocks : wantEntities).push_back(r);
      inBlock = inBlock && r.kind != "ENDBLK";
    }
  }
  ASSERT_EQ(wantEntities.size(), 12u);
  ASSERT_EQ(wantBlocks.size(), 3u);
  std::string named;
  const std::string dxf = ac140ToDxf(kaReadFile(dwg), named);
  const std::string layer = std::to_string(static_cast<int>(header.at("LAYER").numbers.at(0)));
  // The twin names no layer of an entity: they are all on the current layer.
  auto compare = [&](const std::string& section, const std::vector<Record>& want) {
    std::istringstream in(sectionOf(dxf, section));
    std::vector<std::pair<std::string, std::multimap<int, std::string>>> got;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
      if (code == "0")
        got.push_back({value, {}});
      else
        got.back().second.emplace(std::stoi(code), value);
    ASSERT_EQ(got.size(), want.size()) << section;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
      SCOPED_TRACE(want[i].kind + " " + std::to_string(i));
      EXPECT_EQ(got[i].first, want[i].kind);
      const auto& groups = got[i].second;
      ASSERT_EQ(groups.count(8), 1u);
      EXPECT_EQ(groups.find(8)->second, layer);
      const std::vector<int>& codes = kCodes.at(want[i].kind);
      ASSERT_GE(want[i].numbers.size(), codes.size());
      for (std::size_t k = 0; k < codes.size(); ++k)
      {
        ASSERT_EQ(groups.count(codes[k]), 1u) << codes[k];
        EXPECT_NEAR(std::strtod(groups.find(codes[k])->second.c_str(), nullptr), want[i].numbers[k], 1e-5) << codes[k];
      }
      if (want[i].kind == "TEXT" || want[i].kind == "BLOCK" || want[i].kind == "INSERT")
      {
        const int code = want[i].kind == "TEXT" ? 1 : 2;
        ASSERT_EQ(groups.count(code), 1u);
        EXPECT_EQ(groups.find(code)->second, want[i].texts.at(0));
      }
      if (want[i].kind == "SHAPE")
      {
        EXPECT_NE(named.find("it is shape " + std::to_string(static_cast<int>(want[i].numbers.at(4))) + " of shape file 1 (\"" +
                             shapeFile + "\")"),
                  std::string::npos)
            << named;
      }
    }
  };
  compare("ENTITIES", wantEntities);
  compare("BLOCKS", wantBlocks);
  EXPECT_NE(sectionOf(dxf, "TABLES").find("0\nSTYLE\n2\n\n70\n1\n3\n" + shapeFile + "\n"), std::string::npos);
  // The twin gives extents and limits as x from, x to, y from, y to.
  auto number = [&](const char* kind, std::size_t i) { return std::to_string(header.at(kind).numbers.at(i)); };
  const std::map<std::string, std::vector<std::string>> wantHeader = {
      {"$EXTMIN", {number("EXTENTS", 0), number("EXTENTS", 2)}}, {"$EXTMAX", {number("EXTENTS", 1), number("EXTENTS", 3)}},
      {"$LIMMIN", {number("LIMITS", 0), number("LIMITS", 2)}},   {"$LIMMAX", {number("LIMITS", 1), number("LIMITS", 3)}},
      {"$VIEWCTR", {number("DWGVIEW", 0), number("DWGVIEW", 1)}}, {"$VIEWSIZE", {number("DWGVIEW", 2)}},
      {"$SNAPMODE", {number("MODERES", 0)}}, {"$SNAPUNIT", {number("MODERES", 1), number("MODERES", 1)}},
      {"$GRIDMODE", {number("MODEGRID", 0)}}, {"$GRIDUNIT", {number("MODEGRID", 1), number("MODEGRID", 1)}},
      {"$ORTHOMODE", {number("MODEORTHO", 0)}}, {"$FILLMODE", {number("MODEFILL", 0)}},
      {"$TEXTSIZE", {number("TXTSIZE", 0)}}, {"$TRACEWID", {number("TRACEWID", 0)}}, {"$CLAYER", {layer}}};
  std::vector<std::string> names;
  for (const auto& [name, values] : wantHeader)
    names.push_back(name);
  const auto got = headerValues(dxf, names);
  for (const auto& [name, values] : wantHeader)
  {
    ASSERT_TRUE(got.count(name)) << name;
    ASSERT_EQ(got.at(name).size(), values.size()) << name;
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_NEAR(std::strtod(got.at(name)[i].c_str(), nullptr), std::strtod(values[i].c_str(), nullptr), 1e-5) << name;
  }
  // The twin's base point is the default, which the drawing keeps: its place in the file is not known.
  EXPECT_EQ(header.at("BASE").numbers, (std::vector<double>{0.0, 0.0}));
  // Layer colors by number: the current layer's is kept; layer 0's, 0, is no color of an R12 layer, named.
  const std::vector<double>& colors = header.at("LAYERC").numbers;
  const std::string tables = sectionOf(dxf, "TABLES");
  EXPECT_NE(tables.find("0\nLAYER\n2\n" + layer + "\n70\n0\n62\n" + std::to_string(static_cast<int>(colors.at(std::stoi(layer)))) + "\n"),
            std::string::npos)
      << tables;
  EXPECT_EQ(colors.at(0), 0.0);
  EXPECT_NE(named.find("LAYER \"0\": its color 0 in the DWG file is not a layer color of R12, 7 (white) given"), std::string::npos) << named;
  // Read as a drawing: its entities by kind, those of no class of their own (REPEAT, ENDREP) under "".
  m_host.warnings.clear();
  KaDbDatabasePtr pDb;
  ASSERT_NO_THROW(pDb = readBytes(kaReadFile(dwg)));
  EXPECT_EQ(pDb->originalFileVersion(), KaDb::kDHL_R12);
  std::map<std::string, int> want;
  for (const std::vector<Record>* list : {&wantEntities, &wantBlocks})
    for (const Record& r : *list)
      ++want[r.kind == "REPEAT" || r.kind == "ENDREP" ? std::string() : r.kind];
  want["BLOCK"] += 2, want["ENDBLK"] += 2; // those of the model and paper space
  std::map<std::string, int> counted = entityCounts(pDb.get());
  EXPECT_EQ(counted, want) << warningsText();
}

namespace
{
std::uint32_t rl(const std::string& s, std::size_t at)
{
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// A copy of a drawing with another version's signature; with sums, its first entity gets its true check sum.
std::string relabeled(std::string file, const char* signature, bool sums)
{
  std::memcpy(file.data(), signature, 6);
  if (sums)
  {
    const std::size_t start = static_cast<unsigned char>(file[0x14]) | (static_cast<unsigned char>(file[0x15]) << 8);
    const unsigned length = static_cast<unsigned char>(file[start + 2]) | (static_cast<unsigned char>(file[start + 3]) << 8);
    putRs(file, start + length - 2, KaDwgCrc::compute(KaDwgCrc::kSeed, file.data() + start, length - 2));
  }
  return file;
}
} // namespace

// A version between those at hand (R2.21 to R2.6, R10) is read in the form its file shows: its table
// records' size and its entities' check sums tell which; an entity its fields do not fill exactly, or a
// record size of neither form, is a clear error rather than a drawing read wrong.
TEST_F(KaDwgR12ReaderTest, AVersionBetweenThoseAtHandIsReadInTheFormItsFileShows)
{
  const std::string r11Form = relabeled(smallDrawing(), "AC1006", true);
  KaDbDatabasePtr pDb = readBytes(r11Form);
  KaSmartPtr<KaDbEntity> pLine = KaDbEntity::cast(pDb->getKaDbObjectId(KaDbHandle(0x2A)).openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_EQ(pLine->layer().toUtf8(), "WALLS");
  EXPECT_NE(warningsText().find("version AC1006 read in the form of R11 (table records with use counts), its entities with "
                                "check sums"),
            std::string::npos)
      << warningsText();
  struct Row
  {
    const char* what;
    std::string file;
    const char* named;
  };
  std::string longer = smallDrawing();
  {
    // Eight bytes more in the LINE than its fields take.
    const std::size_t start = 0x6CF;
    longer.insert(start + 4 + 4 + 2 + 32, 8, '\0');
    putRs(longer, start + 2, static_cast<unsigned>(rl(longer, start + 2) & 0xFFFF) + 8);
    for (std::size_t at : {std::size_t(0x18), std::size_t(0x3C), std::size_t(0x518)})
      putRl(longer, at, rl(longer, at) + 8);
  }
  const Row rows[] = {
      {"an entity its fields do not fill", relabeled(longer, "AC1006", true),
       "LINE handle 2A: its fields fill 38 of its 46 bytes in the form read for version AC1006"},
      {"layer records of neither form", patched(relabeled(smallDrawing(), "AC1003", false), 0x36, 39, false),
       "Table LAYER: its records are 39 bytes, neither the 37 of R9 nor the 41 of R11"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    try
    {
      readBytes(row.file);
      ADD_FAILURE();
    }
    catch (const KaError& e)
    {
      EXPECT_NE(e.description().toUtf8().find(row.named), std::string::npos) << e.description().toUtf8();
    }
  }
}

// Corpus drawings of R2.10, R9 and R11 under the signatures of the versions between them read as the
// drawings themselves do: the same entities, of the same kinds.
TEST_F(KaDwgR12ReaderTest, CorpusDrawingsUnderTheirNeighboursSignaturesReadTheSame)
{
  const fs::path corpus = KA_CORPUS;
  if (!fs::is_directory(corpus / "dwg"))
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  const std::pair<const char*, const char*> rows[] = {{"r2.10_entities", "AC2.21"}, {"r2.10_block", "AC1002"},
                                                      {"r9_entities", "AC1003"},    {"r9_entities", "AC1005"},
                                                      {"r11_entities-3d", "AC1006"}, {"r11_ACEB10", "AC1006"}};
  for (const auto& [name, signature] : rows)
  {
    SCOPED_TRACE(std::string(name) + " as " + signature);
    const std::string file = kaReadFile(corpus / "dwg" / (std::string(name) + ".dwg"));
    KaDbDatabasePtr pOwn, pBetween;
    ASSERT_NO_THROW(pOwn = readBytes(file));
    ASSERT_NO_THROW(pBetween = readBytes(relabeled(file, signature, false)));
    const std::map<std::string, int> own = entityCounts(pOwn.get()), between = entityCounts(pBetween.get());
    EXPECT_EQ(between, own);
    EXPECT_GT(own.size(), 1u);
  }
}
