/*
 * Checks R12 DWG writing by round trip: small R12 DXF texts are written to DWG bytes, read back to
 * DXF, and compared group by group with what the format can hold. The writer and the reader report
 * into a list of notes, and the tests search it both for messages that must be there and for ones
 * that must not. Some tests look at the bytes themselves instead: check sums, marks, record layout
 * and back pointers. The fixture tests go through a drawing database, and one of them runs over
 * the corpus drawings, where each difference has to be named in the log. Text is assembled and
 * picked apart by the helpers at the top, which the tests share.
 */
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDwgCrc.h"
#include "KaDwgR12FileWriter.h"
#include "KaDwgR12Layout.h"
#include "KaDwgR12Reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using L = KaDwgR12Layout;

// Puts every note on a line of its own, so one find() searches them all and the whole list can be
// printed when a check fails.
std::string joined(const std::vector<KaString>& notes)
{
  std::string s;
  for (const KaString& n : notes)
    s += n.toUtf8() + "\n";
  return s;
}

// An R12 DXF file of the given tables and entities, groups one a line pair.
std::string r12Dxf(const std::string& header, const std::string& blocks, const std::string& entities)
{
  // The three arguments are pasted in as they are. Header text has to begin with a "9" group,
  // blocks and entities with a "0" group, and each must end with a newline, or the line pairs
  // after it shift. The tests rely on the names in these fixed tables: layers 0 and WALLS,
  // linetypes CONTINUOUS and DASHED, style STANDARD, applications ACAD and KA_APP.
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n" + header +
         "0\nENDSEC\n0\nSECTION\n2\nTABLES\n"
         "0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n"
         "0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n"
         "0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
         "0\nLAYER\n2\nWALLS\n70\n0\n62\n-3\n6\nDASHED\n0\nENDTAB\n"
         "0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n0.2\n3\ntxt\n4\n\n"
         "0\nENDTAB\n0\nTABLE\n2\nAPPID\n70\n1\n0\nAPPID\n2\nACAD\n70\n0\n0\nAPPID\n2\nKA_APP\n70\n0\n0\nENDTAB\n"
         "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" +
         blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// The groups of one kind of entity in a DXF text, as "code=value" lines, values trimmed.
std::vector<std::string> groupsOf(const std::string& dxf, const std::string& type)
{
  // Works in two passes: the text is cut into lines, then the lines are taken two at a time as
  // code and value. The kind is matched on the value of group 0, so a table's own "2=LAYER" is not
  // mistaken for a layer record.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < dxf.size())
  {
    const std::size_t end = dxf.find('\n', at);
    lines.push_back(dxf.substr(at, end - at));
    // A last line without a newline still counts: find() gives npos, substr() takes the rest, and
    // the position is set to the end to stop the loop.
    at = end == std::string::npos ? dxf.size() : end + 1;
  }
  // Drops leading blanks, since codes may be padded to a fixed width: "  8" and "8" both give "8".
  // A line of blanks becomes empty, because erasing up to npos removes everything.
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
  };
  std::vector<std::string> out;
  bool in = false;
  // Stepping by two keeps codes and values in step even when a value looks like a code. A single
  // line left over at the end is ignored.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
  {
    const std::string code = trim(lines[i]), value = trim(lines[i + 1]);
    // Group 0 ends the entity before it and decides whether the next one is collected.
    if (code == "0")
    {
      in = value == type;
      // The "--" marks where each entity starts, so two entities in a row stay apart in the flat
      // list and can be counted.
      if (in)
        out.push_back("--");
      continue;
    }
    if (in)
      out.push_back(code + "=" + value);
  }
  return out;
}

// The tests mostly hand the same notes to this and then to readBack, so a later search sees the
// messages of both directions. Clear the list in between when just one direction is meant.
std::vector<unsigned char> written(const std::string& dxf, std::vector<KaString>& notes)
{
  return KaDwgR12FileWriter::fromDxf(dxf, notes);
}

std::string readBack(const std::vector<unsigned char>& dwg, std::vector<KaString>& notes)
{
  return KaDwgR12Reader::toDxf(dwg.data(), dwg.size(), notes);
}

// Reads four bytes, lowest first: 01 02 00 40 gives 0x40000201. The top byte is made unsigned
// before the shift, because as an int a value of 0x80 or more would run into the sign bit. There
// is no bounds check, so the caller must know that at + 3 lies inside the data.
std::uint32_t rl(const std::vector<unsigned char>& d, std::size_t at)
{
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
// Two bytes, lowest first: 47 00 gives 0x47, that is 71. It needs at + 1 inside the data.
unsigned rs(const std::vector<unsigned char>& d, std::size_t at) { return d[at] | (d[at + 1] << 8); }

// Counts the start marks that groupsOf sets. Group lines all hold a "=", so none of them can be
// taken for a mark.
std::size_t countOf(const std::string& dxf, const std::string& type)
{
  const std::vector<std::string> groups = groupsOf(dxf, type);
  return static_cast<std::size_t>(std::count(groups.begin(), groups.end(), "--"));
}

// Adds nothing to its base but a name of its own. GoogleTest does not let TEST and TEST_F share a
// suite name, so the tests that need the database are kept apart from the KaDwgR12Write ones.
class KaDwgR12WriteTest : public KaDwgTestCore
{
};
} // namespace

