// What the writer does with what a version cannot hold: each object, group, variable and section it
// leaves out or changes is named in one warning, and the forms it converts to are exact.
#include "KaDxfTestCore.h"
#include "KaDxfItems.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbObject.h"
#include "KaDbStub.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// A 2000 drawing with what R12 cannot hold: a light polyline, multiline text, a lineweight, the
// block record table and the block of a second paper-space layout.
const std::string k2000 = kaDxfItems(
    "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;0|ENDSEC;"
    "0|SECTION;2|TABLES;0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|1;"
    "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space0;0|ENDTAB;0|ENDSEC;"
    "0|SECTION;2|BLOCKS;"
    "0|BLOCK;5|20;330|1F;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space0;70|0;10|0.0;20|0.0;30|0.0;"
    "3|*Paper_Space0;1|;"
    "0|CIRCLE;5|21;330|1F;100|AcDbEntity;67|1;8|0;100|AcDbCircle;10|1.0;20|2.0;30|0.0;40|3.0;"
    "0|ENDBLK;5|22;330|1F;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;0|ENDSEC;"
    "0|SECTION;2|ENTITIES;"
    "0|LWPOLYLINE;5|2A;100|AcDbEntity;8|L;62|3;100|AcDbPolyline;90|2;70|1;43|0.5;38|2.0;"
    "10|1.0;20|2.0;42|0.5;10|3.0;20|4.0;"
    "0|MTEXT;5|2B;100|AcDbEntity;8|0;100|AcDbMText;10|0.0;20|0.0;30|0.0;40|1.0;1|text;"
    "0|LINE;5|2C;100|AcDbEntity;8|0;370|25;100|AcDbLine;10|0.0;20|0.0;30|0.0;11|1.0;21|1.0;31|0.0;0|ENDSEC;"
    "0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;330|0;100|AcDbDictionary;0|ENDSEC;0|EOF");

std::vector<std::string> utf8Of(const std::vector<KaString>& warnings)
{
  std::vector<std::string> out;
  for (const KaString& w : warnings)
  {
    std::string s;
    for (const wchar_t* p = w.c_str(); *p; ++p)
      s += static_cast<char>(*p < 128 ? *p : '?');
    out.push_back(s);
  }
  return out;
}
} // namespace

class DxfWriter : public KaDxfTestCore
{
protected:
  std::vector<std::string> warningsOf(const std::string& bytes, KaDb::DwgVersion version, std::string& out)
  {
    KaDbDatabasePtr pDb = readFragment(bytes);
    m_host.warnings.clear();
    out = writeBytes(pDb.get(), KaDb::kDxf, version);
    return utf8Of(afterFragment());
  }
};

// Each object the write opens is left as it was: one held open stays open, the others are closed and held by
// their stubs alone, with or without a reactor that hears objects (the write opens quietly only without).
TEST_F(DxfWriter, ObjectsWrittenAreLeftAsTheyWere)
{
  struct Listener : KaStaticRxObject<KaDbDatabaseReactor>
  {
  } listener;
  for (const bool heard : {false, true})
  {
    SCOPED_TRACE(heard ? "a reactor hears objects" : "no reactor");
    KaDbDatabasePtr pDb = readFragment(k2000);
    if (heard)
      pDb->addReactor(&listener);
    const KaDbObjectId line = pDb->getKaDbObjectId(KaDbHandle(0x2C), false);
    const KaDbObjectId circle = pDb->getKaDbObjectId(KaDbHandle(0x21), false);
    ASSERT_FALSE(line.isNull() || circle.isNull());
    KaDbObjectPtr pHeld = line.safeOpenObject(KaDb::kForRead);
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_NE(out.find("AcDbLine"), std::string::npos);
    EXPECT_NE(out.find("AcDbCircle"), std::string::npos);
    EXPECT_TRUE(pHeld->isReadEnabled());
    EXPECT_EQ(pHeld->numRefs(), 2);
    auto* pCircle = static_cast<KaDbObject*>(static_cast<KaDbStub*>(circle)->getObject().get());
    ASSERT_NE(pCircle, nullptr);
    EXPECT_FALSE(pCircle->isReadEnabled() || pCircle->isWriteEnabled());
    EXPECT_EQ(pCircle->numRefs(), 1);
    if (heard)
      pDb->removeReactor(&listener);
  }
}