// Each entity the file holds comes back from the reader with the groups it was written with.
TEST(KaDwgR12Write, EntitiesComeBackWithTheirGroups)
{
  struct Row
  {
    const char* type;
    std::string groups; // after "0\nTYPE\n"
    // The groups in the reader's order, which need not be the order they were written in: the
    // second LINE gives 8, 62, 6, 39 and gets back 8, 6, 62, 39.
    std::vector<std::string> want;
  };
  // What comes back can be shorter than what went in. A z of 0.0 returns for LINE and POINT style
  // points but is dropped for ARC, TEXT and SOLID, while the CIRCLE's z of 5.0 is kept. The 1071
  // value 70000 needs more than 16 bits, so it shows that long integers are not cut.
  const Row rows[] = {
      {"LINE", "5\n2A\n8\nWALLS\n10\n1.0\n20\n2.0\n30\n0.0\n11\n3.0\n21\n4.0\n31\n0.0\n",
       {"--", "5=2A", "8=WALLS", "10=1.0", "20=2.0", "30=0.0", "11=3.0", "21=4.0", "31=0.0"}},
      {"LINE", "8\n0\n62\n1\n6\nDASHED\n39\n2.5\n10\n1.0\n20\n2.0\n30\n3.0\n11\n4.0\n21\n5.0\n31\n6.0\n",
       {"--", "8=0", "6=DASHED", "62=1", "39=2.5", "10=1.0", "20=2.0", "30=3.0", "11=4.0", "21=5.0", "31=6.0"}},
      {"CIRCLE", "8\n0\n10\n1.0\n20\n2.0\n30\n5.0\n40\n0.5\n",
       {"--", "8=0", "10=1.0", "20=2.0", "30=5.0", "40=0.5"}},
      {"ARC", "8\n0\n6\nBYBLOCK\n10\n1.0\n20\n2.0\n30\n0.0\n40\n0.5\n50\n90.0\n51\n180.0\n",
       {"--", "8=0", "6=BYBLOCK", "10=1.0", "20=2.0", "40=0.5", "50=90.0", "51=180.0"}},
      {"TEXT", "8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n40\n0.25\n1\nHello\n50\n90.0\n7\nSTANDARD\n72\n1\n11\n2.0\n21\n2.0\n31\n0.0\n73\n2\n",
       {"--", "8=0", "10=1.0", "20=2.0", "40=0.25", "1=Hello", "50=90.0", "7=STANDARD", "72=1", "11=2.0", "21=2.0", "73=2"}},
      {"SOLID", "8\n0\n67\n1\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n12\n0.0\n22\n1.0\n32\n0.0\n13\n1.0\n23\n1.0\n33\n0.0\n",
       {"--", "8=0", "67=1", "10=0.0", "20=0.0", "11=1.0", "21=0.0", "12=0.0", "22=1.0", "13=1.0", "23=1.0"}},
      {"3DFACE", "8\n0\n10\n0.0\n20\n0.0\n30\n1.0\n11\n1.0\n21\n0.0\n31\n1.0\n12\n1.0\n22\n1.0\n32\n1.0\n13\n0.0\n23\n1.0\n33\n1.0\n",
       {"--", "8=0", "10=0.0", "20=0.0", "30=1.0", "11=1.0", "21=0.0", "31=1.0", "12=1.0", "22=1.0", "32=1.0", "13=0.0",
        "23=1.0", "33=1.0"}},
      {"SOLID", "8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n12\n0.0\n22\n1.0\n32\n0.0\n13\n1.0\n23\n1.0\n33\n0.0\n210\n0.0\n220\n0.0\n230\n-1.0\n",
       {"--", "8=0", "10=0.0", "20=0.0", "11=1.0", "21=0.0", "12=0.0", "22=1.0", "13=1.0", "23=1.0", "210=0.0", "220=0.0", "230=-1.0"}},
      {"LINE", "8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n1001\nKA_APP\n1005\n7E04B\n",
       {"--", "8=0", "10=0.0", "20=0.0", "30=0.0", "11=1.0", "21=0.0", "31=0.0", "1001=KA_APP", "1005=7E04B"}},
      {"POINT", "8\n0\n10\n1.0\n20\n2.0\n30\n3.0\n1001\nKA_APP\n1000\nabc\n1002\n{\n1070\n7\n1071\n70000\n1040\n2.5\n1010\n1.0\n1020\n2.0\n1030\n3.0\n1002\n}\n",
       {"--", "8=0", "10=1.0", "20=2.0", "30=3.0", "1001=KA_APP", "1000=abc", "1002={", "1070=7", "1071=70000", "1040=2.5",
        "1010=1.0", "1020=2.0", "1030=3.0", "1002=}"}},
      // The paper space's own viewport, its view in its extended data.
      {"VIEWPORT", "5\n3E\n67\n1\n8\n0\n10\n5.0\n20\n4.0\n30\n0.0\n40\n10.0\n41\n8.0\n68\n1\n69\n1\n1001\nACAD\n1000\nMVIEW\n"
                   "1002\n{\n1070\n16\n1040\n8.0\n1002\n}\n",
       {"--", "5=3E", "8=0", "67=1", "10=5.0", "20=4.0", "30=0.0", "40=10.0", "41=8.0", "68=1", "69=1", "1001=ACAD", "1000=MVIEW",
        "1002={", "1070=16", "1040=8.0", "1002=}"}},
  };
  for (const Row& row : rows)
  {
    // The inner parentheses make a std::string first. Without them two character pointers would be
    // added, which does not compile.
    SCOPED_TRACE(row.type + (": " + row.groups));
    std::vector<KaString> notes;
    const std::string dxf = r12Dxf("", "", std::string("0\n") + row.type + "\n" + row.groups);
    const std::string back = readBack(written(dxf, notes), notes);
    // Neither direction may have remarked on the entity. The blank after the type matches how
    // notes name an entity, as in "LINE handle 31".
    EXPECT_EQ(joined(notes).find(row.type + std::string(" ")), std::string::npos) << joined(notes);
    EXPECT_EQ(groupsOf(back, row.type), row.want) << back;
  }
}

// Blocks: the table gives each its BLOCK entity; inserts find them by number, attributes and vertices
// follow their owner; the spaces' blocks of R12 DXF are not blocks of the DWG file.
TEST(KaDwgR12Write, BlocksInsertsAttributesAndPolylines)
{
  // Three blocks go in: $MODEL_SPACE, which must vanish, DOOR with an attribute definition and a
  // line, and the unnamed *U3, which is empty. DOOR's base point (1, 1) differs from the origin so
  // that a lost base point would show.
  const std::string blocks =
      "0\nBLOCK\n8\n0\n2\n$MODEL_SPACE\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\n$MODEL_SPACE\n1\n\n0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n8\n0\n2\nDOOR\n70\n2\n10\n1.0\n20\n1.0\n30\n0.0\n3\nDOOR\n1\n\n"
      "0\nATTDEF\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n0.2\n1\nD1\n3\nNumber?\n2\nNUM\n70\n0\n"
      "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n8\n0\n2\n*U3\n70\n1\n10\n0.0\n20\n0.0\n30\n0.0\n3\n*U3\n1\n\n0\nENDBLK\n8\n0\n";
  // The insert and the polyline each own a sequence: one ATTRIB and two VERTEX entities, both
  // closed by a SEQEND. The second VERTEX writes its flags as 0, a default that is not expected
  // back.
  const std::string entities =
      "0\nINSERT\n8\n0\n66\n1\n2\nDOOR\n10\n5.0\n20\n6.0\n30\n0.0\n41\n2.0\n50\n45.0\n"
      "0\nATTRIB\n8\n0\n10\n5.0\n20\n6.0\n30\n0.0\n40\n0.2\n1\n17\n2\nNUM\n70\n0\n0\nSEQEND\n8\n0\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n2.0\n70\n1\n"
      "0\nVERTEX\n8\n0\n10\n1.0\n20\n1.0\n30\n2.0\n42\n0.5\n0\nVERTEX\n8\n0\n10\n2.0\n20\n1.0\n30\n2.0\n70\n0\n0\nSEQEND\n8\n0\n";
  std::vector<KaString> notes;
  const std::string back = readBack(written(r12Dxf("", blocks, entities), notes), notes);
  EXPECT_EQ(joined(notes).find("left out"), std::string::npos) << joined(notes);
  using V = std::vector<std::string>;
  // $MODEL_SPACE is absent here, and groups 3 and 1 of the block heads do not return. The order
  // DOOR, *U3 is that of the source.
  EXPECT_EQ(groupsOf(back, "BLOCK"), (V{"--", "8=0", "2=DOOR", "70=2", "10=1.0", "20=1.0", "30=0.0", "--", "8=0", "2=*U3",
                                        "70=1", "10=0.0", "20=0.0", "30=0.0"}))
      << back;
  EXPECT_EQ(groupsOf(back, "INSERT"), (V{"--", "8=0", "66=1", "2=DOOR", "10=5.0", "20=6.0", "41=2.0", "50=45.0"})) << back;
  EXPECT_EQ(groupsOf(back, "ATTRIB"), (V{"--", "8=0", "10=5.0", "20=6.0", "40=0.2", "1=17", "2=NUM", "70=0"})) << back;
  EXPECT_EQ(groupsOf(back, "ATTDEF"), (V{"--", "8=0", "10=0.0", "20=0.0", "40=0.2", "1=D1", "3=Number?", "2=NUM", "70=0"}))
      << back;
  EXPECT_EQ(groupsOf(back, "POLYLINE"), (V{"--", "8=0", "66=1", "10=0.0", "20=0.0", "30=2.0", "70=1"})) << back;
  EXPECT_EQ(groupsOf(back, "VERTEX"),
            (V{"--", "8=0", "10=1.0", "20=1.0", "30=2.0", "42=0.5", "--", "8=0", "10=2.0", "20=1.0", "30=2.0"}))
      << back;
  // Four entries are two sequence ends, one for the insert and one for the polyline, each a start
  // mark and a layer. The ENDBLK count below works the same way for DOOR and *U3.
  EXPECT_EQ(groupsOf(back, "SEQEND").size(), 4u) << back;
  EXPECT_EQ(groupsOf(back, "ENDBLK").size(), 4u) << back;
}

// The tables come back record by record; the view, snap and grid of an older header become the
// active viewport, where R11 keeps them.
TEST(KaDwgR12Write, TablesComeBackAndAnOlderViewBecomesTheActiveViewport)
{
  std::vector<KaString> notes;
  // No VPORT table is given, so everything the active viewport holds has to come from these
  // variables or from a default.
  const std::string header = "9\n$VIEWCTR\n10\n3.0\n20\n4.0\n9\n$VIEWSIZE\n40\n9.0\n9\n$SNAPMODE\n70\n1\n";
  const std::string back = readBack(written(r12Dxf(header, "", ""), notes), notes);
  using V = std::vector<std::string>;
  EXPECT_EQ(groupsOf(back, "LAYER"), (V{"--", "2=0", "70=0", "62=7", "6=CONTINUOUS", "--", "2=WALLS", "70=0", "62=-3", "6=DASHED"}))
      << back;
  const V ltypes = groupsOf(back, "LTYPE");
  // The table head names LTYPE in group 2 and so does not count. The last entry of the list is
  // then the last dash of the last linetype, which shows that the pattern was not cut short.
  EXPECT_EQ(std::count(ltypes.begin(), ltypes.end(), "2=DASHED"), 1) << back;
  EXPECT_EQ(ltypes.back(), "49=-0.25") << back;
  EXPECT_EQ(groupsOf(back, "APPID"), (V{"--", "2=ACAD", "70=0", "--", "2=KA_APP", "70=0"})) << back;
  const V vport = groupsOf(back, "VPORT");
  // The center 12/22 comes from $VIEWCTR, the height 40 from $VIEWSIZE and the snap switch 75 from
  // $SNAPMODE. The aspect ratio 41 has no source in this header, so 1.0 is what the conversion
  // fills in.
  for (const char* want : {"2=*ACTIVE", "12=3.0", "22=4.0", "40=9.0", "75=1", "41=1.0"})
    EXPECT_NE(std::find(vport.begin(), vport.end(), want), vport.end()) << want << "\n" << back;
  EXPECT_NE(joined(notes).find("VPORT \"*ACTIVE\": made of the header's view"), std::string::npos) << joined(notes);
}

// What the file cannot hold yet is left out or kept without it, each named; a missing layer is made.
TEST(KaDwgR12Write, WhatTheFileCannotHoldIsNamed)
{
  struct Row
  {
    std::string entity;
    const char* named;
    // Whether the entity with the row's first handle is still in the file read back.
    bool kept;
  };
  // The first and third rows differ in thickness alone. With thickness 1.0 the direction (0, 1, 0)
  // decides where the LINE is extruded to, so the entity is dropped; without thickness it changes
  // nothing and the LINE stays. A CIRCLE lies in the plane its direction gives, so it is dropped
  // even without thickness. The long TEXT fails because a record's length is held in two bytes,
  // 65535 at most, and it needs 70038.
  const Row rows[] = {
      {"0\nLINE\n5\n31\n8\n0\n39\n1.0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n210\n0.0\n220\n1.0\n230\n0.0\n",
       "LINE handle 31: left out, the place of its extrusion direction in DWG files before R13 is not known yet", false},
      {"0\nCIRCLE\n5\n3F\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n1.0\n210\n1.0\n220\n0.0\n230\n0.0\n",
       "CIRCLE handle 3F: left out, the place of its extrusion direction in DWG files before R13 is not known yet", false},
      {"0\nLINE\n5\n40\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n210\n0.0\n220\n1.0\n230\n0.0\n",
       "LINE handle 40: its extrusion direction left out, it has no thickness: what is drawn is the same", true},
      {"0\nDIMENSION\n5\n32\n8\n0\n2\n*D1\n", "DIMENSION handle 32: left out, its block \"*D1\" is not in the file", false},
      {"0\nSHAPE\n5\n3B\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n1.0\n2\nDIODE\n", "SHAPE handle 3B: left out", false},
      {"0\nPOLYLINE\n5\n33\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n16\n71\n2\n72\n2\n0\nVERTEX\n5\n34\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n"
       "0\nSEQEND\n5\n35\n8\n0\n",
       "VERTEX handle 34: left out with its owner", false},
      {"0\n3DFACE\n5\n36\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n12\n1.0\n22\n1.0\n32\n0.0\n13\n0.0\n23\n1.0\n33\n0.0\n70\n5\n",
       "3DFACE handle 36: group 70 left out", true},
      {"0\nLINE\n5\n37\n8\nNEW\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n", "LINE handle 37: its layer \"NEW\" is not in the table, LAYER \"NEW\" added", true},
      {"0\nLINE\n5\n38\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n1001\nKA_APP\n1004\n0102\n",
       "LINE handle 38: extended data left out, its group 1004 is not written yet", true},
      {"0\nLINE\n5\n3C\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n1001\nKA_APP\n1005\nXY\n",
       "LINE handle 3C: extended data left out, its handle \"XY\" is not a hexadecimal number", true},
      {"0\nTEXT\n5\n39\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n1.0\n1\n" + std::string(70000, 'x') + "\n",
       "TEXT handle 39: left out, its 70038 bytes are more than an entity holds", false},
      {"0\nVIEWPORT\n5\n3D\n67\n1\n8\n0\n10\n5.0\n20\n4.0\n30\n0.0\n40\n10.0\n41\n8.0\n68\n2\n69\n2\n",
       "VIEWPORT handle 3D: group 68 left out", true},
      {"0\nVIEWPORT\n5\n46\n67\n1\n8\n0\n10\n5.0\n20\n4.0\n30\n0.0\n40\n10.0\n41\n8.0\n68\n1\n69\n1\n1001\nACAD\n1000\nMVIEW\n"
       "1002\n{\n1070\n16\n1002\n{\n1003\nWALLS\n1002\n}\n1002\n}\n",
       "VIEWPORT handle 46: 1 frozen layer (groups 1003 of its view's extended data) left out", true},
      {"0\nLINE\n5\n3A\n8\n" + std::string(40, 'L') + "\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n",
       "cut to its first 32 bytes, the file holds no more", true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.named);
    std::vector<KaString> notes;
    const std::string back = readBack(written(r12Dxf("", "", row.entity), notes), notes);
    EXPECT_NE(joined(notes).find(row.named), std::string::npos) << joined(notes);
    // Takes the two characters after the first "\n5\n", so each row needs a handle of exactly two
    // digits. In the POLYLINE row this is the owner's 33, although the note looked for names the
    // VERTEX 34.
    const std::string handle = row.entity.substr(row.entity.find("\n5\n") + 3, 2);
    // Both sides are truth values: a kept entity must show its handle in the text, a dropped one
    // must not.
    EXPECT_EQ(back.find("\n5\n" + handle + "\n") != std::string::npos, row.kept) << back;
  }
  // Index 7 is the row whose LINE lies on the unknown layer NEW. A row added before it shifts this
  // index. The loop checked the note and the LINE; here the layer record itself must exist.
  std::vector<KaString> notes;
  const std::string back = readBack(written(r12Dxf("", "", rows[7].entity), notes), notes);
  EXPECT_NE(back.find("LAYER\n2\nNEW\n"), std::string::npos) << back;
}