TEST_F(DxfWriter, R12NamesEachObjectAndGroupItCannotHold)
{
  std::string r12;
  const std::vector<std::string> warnings = warningsOf(k2000, KaDb::kDHL_R12, r12);
  const std::vector<std::string> expected = {
      "MTEXT handle 2B: written as 1 TEXT line, DXF AC1009 cannot hold it",
      "Section TABLES: table BLOCK_RECORD left out, DXF AC1009 keeps blocks without records",
      "BLOCK handle 20: block \"*PAPER_SPACE0\" written as the block \"PAPER_SPACE0\", DXF AC1009 holds one "
      "paper-space layout",
      "LINE handle 2C: group 370 left out, DXF AC1009 cannot hold it",
      "Section OBJECTS: left out, DXF AC1009 cannot hold it",
  };
  EXPECT_EQ(warnings, expected);
  // The light polyline in its R12 form: the same vertices, bulge, width, elevation and flags (its class
  // writes it, with its handle as every entity of a built class; the records it makes up take handles
  // above the drawing's, $HANDSEED after them).
  EXPECT_TRUE(kaContains(r12, kaDxfItems("0|POLYLINE;5|2A;8|L;62|     3;66|     1;10|0.0;20|0.0;30|2.0;70|     1;40|0.5;41|0.5;"
                                "0|VERTEX;5|47;8|L;10|1.0;20|2.0;30|2.0;42|0.5;70|     0;"
                                "0|VERTEX;5|48;8|L;10|3.0;20|4.0;30|2.0;70|     0;0|SEQEND;5|49;8|L;")))
      << r12;
  EXPECT_FALSE(kaContains(r12, "LWPOLYLINE"));
  EXPECT_TRUE(kaContains(r12, kaDxfItems("0|BLOCK;5|20;8|0;2|PAPER_SPACE0;70|     0;"))) << r12;
  EXPECT_FALSE(kaContains(r12, "*Paper_Space0"));
  EXPECT_NO_THROW(readBytes(r12));
}

TEST_F(DxfWriter, PointsOfTheOldestVersionsAreWrittenInOrder)
{
  // All x first, a missing y, a type that no longer exists.
  const std::string old = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;0|ENDSEC;0|SECTION;2|ENTITIES;"
                              "0|LINE;8|0;10|1.0;11|2.0;20|3.0;21|4.0;30|0.0;31|0.0;"
                              "0|LINE;8|0;10|1.0;20|2.0;11|5.0;"
                              "0|3DLINE;8|0;10|1.0;20|2.0;30|3.0;11|4.0;21|5.0;31|6.0;0|ENDSEC;0|EOF");
  struct Case
  {
    KaDb::DwgVersion version;
    const char* firstLine;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {KaDb::kDHL_R10, "0|LINE;8|0;10|1.0;20|3.0;30|0.0;11|2.0;21|4.0;31|0.0;", {}},
      {KaDb::kDHL_R12,
       "0|LINE;5|1;8|0;10|1.0;20|3.0;30|0.0;11|2.0;21|4.0;31|0.0;",
       {"written as LINE, DXF AC1009 has no 3DLINE type"}},
      {KaDb::kDHL_2018,
       "100|AcDbLine;10|1.0;20|3.0;30|0.0;11|2.0;21|4.0;31|0.0;",
       {"written as LINE, DXF AC1032 has no 3DLINE type"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.version);
    std::string out;
    const std::vector<std::string> warnings = warningsOf(old, c.version, out);
    EXPECT_TRUE(kaContains(out, kaDxfItems(c.firstLine))) << out;
    EXPECT_TRUE(kaContains(out, kaDxfItems("10|1.0;20|2.0;30|0.0;11|5.0;21|0.0;"))) << out;
    // R10 still has the type; R11 on hold its points in a LINE.
    EXPECT_EQ(kaContains(out, "3DLINE"), c.version == KaDb::kDHL_R10) << out;
    ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i)
    {
      EXPECT_EQ(warnings[i].substr(warnings[i].find(": ") + 2), c.warnings[i]);
      EXPECT_EQ(warnings[i].rfind("3DLINE handle ", 0), 0u) << warnings[i];
    }
  }
}

TEST_F(DxfWriter, AnR12DrawingsExtraPaperSpaceBecomesABlockInNewerVersions)
{
  const std::string r12 = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;0|ENDSEC;0|SECTION;2|TABLES;"
                              "0|TABLE;2|BLOCK_RECORD;70|1;0|BLOCK_RECORD;2|*Paper_Space0;0|ENDTAB;0|ENDSEC;"
                              "0|SECTION;2|BLOCKS;0|BLOCK;8|0;2|*Paper_Space0;70|0;10|0.0;20|0.0;30|0.0;3|*Paper_Space0;"
                              "0|ENDBLK;8|0;0|ENDSEC;0|SECTION;2|ENTITIES;0|ENDSEC;0|EOF");
  // Read, the block is renamed and named; the file's R12 block records are not that form's: the records of
  // the blocks take their place (named once, at the read).
  readBytes(r12);
  const std::vector<std::string> read = utf8Of(m_host.warnings);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(kaContains(read[0], "named \"Paper_Space0\"")) << read[0];
  EXPECT_TRUE(kaContains(read[1], ": the file's BLOCK_RECORD table, which R12 does not have, replaced by the records of "
                                  "its blocks")) << read[1];
  std::string out;
  EXPECT_TRUE(warningsOf(r12, KaDb::kDHL_2018, out).empty());
  EXPECT_FALSE(kaContains(out, "*Paper_Space0"));
  EXPECT_TRUE(kaContains(out, kaDxfItems("100|AcDbBlockTableRecord;2|Paper_Space0;")));
  // Written back as R12 the block stays an ordinary one too, its name in the form of that version.
  EXPECT_EQ(warningsOf(r12, KaDb::kDHL_R12, out),
            std::vector<std::string>{"BLOCK_RECORD handle 8: name \"Paper_Space0\" written as \"PAPER_SPACE0\", AC1009 "
                                     "names are short and upper case"});
  EXPECT_TRUE(kaContains(out, kaDxfItems("8|0;2|PAPER_SPACE0;70|     0;"))) << out;
}

TEST_F(DxfWriter, TypesNewerThanAnR13OrLaterVersionBecomeProxies)
{
  std::string r13;
  const std::vector<std::string> warnings = warningsOf(k2000, KaDb::kDHL_R13, r13);
  ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0], "LWPOLYLINE handle 2A: written as ACAD_PROXY_ENTITY, DXF AC1012 cannot hold it");
  EXPECT_EQ(warnings[1], "LINE handle 2C: group 370 (lineweight) left out, DXF AC1012 cannot hold it (named for the "
                         "first entity that has it)");
  // A class record for the proxy to name; the entity's own groups stay visible.
  EXPECT_TRUE(kaContains(r13, kaDxfItems("0|CLASS;1|LWPOLYLINE;2|AcDbPolyline;3|ObjectDBX Classes;90|     0;280|     1;"
                                "281|     1;0|ENDSEC;")))
      << r13;
  // Its owner is the model space the load made (the file brings none).
  EXPECT_TRUE(kaContains(r13, kaDxfItems("0|ACAD_PROXY_ENTITY;5|2A;330|3E;100|AcDbEntity;8|L;62|     3;100|AcDbProxyEntity;"
                                "90|   498;91|   500;92|     0;93|   760;") + "310\n"))
      << r13;
  EXPECT_TRUE(kaContains(r13, kaDxfItems("94|     0;95|3604513;70|     1;0|MTEXT;")));
  // An R14 file holds the type itself; the line's lineweight it cannot hold either.
  std::string r14;
  EXPECT_EQ(warningsOf(k2000, KaDb::kDHL_R14, r14),
            std::vector<std::string>{"LINE handle 2C: group 370 (lineweight) left out, DXF AC1014 cannot hold it "
                                     "(named for the first entity that has it)"});
  EXPECT_TRUE(kaContains(r14, "LWPOLYLINE"));
}