// The check sums and marks are where the file's readers look for them.
TEST(KaDwgR12Write, CheckSumsAndMarksAreInPlace)
{
  std::vector<KaString> notes;
  // A single LINE keeps the entities section to one record, which the length checks below depend
  // on. Its handle 2A is below the seed 3F, so the seed has no reason to change.
  const std::vector<unsigned char> d =
      written(r12Dxf("9\n$HANDLING\n70\n1\n9\n$HANDSEED\n5\n3F\n", "", "0\nLINE\n5\n2A\n8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n11\n3.0\n21\n4.0\n31\n0.0\n"),
              notes);
  // The reads below have no bounds check, so a file that is too short has to stop the test here.
  ASSERT_GT(d.size(), L::kHeaderSize + 200);
  EXPECT_EQ(std::memcmp(d.data(), "AC1009", 6), 0);
  // The sum covers the bytes from the start of the file up to its own place. It takes two bytes,
  // and the 16-byte mark follows at once.
  EXPECT_EQ(KaDwgCrc::compute(KaDwgCrc::kSeed, d.data(), L::kHeaderCrcAt), rs(d, L::kHeaderCrcAt));
  EXPECT_EQ(std::memcmp(d.data() + L::kHeaderCrcAt + 2, L::kHeaderEnd, 16), 0);
  // The header gives the start of the entities section at 0x14 and its end at 0x18.
  const std::uint32_t entStart = rl(d, 0x14), entEnd = rl(d, 0x18);
  ASSERT_EQ(entStart, L::kHeaderSize);
  // Bytes 2 and 3 of a record hold its whole length, check sum included. With one record in the
  // section, start plus length must therefore be the section's end.
  const unsigned length = rs(d, entStart + 2);
  ASSERT_EQ(entStart + length, entEnd);
  // The last two bytes are the sum of all the others, hence length - 2 for the range and entEnd -
  // 2 for its place.
  EXPECT_EQ(KaDwgCrc::compute(KaDwgCrc::kSeed, d.data() + entStart, length - 2), rs(d, entEnd - 2));
  EXPECT_EQ(std::memcmp(d.data() + entEnd, L::kEntitiesEnd, 16), 0);
  for (std::size_t i = 0; i < L::kTableCount; ++i)
  {
    SCOPED_TRACE(L::kTables[i].name);
    // A table's entry in the header holds the record size, the record count two bytes on, and the
    // place of its first record six bytes on.
    const unsigned size = rs(d, L::kTables[i].at), count = rs(d, L::kTables[i].at + 2);
    const std::uint32_t at = rl(d, L::kTables[i].at + 6);
    EXPECT_EQ(size, L::kTables[i].size);
    // The start mark takes the 16 bytes right before the first record and the end mark follows
    // right after the last, so a wrong size or count also shows as a missing end mark.
    EXPECT_EQ(std::memcmp(d.data() + at - 16, L::kTableStart[i], 16), 0);
    EXPECT_EQ(std::memcmp(d.data() + at + size * count, L::kTableEnd[i], 16), 0);
    // Each record carries its own sum in its last two bytes. Record r ends at at + (r + 1) * size,
    // so the sum lies two bytes before that.
    for (unsigned r = 0; r < count; ++r)
      EXPECT_EQ(KaDwgCrc::compute(KaDwgCrc::kSeed, d.data() + at + r * size, size - 2), rs(d, at + (r + 1) * size - 2));
  }
  EXPECT_EQ(rs(d, L::kHandlingAt), 1u);
  // The seed 3F fits in one byte, and that byte is expected nine bytes after the start of the
  // handling switch.
  EXPECT_EQ(d[L::kHandlingAt + 9], 0x3F);
  // Counted from the end of the file: 16 bytes of end mark, and the second header before them. Its
  // sum is its last two bytes, which is why it is read at d.size() - 18.
  const std::size_t second = d.size() - 16 - L::kSecondHeaderSize;
  EXPECT_EQ(KaDwgCrc::compute(KaDwgCrc::kSeed, d.data() + second, L::kSecondHeaderSize - 2), rs(d, d.size() - 18));
  EXPECT_EQ(std::memcmp(d.data() + d.size() - 16, L::kSecondHeaderEnd, 16), 0);
  // The second header repeats the start of the entities section, and both copies have to agree.
  EXPECT_EQ(rl(d, second + 4), entStart);
  // End marks are made from the start marks: the bytes the corpus files hold.
  const unsigned char lastTableEnd[16] = {0x1F, 0x35, 0xC9, 0x83, 0x31, 0x18, 0xA7, 0x90,
                                          0xD4, 0x82, 0x8B, 0xAA, 0xFA, 0x0E, 0xBB, 0x80};
  const unsigned char secondHeaderEnd[16] = {0xD6, 0x72, 0x2E, 0xB6, 0x56, 0x8C, 0xE0, 0x15,
                                             0x66, 0x21, 0xCD, 0x06, 0xB2, 0xF5, 0x1F, 0xE6};
  // The checks above compare the file with the layout's own constants, so an error in those
  // constants could pass on both sides. Comparing them with literal bytes rules that out for these
  // two marks.
  EXPECT_EQ(std::memcmp(L::kTableEnd[L::kTableCount - 1], lastTableEnd, 16), 0);
  EXPECT_EQ(std::memcmp(L::kSecondHeaderEnd, secondHeaderEnd, 16), 0);
}

// Each text breaks one expectation of the DXF input, and all of them must end in a KaError with
// the same code. Any other exception leaves the loop and fails the test.
TEST(KaDwgR12Write, GroupsThatAreNoDxfFileAreAClearError)
{
  // In order: a group code that is not a number, a coordinate that is not a number, a version
  // other than AC1009, and a text that stops inside TABLES with a LAYER outside any table.
  for (const char* bad : {"0\nSECTION\n2\nHEADER\nX\n1\n", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n0\nENDSEC\n",
                          "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nEOF\n", "0\nSECTION\n2\nTABLES\n0\nLAYER\n"})
  {
    SCOPED_TRACE(bad);
    std::vector<KaString> notes;
    try
    {
      written(bad, notes);
      // Reached when nothing was thrown. It records the failure and lets the other texts run.
      ADD_FAILURE();
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput) << e.description().toUtf8();
    }
  }
}

// Through the drawing: a DWG of R12 is written; older DWG versions name what they wait for.
TEST_F(KaDwgR12WriteTest, ADrawingIsWrittenAsR12AndOlderVersionsWait)
{
  const std::string dxf = r12Dxf("", "", "0\nLINE\n5\n2A\n8\nWALLS\n10\n1.0\n20\n2.0\n30\n0.0\n11\n3.0\n21\n4.0\n31\n0.0\n");
  KaDbDatabasePtr pDb = readBytes(dxf);
  const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_R12);
  // A file of another version would make the rest meaningless, so this stops the test.
  ASSERT_EQ(dwg.compare(0, 6, "AC1009"), 0);
  KaDbDatabasePtr pBack = readBytes(dwg);
  EXPECT_EQ(pBack->originalFileVersion(), KaDb::kDHL_R12);
  const std::string again = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_R12);
  // Both sides come from the same DXF writer, the drawing before and after the trip. Number format
  // and group order then match, and a difference has to come from the DWG step.
  EXPECT_EQ(groupsOf(again, "LINE"), groupsOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12), "LINE")) << again;
  for (KaDb::DwgVersion version : {KaDb::kDHL_R10, KaDb::kDHL_R9})
  {
    // The same drawing was just written as R12, so the refusal is about the version asked for and
    // not about its content.
    try
    {
      writeBytes(pDb.get(), KaDb::kDwg, version);
      ADD_FAILURE() << version;
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eNotImplementedYet);
      EXPECT_NE(e.description().toUtf8().find("waits for"), std::string::npos) << e.description().toUtf8();
    }
  }
}

// A file of fixed layout has a place for every variable: those the drawing's own DXF file did not bring are
// written with the database's values, not left as zeros.
TEST_F(KaDwgR12WriteTest, VariablesTheSourceFileLackedGetTheDatabasesValues)
{
  // $LTSCALE is the one variable the source sets beyond its version. It shows that a given value
  // wins over the database's default.
  KaDbDatabasePtr pDb = readBytes(r12Dxf("9\n$LTSCALE\n40\n2.5\n", "", ""));
  const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_R12);
  std::vector<KaString> notes;
  // The drawing writer returns its bytes as a string, while the reader wants unsigned bytes.
  const std::string back = readBack(std::vector<unsigned char>(dwg.begin(), dwg.end()), notes);
  // 2.5 is the source's value. 0.2 and 2 are in no source group for these variables, and zeros
  // here would mean that their places were never filled.
  for (const char* expected : {"$LTSCALE\n40\n2.5\n", "$TEXTSIZE\n40\n0.2\n", "$LUNITS\n70\n2\n"})
    EXPECT_NE(back.find(expected), std::string::npos) << expected << "\n" << back.substr(0, 2000);
}