TEST_F(DxfWriter, HeaderVariablesAndSectionsLeftOutAreNamed)
{
  const std::string bytes = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1018;9|$PROJECTNAME;1|P;9|$LTSCALE;40|2.0;0|ENDSEC;"
                                "0|SECTION;2|ENTITIES;0|ENDSEC;0|SECTION;2|ACDSDATA;70|2;71|0;0|ENDSEC;0|EOF");
  std::string out;
  const std::vector<std::string> warnings = warningsOf(bytes, KaDb::kDHL_R14, out);
  const std::vector<std::string> expected = {"$PROJECTNAME: left out, DXF AC1014 cannot hold it",
                                             "Section ACDSDATA: left out, DXF AC1014 cannot hold it"};
  EXPECT_EQ(warnings, expected);
}

TEST_F(DxfWriter, MTextColumnsConvertToTheFormOfTheVersion)
{
  struct Case
  {
    const char* version;
    const char* columns;
    KaDb::DwgVersion target;
    const char* warning;
    const char* written;
  };
  const Case cases[] = {
      {"AC1021", "1001|ACAD;1000|ACAD_MTEXT_COLUMNS_BEGIN;1070|47;1070|2;1005|2B;1000|ACAD_MTEXT_COLUMNS_END;",
       KaDb::kDHL_2018,
       "MTEXT handle 2B: column of MTEXT handle 2A, written in it, DXF AC1032 holds columns in one MTEXT",
       "1|textmore;"},
      {"AC1032", "101|Embedded Object;70|1;10|1.0;20|0.0;30|0.0;71|1;72|2;44|5.0;45|1.0;73|0;74|0;",
       KaDb::kDHL_2007,
       "MTEXT handle 2A: its 2 columns written as one MTEXT with their data, DXF AC1021 holds each further column "
       "as an MTEXT of its own",
       "1000|ACAD_MTEXT_COLUMN_INFO_BEGIN;"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.version);
    const std::string bytes = kaDxfItems(std::string("0|SECTION;2|HEADER;9|$ACADVER;1|") + c.version +
                                  ";0|ENDSEC;0|SECTION;2|ENTITIES;0|MTEXT;5|2A;100|AcDbEntity;8|0;100|AcDbMText;"
                                  "10|0.0;20|0.0;30|0.0;40|1.0;1|text;" +
                                  c.columns +
                                  "0|MTEXT;5|2B;100|AcDbEntity;8|0;100|AcDbMText;10|6.0;20|0.0;30|0.0;40|1.0;1|more;"
                                  "0|ENDSEC;0|EOF");
    std::string out;
    EXPECT_EQ(warningsOf(bytes, c.target, out), std::vector<std::string>{c.warning});
    EXPECT_TRUE(kaContains(out, kaDxfItems(c.written))) << out;
    // Same version family, same form.
    EXPECT_TRUE(warningsOf(bytes, c.target == KaDb::kDHL_2018 ? KaDb::kDHL_2013 : KaDb::kDHL_2018, out).empty());
  }
}