// The corpus drawings of R11 and before and the DXF ones: written as R12 DWG and read back, they hold
// the entities, table records and header values of the R12 DXF file of the same drawing, but for what
// the log names.
TEST_F(KaDwgR12WriteTest, CorpusDrawingsComeBackAsTheirR12DxfHoldsThem)
{
  std::vector<fs::path> files;
  // rfind(start, 0) tests just position 0, so it is true when the file name begins with the
  // prefix.
  for (const fs::path& f : kaCorpusFiles("dwg"))
    for (const char* start : {"r11_", "r9_", "r2.10_"})
      if (f.filename().string().rfind(start, 0) == 0)
        files.push_back(f);
  for (const fs::path& f : kaCorpusFiles("dxf"))
    files.push_back(f);
  // Without the corpus the test counts as skipped rather than passed.
  if (files.empty())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  const char* kinds[] = {"LINE", "CIRCLE", "ARC", "TEXT", "INSERT", "ATTRIB", "ATTDEF", "POLYLINE", "VERTEX", "SOLID",
                         "TRACE", "3DFACE", "POINT", "BLOCK", "LAYER", "LTYPE", "STYLE", "VPORT", "APPID",
                         "DIMENSION", "DIMSTYLE"};
  const char* variables[] = {"$EXTMIN", "$EXTMAX",  "$LIMMAX",  "$LTSCALE", "$TEXTSIZE", "$DIMSCALE", "$DIMTXT",
                             "$DIMTAD", "$DIMALTF", "$DIMGAP", "$PEXTMAX", "$PLIMMAX",  "$MENU",     "$LUNITS",
                             "$CLAYER", "$CECOLOR", "$CELTYPE", "$DIMALTD", "$DIMLFAC", "$USRTIMER", "$SPLINESEGS",
                             "$SHADEDGE", "$SHADEDIF", "$UCSXDIR", "$UCSYDIR"};
  for (const fs::path& f : files)
  {
    SCOPED_TRACE(f.filename().string());
    KaDbDatabasePtr pDb;
    try
    {
      pDb = readBytes(kaReadFile(f));
    }
    catch (const KaError&)
    {
      continue; // what cannot be read has its own tests
    }
    // The reference for the comparison: the drawing as R12 DXF holds it, not the source file. What
    // R12 cannot hold in either form is thus gone from both sides.
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
    // Cleared after the reference is written, so that the warnings of reading the source and
    // writing its DXF cannot excuse a difference of the DWG trip.
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_R12));
    // Taken before the second DXF is written, for the same reason: what that step warns about must
    // not count.
    const std::string named = warningsText();
    const std::string again = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_R12);
    for (const char* kind : kinds)
    {
      const std::size_t before = countOf(dxf, kind), now = countOf(again, kind);
      // Drawings of R10 and before gain the active viewport their header's view becomes.
      if (before != now && !(before == 0 && std::string(kind) == "VPORT"))
      {
        // A changed count is accepted when the log mentions the kind. The message gives the counts
        // before and after along with the whole log.
        EXPECT_NE(named.find(kind), std::string::npos) << kind << " " << before << " -> " << now << "\n" << named;
      }
    }
    // Returns the piece of text from the variable's name up to the next variable or the end of the
    // section, or an empty string if the variable is absent. The name is part of the piece on both
    // sides. The codes are padded to three columns in this DXF, so the ends looked for are "  9"
    // and "  0".
    auto valueOf = [](const std::string& text, const std::string& name) {
      const std::size_t at = text.find("\n" + name + "\n");
      // A search that finds nothing gives npos, the largest value, so min() picks the end that
      // exists. The z test below compares the whole rest of the piece, so "0.0" is cut off while
      // "0.05", which starts the same, is kept.
      std::string value = at == std::string::npos ? std::string() : text.substr(at, std::min(text.find("\n  9\n", at + 1), text.find("\n  0\n", at + 1)) - at);
      // Flat drawings give no z: it is 0 as the DWG file holds it.
      if (const std::size_t z = value.find("\n 30\n0.0"); z != std::string::npos && value.compare(z, std::string::npos, "\n 30\n0.0") == 0)
        value.erase(z);
      return value;
    };
    // A variable the R12 DXF file lacks keeps the default of a new drawing.
    // Names of linetypes are compared as the file's readers do, without case.
    auto upper = [](std::string t) {
      // toupper takes an int that must fit an unsigned char, so letters beyond ASCII are converted
      // first. Numbers pass through unchanged, which lets the same function serve all variables.
      std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      return t;
    };
    // A variable the conversion named (a name cut to its place, a layer not in the table) may differ.
    const bool namesCut = named.find("cut to its first 32 bytes") != std::string::npos;
    // A variable is compared if the reference has it and the log does not mention it. $CLAYER is
    // also passed over when any name was cut, since the note speaks of the layer and not of the
    // variable.
    for (const char* name : variables)
      if (!valueOf(dxf, name).empty() && named.find(name) == std::string::npos &&
          !(namesCut && std::string(name) == "$CLAYER"))
      {
        EXPECT_EQ(upper(valueOf(again, name)), upper(valueOf(dxf, name))) << name;
      }
  }
}

// Header variables at their places: each comes back as written; the handle seed is never below the
// handles the entities use.
TEST(KaDwgR12Write, HeaderVariablesComeBack)
{
  // The values differ from one another and mostly from zero, so a variable read from a neighbor's
  // place is likely to show. $USRTIMER is set to 0 on purpose.
  const std::string header =
      "9\n$EXTMAX\n10\n12.5\n20\n8.25\n30\n1.0\n9\n$LIMMAX\n10\n420.0\n20\n297.0\n9\n$LTSCALE\n40\n2.5\n9\n$LUNITS\n70\n4\n"
      "9\n$MENU\n1\nmymenu\n9\n$DIMTAD\n70\n1\n9\n$DIMALTF\n40\n10.0\n9\n$DIMGAP\n40\n0.125\n9\n$PEXTMIN\n10\n1.0\n20\n2.0\n30\n3.0\n"
      "9\n$PLIMMAX\n10\n11.0\n20\n8.5\n9\n$TDCREATE\n40\n2459714.5\n9\n$HANDLING\n70\n1\n9\n$HANDSEED\n5\n3F\n"
      "9\n$CLAYER\n8\nWALLS\n9\n$CECOLOR\n62\n3\n9\n$CELTYPE\n6\nDASHED\n9\n$DIMALTD\n70\n3\n9\n$DIMLFAC\n40\n2.5\n"
      "9\n$USRTIMER\n70\n0\n9\n$SPLINESEGS\n70\n12\n9\n$SHADEDGE\n70\n2\n9\n$SHADEDIF\n70\n50\n"
      "9\n$UCSXDIR\n10\n0.0\n20\n1.0\n30\n0.0\n9\n$UCSYDIR\n10\n-1.0\n20\n0.0\n30\n0.0\n";
  struct Row
  {
    const char* name;
    std::vector<std::string> want;
  };
  const Row rows[] = {{"$EXTMAX", {"10=12.5", "20=8.25", "30=1.0"}},
                      {"$LIMMAX", {"10=420.0", "20=297.0"}},
                      {"$LTSCALE", {"40=2.5"}},
                      {"$LUNITS", {"70=4"}},
                      {"$MENU", {"1=mymenu"}},
                      {"$DIMTAD", {"70=1"}},
                      {"$DIMALTF", {"40=10.0"}},
                      {"$DIMGAP", {"40=0.125"}},
                      {"$PEXTMIN", {"10=1.0", "20=2.0", "30=3.0"}},
                      {"$PLIMMAX", {"10=11.0", "20=8.5"}},
                      {"$TDCREATE", {"40=2459714.5"}},
                      {"$HANDSEED", {"5=3F"}},
                      {"$CLAYER", {"8=WALLS"}},
                      {"$CECOLOR", {"62=3"}},
                      {"$CELTYPE", {"6=DASHED"}},
                      {"$DIMALTD", {"70=3"}},
                      {"$DIMLFAC", {"40=2.5"}},
                      {"$USRTIMER", {"70=0"}},
                      {"$SPLINESEGS", {"70=12"}},
                      {"$SHADEDGE", {"70=2"}},
                      {"$SHADEDIF", {"70=50"}},
                      {"$UCSXDIR", {"10=0.0", "20=1.0", "30=0.0"}},
                      {"$UCSYDIR", {"10=-1.0", "20=0.0", "30=0.0"}}};
  // Two rounds: without an entity the seed 3F has to stay as given, and with a LINE of handle 50
  // it has to rise.
  for (const char* entity : {"", "0\nLINE\n5\n50\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n"})
  {
    std::vector<KaString> notes;
    const std::string back = readBack(written(r12Dxf(header, "", entity), notes), notes);
    for (const Row& row : rows)
    {
      // The reader's own text has no padding before its codes, unlike the DXF that the database
      // writes, so "9" is searched for without blanks.
      const std::size_t at = back.find("\n9\n" + std::string(row.name) + "\n");
      ASSERT_NE(at, std::string::npos) << row.name << back;
      std::vector<std::string> got;
      // Steps over "\n9\n", the name and its newline: 3 + length + 1. For $EXTMAX that is 7 + 4 =
      // 11 characters, which lands on the code "10".
      std::size_t p = at + std::strlen(row.name) + 4;
      // p rests on a code line each time, as the body moves on by two lines. That is why the value
      // 0 of $USRTIMER does not end the loop, though it reads "0\n" as well.
      while (p < back.size() && back.compare(p, 2, "9\n") != 0 && back.compare(p, 2, "0\n") != 0)
      {
        const std::size_t e1 = back.find('\n', p), e2 = back.find('\n', e1 + 1);
        got.push_back(back.substr(p, e1 - p) + "=" + back.substr(e1 + 1, e2 - e1 - 1));
        p = e2 + 1;
      }
      std::vector<std::string> want = row.want;
      // Handles are hexadecimal: the LINE has 50, which is above the seed 3F, so the next free
      // handle is 51.
      if (*entity && std::string(row.name) == "$HANDSEED")
        want = {"5=51"};
      EXPECT_EQ(got, want) << row.name;
    }
    EXPECT_EQ(joined(notes).find("Section HEADER: 1"), std::string::npos) << joined(notes);
  }
}

// An insert whose attributes are all left out has none: its SEQEND goes with them.
TEST(KaDwgR12Write, AnInsertWithoutTheAttributesLeftOutHasNoSequenceEnd)
{
  const std::string blocks = "0\nBLOCK\n8\n0\n2\nDOOR\n70\n2\n10\n0.0\n20\n0.0\n30\n0.0\n3\nDOOR\n1\n\n0\nENDBLK\n8\n0\n";
  // The ATTRIB's extrusion direction (1, 0, 0) is one the writer cannot place, so the insert loses
  // its sole attribute.
  const std::string entities =
      "0\nINSERT\n5\n40\n8\n0\n66\n1\n2\nDOOR\n10\n5.0\n20\n6.0\n30\n0.0\n"
      "0\nATTRIB\n5\n41\n8\n0\n10\n5.0\n20\n6.0\n30\n0.0\n40\n0.2\n1\n17\n2\nNUM\n70\n0\n210\n1.0\n220\n0.0\n230\n0.0\n"
      "0\nSEQEND\n5\n42\n8\n0\n";
  std::vector<KaString> notes;
  const std::string back = readBack(written(r12Dxf("", blocks, entities), notes), notes);
  EXPECT_NE(joined(notes).find("ATTRIB handle 41: left out"), std::string::npos) << joined(notes);
  // Group 66, which announces attributes, must be gone too. Left at 1, it would make a reader look
  // for attributes and a SEQEND that are not there.
  EXPECT_EQ(groupsOf(back, "INSERT"), (std::vector<std::string>{"--", "5=40", "8=0", "2=DOOR", "10=5.0", "20=6.0"})) << back;
  EXPECT_EQ(countOf(back, "SEQEND"), 0u) << back;
}

// Dimension styles: the fields at known places come back; those whose place is not known yet are named
// when set. A dimension finds its block and style by number.
TEST(KaDwgR12Write, DimensionStylesAndDimensionsComeBack)
{
  // STANDARD sets just fields whose places are known. ARCH sets 3, 45 and 177, whose places are
  // not, so the style is kept and those groups are named.
  const std::string styles =
      "0\nTABLE\n2\nDIMSTYLE\n70\n2\n"
      "0\nDIMSTYLE\n2\nSTANDARD\n70\n0\n40\n2.0\n41\n0.18\n140\n0.25\n144\n1.5\n73\n1\n171\n3\n175\n1\n146\n1.0\n147\n0.09\n"
      "0\nDIMSTYLE\n2\nARCH\n70\n0\n3\nmm\n45\n0.5\n177\n2\n0\nENDTAB\n";
  std::string dxf = r12Dxf("", "0\nBLOCK\n8\n0\n2\n*D1\n70\n1\n10\n0.0\n20\n0.0\n30\n0.0\n3\n*D1\n1\n\n0\nENDBLK\n8\n0\n",
                           "0\nDIMENSION\n8\n0\n2\n*D1\n10\n8.0\n20\n8.0\n30\n0.0\n11\n4.0\n21\n9.0\n31\n0.0\n70\n1\n1\n<>\n"
                           "3\nARCH\n13\n6.0\n23\n8.0\n33\n2.0\n14\n7.0\n24\n7.0\n34\n3.0\n50\n90.0\n15\n1.0\n25\n1.0\n35\n0.0\n");
  // r12Dxf has no DIMSTYLE table, so this one is put in right before the end of the TABLES
  // section. The search text includes the start of BLOCKS, because the HEADER section ends with
  // the same ENDSEC lines.
  dxf.insert(dxf.find("0\nENDSEC\n0\nSECTION\n2\nBLOCKS"), styles);
  std::vector<KaString> notes;
  const std::vector<unsigned char> dwg = written(dxf, notes);
  const std::string named = joined(notes);
  EXPECT_NE(named.find("DIMSTYLE \"ARCH\": groups 45, 3, 177 left out, their places in DWG files before R13 are not known yet"),
            std::string::npos)
      << named;
  EXPECT_NE(named.find("DIMENSION without a handle: groups 15, 25, 35 left out"), std::string::npos) << named;
  // The writer's messages are saved in named first. From here the list holds those of the reader,
  // which must not mention the DIMENSION at all.
  notes.clear();
  const std::string back = readBack(dwg, notes);
  using V = std::vector<std::string>;
  // A style comes back with its full set of fields, as the record has a fixed layout: what the
  // source left unset returns as zero. ARCH is therefore zero throughout, its lost groups
  // included.
  EXPECT_EQ(groupsOf(back, "DIMSTYLE"),
            (V{"--",      "2=STANDARD", "70=0",    "40=2.0",   "41=0.18", "42=0.0",  "43=0.0",  "44=0.0",   "140=0.25", "141=0.0",
               "142=0.0", "143=0.0",    "144=1.5", "145=0.0",  "71=0",    "72=0",    "73=1",    "74=0",     "75=0",     "76=0",
               "77=0",    "78=0",       "170=0",   "171=3",    "172=0",   "173=0",   "174=0",   "175=1",    "146=1.0",  "147=0.09",
               "--",      "2=ARCH",     "70=0",    "40=0.0",   "41=0.0",  "42=0.0",  "43=0.0",  "44=0.0",   "140=0.0",  "141=0.0",
               "142=0.0", "143=0.0",    "144=0.0", "145=0.0",  "71=0",    "72=0",    "73=0",    "74=0",     "75=0",     "76=0",
               "77=0",    "78=0",       "170=0",   "171=0",    "172=0",   "173=0",   "174=0",   "175=0",    "146=0.0",  "147=0.0"}))
      << back;
  EXPECT_EQ(groupsOf(back, "DIMENSION"), (V{"--", "8=0", "2=*D1", "10=8.0", "20=8.0", "30=0.0", "11=4.0", "21=9.0", "31=0.0", "70=1",
                                            "1=<>", "13=6.0", "23=8.0", "33=2.0", "14=7.0", "24=7.0", "34=3.0", "50=90.0", "3=ARCH"}))
      << back;
  EXPECT_EQ(joined(notes).find("DIMENSION"), std::string::npos) << joined(notes);
}