namespace
{
// For each drawing ezdxf opens: whether it opens the conversion, the fixes its audit makes to the
// conversion and not to the original, and how many entities of a type the conversion lacks (in
// layouts and in the blocks both have; light polylines count as polylines, R12 holding them so).
const char* const kCompare = R"(
import sys, os, re, logging, collections
import ezdxf
logging.disable(logging.CRITICAL)
def load(p):
    try:
        return ezdxf.readfile(p)
    except Exception:
        return None
def norm(m):
    return re.sub(r'#[0-9A-Fa-f]+|\(#?[0-9A-F]+\)|"[^"]*"', '#', m)
def fixes(doc):
    try:
        return [str(x.message) for x in doc.audit().fixes]
    except Exception:
        return None
def plain(name):
    n = name.lower()
    return n[1:] if re.fullmatch(r'\*paper_space\d+', n) else n
def entities(doc, shared):
    c = collections.Counter()
    for layout in doc.layouts:
        for e in layout:
            c[e.dxftype()] += 1
    for b in doc.blocks:
        n = b.name.lower()
        if plain(n) in shared and not n.startswith('*paper_space') and n != '*model_space':
            for e in b:
                c[e.dxftype()] += 1
    c['POLYLINE'] += c.pop('LWPOLYLINE', 0)
    return c
corpus, out = sys.argv[1], sys.argv[2]
for f in sorted(os.listdir(out)):
    if f.endswith('.named'):
        continue
    di = load(os.path.join(corpus, f))
    if di is None:
        continue
    do = load(os.path.join(out, f))
    if do is None:
        print(f, 0, 0)
        continue
    fi, fo = fixes(di), fixes(do)
    seen = collections.Counter(norm(m) for m in (fi or []))
    # ezdxf's own R12 files have it too: a SEQEND in a block gets no owner.
    new = [m for m in (fo or []) if seen[norm(m)] == 0 and not m.startswith('Deleted SEQEND')]
    print(f, 1, len(new) if fi is not None else 0)
    shared = {plain(b.name) for b in di.blocks} & {plain(b.name) for b in do.blocks}
    ci, co = entities(di, shared), entities(do, shared)
    for t in ci:
        if ci[t] > co[t]:
            print(f, 'MISSING', t, ci[t] - co[t])
)";
} // namespace

class DxfWriterEzdxf : public DxfWriter
{
};

TEST_F(DxfWriterEzdxf, OlderVersionsOpenWithoutFixesAndNameWhatTheyLack)
{
  const fs::path corpus = fs::path(KA_CORPUS) / "dxf";
  std::error_code ec;
  if (!fs::is_directory(corpus, ec))
    GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const fs::path work = fs::temp_directory_path() / ("ka_dxf_older_" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::ofstream(work / "compare.py") << kCompare;
  for (KaDb::DwgVersion version : {KaDb::kDHL_R12, KaDb::kDHL_R14, KaDb::kDHL_2000})
  {
    SCOPED_TRACE(version);
    const fs::path out = work / std::to_string(version);
    fs::create_directories(out);
    // Per file: the objects named as left out or proxied, by type.
    std::map<std::string, std::map<std::string, int>> named;
    for (const auto& e : fs::directory_iterator(corpus))
    {
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      std::string bytes;
      std::vector<std::string> warnings;
      try
      {
        warnings = warningsOf(s.str(), version, bytes);
      }
      catch (const KaError&)
      {
        continue; // refused drawings are the corpus test's matter
      }
      std::ofstream(out / e.path().filename(), std::ios::binary) << bytes;
      for (const std::string& w : warnings)
      {
        const std::size_t handle = w.find(" handle ");
        if (handle != std::string::npos && (kaContains(w, ": left out") || kaContains(w, ": written as ")))
          ++named[e.path().filename().string()][w.substr(0, handle)];
        EXPECT_FALSE(kaContains(w, "object(s)")) << w;
      }
    }
    FILE* p = popen(("/usr/bin/python3 " + (work / "compare.py").string() + " " + corpus.string() + " " +
                     out.string() + " 2>/dev/null")
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    std::string report;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
      report.append(buf, n);
    pclose(p);
    std::istringstream lines(report);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line))
    {
      std::istringstream items(line);
      std::string file, what;
      items >> file >> what;
      if (what == "MISSING")
      {
        std::string type;
        int count = 0;
        items >> type >> count;
        const int byName = named[file][type] + (type == "POLYLINE" ? named[file]["LWPOLYLINE"] : 0);
        EXPECT_GE(byName, count) << file << ": " << count << " " << type << " missing, " << byName << " named";
        continue;
      }
      int newFixes = 0;
      items >> newFixes;
      ++checked;
      EXPECT_EQ(what, "1") << file << ": ezdxf opens the original but not the conversion";
      EXPECT_EQ(newFixes, 0) << file << ": ezdxf's audit fixes the conversion";
    }
    EXPECT_GT(checked, 0);
  }
  fs::remove_all(work, ec);
}

// An R12 file may leave out the view, UCS and viewport tables; a later version's file holds them, so
// reading it back makes none (the tables an audit makes are named by it).
TEST_F(DxfWriter, AnR12DrawingWrittenLaterHoldsEveryTable)
{
  const std::string r12 = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;0|ENDSEC;0|SECTION;2|ENTITIES;"
                                     "0|LINE;8|0;10|1.0;20|2.0;30|0.0;11|3.0;21|4.0;31|0.0;0|ENDSEC;0|EOF");
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(version);
    KaDbDatabasePtr pDb = readBytes(r12);
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, version);
    for (const char* table : {"VIEW", "UCS", "VPORT"})
      EXPECT_TRUE(kaContains(out, kaDxfItems(std::string("0|TABLE;2|") + table + ";"))) << table;
    m_host.warnings.clear();
    readBytes(out);
    for (const std::string& w : utf8Of(m_host.warnings))
      for (const char* table : {"VIEW", "UCS", "VPORT"})
        EXPECT_FALSE(kaContains(w, std::string("the file brings no ") + table + " table")) << w;
  }
}

// The block sections follow the block records' lists, whatever the order of the handles: entities given
// in falling handle order keep the file's order, what an entity owns follows it, and a block's entities
// stay between its markers.
TEST_F(DxfWriter, EntitiesKeepTheOrderOfTheirBlocksWhateverTheirHandles)
{
  const std::string r2000 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
      "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|3;"
      "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
      "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
      "0|BLOCK_RECORD;5|1D;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|Flag;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|31;330|1D;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|Flag;70|0;10|0;20|0;30|0;3|Flag;1|;"
      "0|CIRCLE;5|36;330|1D;100|AcDbEntity;8|0;100|AcDbCircle;10|0;20|0;30|0;40|1;"
      "0|LINE;5|35;330|1D;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;"
      "0|ENDBLK;5|32;330|1D;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|LINE;5|60;330|1F;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;"
      "0|INSERT;5|50;330|1F;100|AcDbEntity;8|0;100|AcDbBlockReference;66|1;2|Flag;10|0;20|0;30|0;"
      "0|ATTRIB;5|58;330|50;100|AcDbEntity;8|0;100|AcDbText;10|0;20|0;30|0;40|1;1|A;100|AcDbAttribute;2|T;70|0;"
      "0|SEQEND;5|57;330|50;100|AcDbEntity;8|0;"
      "0|CIRCLE;5|48;330|1F;100|AcDbEntity;8|0;100|AcDbCircle;10|0;20|0;30|0;40|1;"
      "0|LINE;5|40;330|1F;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;"
      "0|ENDSEC;0|EOF");
  KaDbDatabasePtr pDb = readBytes(r2000);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, version);
    // The handles in the order written, from the start of the section.
    const auto handlesIn = [&](const char* section) {
      std::string handles;
      const std::size_t from = out.find(kaDxfItems(std::string("2|") + section + ";"));
      const std::size_t to = out.find(kaDxfItems("0|ENDSEC;"), from);
      for (std::size_t at = out.find("\n  5\n", from); at < to; at = out.find("\n  5\n", at + 1))
        handles += out.substr(at + 5, out.find('\n', at + 5) - at - 5) + " ";
      return handles;
    };
    EXPECT_TRUE(kaContains(handlesIn("BLOCKS"), "31 36 35 32 ")) << handlesIn("BLOCKS");
    EXPECT_EQ(handlesIn("ENTITIES"), "60 50 58 57 48 40 ") << version;
  }
}