// A name cut to its place keeps a character written as an escape whole or leaves it out.
TEST(KaDwgR12Write, ANameCutToItsPlaceKeepsItsEscapesWhole)
{
  struct Row
  {
    // kept is the name expected in the layer table after the cut.
    std::string name, kept;
  };
  // A name has 32 bytes and a \U+ escape takes 7. In the first row four escapes make 28 and the
  // fifth would end at 35, so it goes whole. In the second, 26 letters and an 8-byte \M+ escape
  // make 34, so the letters stay alone. In the third, 25 letters and one escape fill exactly 32,
  // and just the Z is lost.
  const Row rows[] = {{"\\U+039B\\U+0391\\U+0393\\U+0395\\U+03A1XYZ", "\\U+039B\\U+0391\\U+0393\\U+0395"},
                      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\\M+18140", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                      {"ABCDEFGHIJKLMNOPQRSTUVWXY\\U+00C4Z", "ABCDEFGHIJKLMNOPQRSTUVWXY\\U+00C4"}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::vector<KaString> notes;
    // The layer is not in the table, so the writer adds it, and the cut name can be read from the
    // LAYER record.
    const std::string entity = "0\nLINE\n8\n" + row.name + "\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n";
    const std::string back = readBack(written(r12Dxf("", "", entity), notes), notes);
    EXPECT_NE(back.find("LAYER\n2\n" + row.kept + "\n"), std::string::npos) << back;
    EXPECT_NE(joined(notes).find("cut to its first 32 bytes"), std::string::npos) << joined(notes);
  }
}

// An older file's 3DLINE is written as the LINE that holds its points, named.
TEST(KaDwgR12Write, AThreeDLineIsWrittenAsALine)
{
  std::vector<KaString> notes;
  const std::string back = readBack(
      written(r12Dxf("", "", "0\n3DLINE\n8\n0\n10\n5.0\n20\n9.0\n30\n0.0\n11\n6.0\n21\n10.0\n31\n1.0\n"), notes), notes);
  using V = std::vector<std::string>;
  // All six coordinates must survive, the z values 0.0 and 1.0 among them, as the line is not
  // flat.
  EXPECT_EQ(groupsOf(back, "LINE"), (V{"--", "8=0", "10=5.0", "20=9.0", "30=0.0", "11=6.0", "21=10.0", "31=1.0"})) << back;
  EXPECT_NE(joined(notes).find("3DLINE without a handle: written as a LINE"), std::string::npos) << joined(notes);
}

// Seen from below (extrusion direction (0, 0, -1)), an entity is written as the same drawing seen from above,
// named: x and z of its points turned, angles running the other way, a text upside down, thickness turned.
TEST(KaDwgR12Write, AnEntitySeenFromBelowIsWrittenSeenFromAbove)
{
  struct Row
  {
    const char* type;
    std::string groups; // after "0\nTYPE\n"
    std::vector<std::string> want;
    const char* named;
  };
  // Appended to every row's groups, so the rows differ in the entity and share the direction.
  const std::string below = "210\n0.0\n220\n0.0\n230\n-1.0\n";
  // The mirrored angle is 180 minus the old one. The first TEXT goes from 45 to 135 and the
  // second, with no angle given, from 0 to 180. Group 71 is switched over, not set: 0 becomes 4,
  // and 4 becomes 0. The ARC from 10 to 100 becomes 80 to 170, as mirroring swaps start and end:
  // 180 - 100 and 180 - 10. A LINE has its points in world coordinates, so they stay and its
  // thickness alone changes sign.
  const Row rows[] = {
      {"TEXT", "5\n41\n8\n0\n39\n2.0\n10\n1.0\n20\n2.0\n30\n3.0\n40\n0.25\n1\nHello\n50\n45.0\n72\n2\n11\n4.0\n21\n5.0\n31\n3.0\n" + below,
       {"--", "5=41", "8=0", "39=-2.0", "10=-1.0", "20=2.0", "30=-3.0", "40=0.25", "1=Hello", "50=135.0", "71=4", "72=2", "11=-4.0",
        "21=5.0", "31=-3.0"},
       "TEXT handle 41: written with the extrusion direction (0, 0, 1) as the same text upside down"},
      {"TEXT", "5\n42\n8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n40\n0.25\n1\nUp\n71\n4\n" + below,
       {"--", "5=42", "8=0", "10=-1.0", "20=2.0", "40=0.25", "1=Up", "50=180.0", "71=0"}, "TEXT handle 42: written with"},
      {"ARC", "5\n43\n8\n0\n10\n1.0\n20\n2.0\n30\n0.5\n40\n3.0\n50\n10.0\n51\n100.0\n" + below,
       {"--", "5=43", "8=0", "10=-1.0", "20=2.0", "30=-0.5", "40=3.0", "50=80.0", "51=170.0"},
       "ARC handle 43: written with the extrusion direction (0, 0, 1): x and z of its center, its angles and its thickness turned"},
      {"CIRCLE", "5\n44\n8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n40\n3.0\n" + below,
       {"--", "5=44", "8=0", "10=-1.0", "20=2.0", "40=3.0"}, "CIRCLE handle 44: written with"},
      {"LINE", "5\n45\n8\n0\n39\n1.5\n10\n1.0\n20\n2.0\n30\n3.0\n11\n4.0\n21\n5.0\n31\n6.0\n" + below,
       {"--", "5=45", "8=0", "39=-1.5", "10=1.0", "20=2.0", "30=3.0", "11=4.0", "21=5.0", "31=6.0"},
       "LINE handle 45: written with the extrusion direction (0, 0, 1), its thickness turned"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.type + (": " + row.groups));
    std::vector<KaString> notes;
    const std::string back = readBack(written(r12Dxf("", "", std::string("0\n") + row.type + "\n" + row.groups), notes), notes);
    EXPECT_NE(joined(notes).find(row.named), std::string::npos) << joined(notes);
    // Turning an entity must not cost it any group; the one message expected is that it was
    // turned.
    EXPECT_EQ(joined(notes).find("left out"), std::string::npos) << joined(notes);
    EXPECT_EQ(groupsOf(back, row.type), row.want) << back;
  }
}

namespace
{
// The records of one entity section, each its place in the section and its bytes.
std::vector<std::pair<std::size_t, std::vector<unsigned char>>> recordsOf(const std::vector<unsigned char>& d, std::size_t from,
                                                                         std::size_t to)
{
  // Walks the section by each record's own length. If a length makes no sense, the failure is
  // recorded and the records found so far are returned, so callers must check how many they got.
  std::vector<std::pair<std::size_t, std::vector<unsigned char>>> out;
  for (std::size_t at = from; at + 4 <= to;)
  {
    const unsigned length = rs(d, at + 2);
    // A length below 4 cannot even cover the type, flags and length bytes, and 0 would keep the
    // loop on the same spot for good. One that passes the end would copy bytes of the next section
    // or from beyond the data.
    if (length < 4 || at + length > to)
    {
      ADD_FAILURE() << "record at " << at << " has length " << length;
      break;
    }
    // The place is kept relative to the section's start, which is the form that the back pointers
    // of the blocks section use.
    out.emplace_back(at - from, std::vector<unsigned char>(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + length)));
    at += length;
  }
  return out;
}

// Writes the high half of each byte first, in small letters, so expected strings must use small
// letters too. It stops at n bytes or at the end of the data, whichever comes first.
std::string hexOf(const std::vector<unsigned char>& bytes, std::size_t n)
{
  static const char* const kDigits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n && i < bytes.size(); ++i)
    s += kDigits[bytes[i] >> 4], s += kDigits[bytes[i] & 15];
  return s;
}
} // namespace