// R12 files say their handles are on, once, and a BLOCK carries its handle as the other entities do, from
// a drawing of a newer version or of R12 itself.
TEST_F(DxfWriter, R12NamesItsHandlesOnAndABlockCarriesItsHandle)
{
  const std::string r12Handles = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;9|$HANDLING;70|0;9|$HANDSEED;5|40;0|ENDSEC;"
      "0|SECTION;2|BLOCKS;0|BLOCK;8|0;2|DOOR;70|0;10|0.0;20|0.0;30|0.0;3|DOOR;"
      "0|LINE;5|31;8|0;10|0.0;20|0.0;30|0.0;11|1.0;21|1.0;31|0.0;0|ENDBLK;5|32;8|0;0|ENDSEC;"
      "0|SECTION;2|ENTITIES;0|INSERT;5|33;8|0;2|DOOR;10|0.0;20|0.0;30|0.0;0|ENDSEC;0|EOF");
  struct Row
  {
    const char* what;
    const std::string* source;
    const char* block; // a block whose BLOCK must carry a handle
  };
  const Row rows[] = {{"2000", &k2000, "PAPER_SPACE0"}, {"R12", &r12Handles, "DOOR"}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    KaDbDatabasePtr pDb = readFragment(*row.source);
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
    const std::size_t handling = out.find("$HANDLING\n 70\n     1\n");
    EXPECT_NE(handling, std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("$HANDLING", handling + 1), std::string::npos);
    const std::size_t name = out.find("  2\n" + std::string(row.block) + "\n");
    ASSERT_NE(name, std::string::npos);
    const std::size_t block = out.rfind("BLOCK\n", name);
    ASSERT_NE(block, std::string::npos);
    EXPECT_EQ(out.compare(block, 10, "BLOCK\n  5\n"), 0) << out.substr(block, name - block);
  }
}

// Records an R12 file makes up for newer types (the VERTEX and SEQEND of a light polyline, an ellipse or a
// spline, the second TEXT of a multiline text) and entities read without a handle each get a handle of
// their own in a file with handles, all different and below its $HANDSEED; ezdxf's audit finds nothing.
TEST_F(DxfWriter, R12GivesEveryRecordItMakesUpAHandleBelowTheSeed)
{
  const std::string made = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
      "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|1;"
      "0|BLOCK_RECORD;5|1D;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|Door;0|ENDTAB;0|ENDSEC;"
      "0|SECTION;2|BLOCKS;0|BLOCK;5|31;330|1D;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|Door;70|0;"
      "10|0;20|0;30|0;3|Door;1|;"
      "0|ELLIPSE;5|36;330|1D;100|AcDbEntity;8|0;100|AcDbEllipse;10|0;20|0;30|0;11|2;21|0;31|0;40|0.5;41|0;42|6.283185307179586;"
      "0|ENDBLK;5|32;330|1D;100|AcDbEntity;8|0;100|AcDbBlockEnd;0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|LWPOLYLINE;5|2A;100|AcDbEntity;8|0;100|AcDbPolyline;90|3;70|0;10|1.0;20|2.0;10|3.0;20|4.0;10|5.0;20|1.0;"
      "0|ELLIPSE;5|2B;100|AcDbEntity;8|0;100|AcDbEllipse;10|0;20|0;30|0;11|2;21|0;31|0;40|0.5;41|0;42|3.0;"
      "0|SPLINE;5|2C;100|AcDbEntity;8|0;100|AcDbSpline;70|8;71|3;72|8;73|4;74|0;"
      "40|0;40|0;40|0;40|0;40|1;40|1;40|1;40|1;10|0;20|0;30|0;10|1;20|2;30|0;10|3;20|2;30|0;10|4;20|0;30|0;"
      "0|MTEXT;5|2D;100|AcDbEntity;8|0;100|AcDbMText;10|0;20|0;30|0;40|1.0;1|one\\Ptwo;"
      "0|INSERT;5|2E;100|AcDbEntity;8|0;100|AcDbBlockReference;2|Door;10|0;20|0;30|0;0|ENDSEC;"
      "0|SECTION;2|OBJECTS;0|DICTIONARY;5|C;330|0;100|AcDbDictionary;0|ENDSEC;0|EOF");
  const std::string r10 = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1006;0|ENDSEC;0|SECTION;2|ENTITIES;"
                                     "0|3DLINE;8|0;10|1.0;20|2.0;30|0.0;11|3.0;21|4.0;31|1.0;"
                                     "0|LINE;8|0;10|0.0;20|0.0;11|1.0;21|1.0;0|ENDSEC;0|EOF");
  struct Row
  {
    const char* what;
    const std::string* source;
    int vertices; // VERTEX records the output holds
  };
  const Row rows[] = {{"made-up records", &made, 10}, {"entities read without handles", &r10, 0}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    KaDbDatabasePtr pDb = readFragment(*row.source);
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
    std::istringstream lines(out);
    std::string code, value, section, record;
    unsigned long long seed = 0;
    bool wantsHandle = false, isSeed = false;
    int vertices = 0;
    std::set<unsigned long long> handles;
    while (std::getline(lines, code) && std::getline(lines, value))
    {
      const int c = std::stoi(code);
      if (wantsHandle)
      {
        EXPECT_EQ(c, 5) << record << " in " << section << " without a handle";
        if (c == 5)
          EXPECT_TRUE(handles.insert(std::stoull(value, nullptr, 16)).second) << record << " handle " << value;
      }
      if (isSeed)
        seed = std::stoull(value, nullptr, 16);
      isSeed = c == 9 && value == "$HANDSEED";
      if (c == 2 && record == "SECTION")
        section = value;
      if (c == 0)
        record = value;
      vertices += c == 0 && value == "VERTEX";
      wantsHandle = c == 0 && (section == "BLOCKS" || section == "ENTITIES") && value != "ENDSEC" && value != "SECTION";
    }
    EXPECT_GE(vertices, row.vertices);
    ASSERT_FALSE(handles.empty());
    EXPECT_LT(*handles.rbegin(), seed);
    if (!haveEzdxf())
      continue;
    const fs::path file = fs::temp_directory_path() / ("ka_r12_handles_" + std::to_string(::getpid()) + ".dxf");
    std::ofstream(file, std::ios::binary) << out;
    // ezdxf's audit gives a SEQEND of a block's POLYLINE in R12 no owner, in files it writes itself too.
    const std::string found = runCommand(
        "/usr/bin/python3 -c 'import sys, ezdxf; a = ezdxf.readfile(sys.argv[1]).audit(); "
        "print([str(e.message) for e in a.errors + a.fixes if not str(e.message).endswith(\"owner handle #None.\")])' " +
        file.string() + " 2>&1");
    fs::remove(file);
    EXPECT_EQ(found, "[]\n");
  }
}

// The repeat of the oldest files is no type of R11 and R12: left out there, its array named; R10 keeps it.
TEST_F(DxfWriter, ARepeatOfTheOldestFilesIsNamedWhereTheVersionHasNone)
{
  const std::string old = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1004;0|ENDSEC;0|SECTION;2|ENTITIES;"
                                     "0|REPEAT;8|0;0|LINE;8|0;10|1.0;20|2.0;11|3.0;21|4.0;"
                                     "0|ENDREP;8|0;70|3;71|2;40|1.0;41|1.0;0|ENDSEC;0|EOF");
  for (const KaDb::DwgVersion version : {KaDb::kDHL_R10, KaDb::kDHL_R12})
  {
    SCOPED_TRACE(version);
    std::string out;
    const std::vector<std::string> warnings = warningsOf(old, version, out);
    EXPECT_TRUE(kaContains(out, kaDxfItems("0|LINE;"))) << out;
    EXPECT_EQ(kaContains(out, "REPEAT"), version == KaDb::kDHL_R10) << out;
    EXPECT_EQ(kaContains(out, "ENDREP"), version == KaDb::kDHL_R10) << out;
    const std::vector<std::string> expected =
        version == KaDb::kDHL_R10
            ? std::vector<std::string>{}
            : std::vector<std::string>{"REPEAT: left out with its ENDREP, DXF AC1009 has neither",
                                       "ENDREP: left out with its REPEAT, DXF AC1009 has neither: the entities between "
                                       "them are written once, not repeated in their array of 3 by 2"};
    ASSERT_EQ(warnings.size(), expected.size()) << ::testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i)
    {
      // "<TYPE> handle <HEX>: <text>": each record left out is named by its own type.
      const std::string type = expected[i].substr(0, expected[i].find(':'));
      EXPECT_EQ(warnings[i].rfind(type + " ", 0), 0u) << warnings[i];
      EXPECT_EQ(warnings[i].substr(warnings[i].find(": ") + 2), expected[i].substr(type.size() + 2));
    }
  }
}