// The common part of an entity in R12's order (elevation and thickness before the handle, then the paper
// space), and a vertex holding only what differs from the defaults, as outside readers expect them.
TEST(KaDwgR12Write, EntityRecordsAreLaidOutAsR12LaysThemOut)
{
  struct Row
  {
    const char* entities;
    // Counted from 0 over the whole section: in the second row the POLYLINE is record 0 and its
    // VERTEX record 1.
    std::size_t record; // which record of the entities section
    const char* bytes;  // its bytes before the check sum
    // Left out by rows that need no block; the DIMENSION needs one, or it would not be written.
    const char* blocks = "";
  };
  // The ARC adds up to its length 0x47, 71 bytes: 8 of head, layer and optional fields, 1 more, 8
  // of elevation 3.0, 8 of thickness 2.0, 2 of handle, 2 of paper space, five numbers of 8, and 2
  // of check sum. Its end angle 90 is stored in radians, about 1.5708. The VERTEX has length 0x24,
  // 36 bytes, because its zero z, width and flags take no room; just 1.0, 2.0 and the bulge 0.5
  // follow the handle.
  const Row rows[] = {
      {"0\nARC\n5\n2A\n8\n0\n67\n1\n39\n2.0\n10\n1.0\n20\n2.0\n30\n3.0\n40\n0.5\n50\n0.0\n51\n90.0\n", 0,
       "086c470000000000"
       "04"
       "0000000000000840"
       "0000000000000040"
       "012a0100"
       "000000000000f03f0000000000000040000000000000e03f0000000000000000182d4454fb21f93f"},
      {"0\nPOLYLINE\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n0\nVERTEX\n5\n2B\n8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n40\n0.0\n42\n0.5\n70\n0\n"
       "0\nSEQEND\n8\n0\n",
       1, "1420240000000400012b000000000000f03f0000000000000040000000000000e03f"},
      {"0\nPOLYLINE\n5\n2C\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n0\n40\n0.0\n0\nSEQEND\n8\n0\n", 0,
       "13a00c0000000000012c"},
      {"0\nDIMENSION\n5\n2D\n8\n0\n2\n*D0\n10\n1.0\n20\n2.0\n30\n0.0\n50\n0.0\n70\n0\n", 0,
       "172027000000020001" "2d0000000000000000f03f00000000000000400000000000000000" "00",
       "0\nBLOCK\n8\n0\n2\n*D0\n70\n1\n10\n0.0\n20\n0.0\n30\n0.0\n3\n*D0\n1\n\n0\nENDBLK\n8\n0\n"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.entities);
    std::vector<KaString> notes;
    const std::vector<unsigned char> d = written(r12Dxf("9\n$HANDLING\n70\n1\n", row.blocks, row.entities), notes);
    const auto records = recordsOf(d, rl(d, 0x14), rl(d, 0x18));
    ASSERT_GT(records.size(), row.record);
    const std::vector<unsigned char>& r = records[row.record].second;
    // The two bytes of the check sum are left out, so the expected strings show the content alone.
    EXPECT_EQ(hexOf(r, r.size() - 2), row.bytes);
    // A separate list, so that this check speaks of the reader, which must understand the records
    // as laid out here.
    std::vector<KaString> back;
    const std::string dxf = readBack(d, back);
    EXPECT_EQ(joined(back).find("left out"), std::string::npos) << joined(back);
  }
}

// A SEQEND holds where the polyline or insert it ends starts: in the entities section as a place in the
// file, in the blocks section as a place in that section with bit 30 set.
TEST(KaDwgR12Write, ASequenceEndPointsBackToWhatItEnds)
{
  const std::string poly = "0\nPOLYLINE\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n0\nVERTEX\n8\n0\n10\n1.0\n20\n1.0\n30\n0.0\n"
                           "0\nVERTEX\n8\n0\n10\n2.0\n20\n1.0\n30\n0.0\n0\nSEQEND\n8\n0\n";
  const std::string blocks = "0\nBLOCK\n8\n0\n2\nDOOR\n70\n2\n10\n0.0\n20\n0.0\n30\n0.0\n3\nDOOR\n1\n\n"
                             "0\nATTDEF\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n0.2\n1\nD1\n3\nNumber?\n2\nNUM\n70\n0\n" +
                             poly + "0\nENDBLK\n8\n0\n";
  // The LINE in front moves the POLYLINE away from the section's start. Otherwise its place there
  // would be 0, and a pointer that left it out would still pass.
  const std::string entities = "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n" + poly +
                               "0\nINSERT\n8\n0\n66\n1\n2\nDOOR\n10\n5.0\n20\n6.0\n30\n0.0\n"
                               "0\nATTRIB\n8\n0\n10\n5.0\n20\n6.0\n30\n0.0\n40\n0.2\n1\n17\n2\nNUM\n70\n0\n0\nSEQEND\n8\n0\n";
  std::vector<KaString> notes;
  const std::vector<unsigned char> d = written(r12Dxf("", blocks, entities), notes);
  struct Section
  {
    std::size_t from, to;
    std::uint32_t base; // what a place in it is given as: the file's place of its start, or bit 30
    std::size_t sequences;
  };
  // The blocks section is given by its start at 0x1C and its size at 0x20. The top two bits of the
  // size field are masked off before it is added to the start.
  const std::uint32_t blkStart = rl(d, 0x1C);
  // Two sequences end in the entities section, the polyline's and the insert's, and one in the
  // blocks section, the polyline inside DOOR.
  const Section sections[] = {{rl(d, 0x14), rl(d, 0x18), rl(d, 0x14), 2},
                              {blkStart, blkStart + (rl(d, 0x20) & 0x3FFFFFFF), 0x40000000u, 1}};
  for (const Section& s : sections)
  {
    // head follows the latest record that opens a sequence. Sequences do not nest, so when a
    // SEQEND comes up it is the one that it ends.
    std::size_t head = 0, found = 0;
    for (const auto& [at, r] : recordsOf(d, s.from, s.to))
    {
      // Type 19 is the POLYLINE. Type 14 counts when bit 0x80 of its second byte is set, so that a
      // record without a sequence of its own does not become the head.
      if (r[0] == 19 || (r[0] == 14 && (r[1] & 0x80)))
        head = at;
      if (r[0] != 17)
        continue;
      ++found;
      // 14 bytes in all. The size is checked first because the place is read from bytes 8 to 11.
      ASSERT_EQ(r.size(), 4u + 4u + 4u + 2u) << "a SEQEND is its head, layer, optional fields, place and check sum";
      // In the entities section the place is the section's start plus the head's offset; in the
      // blocks section it is the offset with bit 30 set, without the start.
      EXPECT_EQ(rl(r, 8), (s.base == 0x40000000u ? s.base | head : s.base + head));
    }
    // Without this count a section with no SEQEND at all would pass, since the checks in the loop
    // would not run.
    EXPECT_EQ(found, s.sequences);
  }
}

// An extrusion direction a rounding off the z axis (a normal made unit length) is the axis: the entity is
// written as one of the drawing's plane, or seen from below, not left out.
TEST(KaDwgR12Write, ADirectionARoundingOffTheAxisIsTheAxis)
{
  struct Row
  {
    const char* entities;
    const char* type;
    std::vector<std::string> want;
  };
  // 0.9999999999999998 is a rounding step or so below 1, and 1e-17 is far below it. The second
  // CIRCLE is near the downward axis and so is turned, x from 1.0 to -1.0. The third row gives the
  // direction on the POLYLINE but checks its VERTEX, which is lost if the owner is left out.
  const Row rows[] = {
      {"0\nCIRCLE\n8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n40\n0.5\n210\n0.0\n220\n1e-17\n230\n0.9999999999999998\n", "CIRCLE",
       {"--", "8=0", "10=1.0", "20=2.0", "40=0.5"}},
      {"0\nCIRCLE\n8\n0\n10\n1.0\n20\n2.0\n30\n0.0\n40\n0.5\n210\n0.0\n220\n0.0\n230\n-0.9999999999999998\n", "CIRCLE",
       {"--", "8=0", "10=-1.0", "20=2.0", "40=0.5"}},
      {"0\nPOLYLINE\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n210\n0.0\n220\n0.0\n230\n0.9999999999999998\n"
       "0\nVERTEX\n8\n0\n10\n1.0\n20\n1.0\n30\n0.0\n0\nSEQEND\n8\n0\n",
       "VERTEX", {"--", "8=0", "10=1.0", "20=1.0"}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.entities);
    std::vector<KaString> notes;
    const std::string back = readBack(written(r12Dxf("", "", row.entities), notes), notes);
    EXPECT_EQ(joined(notes).find("left out"), std::string::npos) << joined(notes);
    std::vector<std::string> got = groupsOf(back, row.type);
    // The elevation is taken out because some kinds return a z of 0.0 and others drop it, and that
    // is not what is tested here. Matching at position 0 leaves a "230=" group in the list, so a
    // direction that was not made the axis would still fail the comparison.
    got.erase(std::remove_if(got.begin(), got.end(), [](const std::string& g) { return g.rfind("30=", 0) == 0; }), got.end());
    EXPECT_EQ(got, row.want) << back;
  }
}
