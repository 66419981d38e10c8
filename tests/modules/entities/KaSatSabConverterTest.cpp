// Modeler data of the older text forms (versions 106 and 400) brought to the binary form files of 2013 and
// later keep, against the same solids as the newer modeler writes them (the corpus' twins), and the modeler
// entities giving DWG 2013 and later that form.
#include "KaDbModelerGeometryImpl.h"
#include "KaDbRegion.h"
#include "KaDwgStream.h"
#include "KaEntityClassFixture.h"
#include "KaSatSabConverter.h"
#include "KaSatSabTestSupport.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<KaUInt8>;
using SatSabEntity = KaEntityClassDbTest;

// A rectangle region as a file of 2000 keeps it (the corpus' example_2000, handle 176).
const std::string kRegion400 = "400 26 1 0\n"
                               "16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 0\n"
                               "1 9.999999999999999547e-07 1.000000000000000036e-10\n"
                               "body $-1 $1 $-1 $-1 #\n"
                               "lump $-1 $-1 $2 $0 #\n"
                               "shell $-1 $-1 $-1 $3 $-1 $1 #\n"
                               "face $-1 $-1 $4 $2 $-1 $5 forward double out #\n"
                               "loop $-1 $-1 $6 $3 #\n"
                               "plane-surface $-1 -5234.186669031270867 1968.766094356862595 0 0 0 1 1 0 0 forward_v I I I I #\n"
                               "coedge $-1 $7 $8 $-1 $9 reversed $4 $-1 #\n"
                               "coedge $-1 $10 $6 $-1 $11 reversed $4 $-1 #\n"
                               "coedge $-1 $6 $10 $-1 $12 reversed $4 $-1 #\n"
                               "edge $-1 $13 $14 $6 $15 forward #\n"
                               "coedge $-1 $8 $7 $-1 $16 reversed $4 $-1 #\n"
                               "edge $-1 $17 $13 $7 $18 forward #\n"
                               "edge $-1 $14 $19 $8 $20 forward #\n"
                               "vertex $-1 $9 $21 #\n"
                               "vertex $-1 $9 $22 #\n"
                               "straight-curve $-1 -6836.331483613786986 3983.339979056661832 0 1 0 0 I I #\n"
                               "edge $-1 $19 $17 $10 $23 forward #\n"
                               "vertex $-1 $16 $24 #\n"
                               "straight-curve $-1 -6836.331483613786986 -45.80779034293664154 0 0 1 0 I I #\n"
                               "vertex $-1 $12 $25 #\n"
                               "straight-curve $-1 -3632.041854448754748 3983.339979056661832 0 0 -1 0 I I #\n"
                               "point $-1 -6836.331483613786986 3983.339979056661832 0 #\n"
                               "point $-1 -3632.041854448754748 3983.339979056661832 0 #\n"
                               "straight-curve $-1 -3632.041854448754748 -45.80779034293664154 0 -1 0 0 I I #\n"
                               "point $-1 -6836.331483613786986 -45.80779034293664154 0 #\n"
                               "point $-1 -3632.041854448754748 -45.80779034293664154 0 #\n";

// The same region as an R13 file keeps it (example_r13): flags as 0 and 1, no head names, no wire of a shell.
const std::string kRegion106 = "106 26 1 0\n"
                               "body $-1 $1 $-1 $-1 #\n"
                               "lump $-1 $-1 $2 $0 #\n"
                               "shell $-1 $-1 $-1 $3 $1 #\n"
                               "face $-1 $-1 $4 $2 $-1 $5 0 1 0 #\n"
                               "loop $-1 $-1 $6 $3 #\n"
                               "plane-surface $-1 -5234.1866690312709 1968.7660943568626 0 0 0 1 1 0 0 0 0 0 0 0 #\n"
                               "coedge $-1 $7 $8 $-1 $9 1 $4 $-1 #\n"
                               "coedge $-1 $10 $6 $-1 $11 1 $4 $-1 #\n"
                               "coedge $-1 $6 $10 $-1 $12 1 $4 $-1 #\n"
                               "edge $-1 $13 $14 $6 $15 0 #\n"
                               "coedge $-1 $8 $7 $-1 $16 1 $4 $-1 #\n"
                               "edge $-1 $17 $13 $7 $18 0 #\n"
                               "edge $-1 $14 $19 $8 $20 0 #\n"
                               "vertex $-1 $9 $21 #\n"
                               "vertex $-1 $9 $22 #\n"
                               "straight-curve $-1 -6836.331483613787 3983.3399790566618 0 1 0 0 0 0 #\n"
                               "edge $-1 $19 $17 $10 $23 0 #\n"
                               "vertex $-1 $16 $24 #\n"
                               "straight-curve $-1 -6836.331483613787 -45.807790342936642 0 0 1 0 0 0 #\n"
                               "vertex $-1 $12 $25 #\n"
                               "straight-curve $-1 -3632.0418544487547 3983.3399790566618 0 0 -1 0 0 0 #\n"
                               "point $-1 -6836.331483613787 3983.3399790566618 0 #\n"
                               "point $-1 -3632.0418544487547 3983.3399790566618 0 #\n"
                               "straight-curve $-1 -3632.0418544487547 -45.807790342936642 0 -1 0 0 0 0 #\n"
                               "point $-1 -6836.331483613787 -45.807790342936642 0 #\n"
                               "point $-1 -3632.0418544487547 -45.807790342936642 0 #\n"
                               "End-of-ACIS-data\n";

// The region as its newer modeler wrote it (example_2018), the head's second line apart.
const std::string kRegion22300 = "22300 0 2 4\n"
                                 "HEAD\n"
                                 "1 9.999999999999999547e-07 1.000000000000000036e-10\n"
                                 "asmheader $-1 -1 @12 223.0.1.1930 #\n"
                                 "body $-1 -1 $-1 $2 $-1 $-1 #\n"
                                 "lump $-1 -1 $-1 $-1 $3 $1 #\n"
                                 "shell $-1 -1 $-1 $-1 $-1 $4 $-1 $2 #\n"
                                 "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward double out #\n"
                                 "loop $-1 -1 $-1 $-1 $7 $4 #\n"
                                 "plane-surface $-1 -1 $-1 -5234.186669031270867 1968.766094356862595 0 0 0 1 1 0 0 forward_v I I I I #\n"
                                 "coedge $-1 -1 $-1 $8 $9 $-1 $10 reversed $5 0 $-1 #\n"
                                 "coedge $-1 -1 $-1 $11 $7 $-1 $12 reversed $5 0 $-1 #\n"
                                 "coedge $-1 -1 $-1 $7 $11 $-1 $13 reversed $5 0 $-1 #\n"
                                 "edge $-1 -1 $-1 $14 0 $15 3204.289629165032238 $7 $16 forward @7 unknown #\n"
                                 "coedge $-1 -1 $-1 $9 $8 $-1 $17 reversed $5 0 $-1 #\n"
                                 "edge $-1 -1 $-1 $18 0 $14 4029.147769399598474 $8 $19 forward @7 unknown #\n"
                                 "edge $-1 -1 $-1 $15 0 $20 4029.147769399598474 $9 $21 forward @7 unknown #\n"
                                 "vertex $-1 -1 $-1 $10 2 $22 #\n"
                                 "vertex $-1 -1 $-1 $10 2 $23 #\n"
                                 "straight-curve $-1 -1 $-1 -6836.331483613786986 3983.339979056661832 0 1 0 0 I I #\n"
                                 "edge $-1 -1 $-1 $20 0 $18 3204.289629165032238 $11 $24 forward @7 unknown #\n"
                                 "vertex $-1 -1 $-1 $17 2 $25 #\n"
                                 "straight-curve $-1 -1 $-1 -6836.331483613786986 -45.80779034293664154 0 0 1 0 I I #\n"
                                 "vertex $-1 -1 $-1 $13 2 $26 #\n"
                                 "straight-curve $-1 -1 $-1 -3632.041854448754748 3983.339979056661832 0 0 -1 0 I I #\n"
                                 "point $-1 -1 $-1 -6836.331483613786986 3983.339979056661832 0 #\n"
                                 "point $-1 -1 $-1 -3632.041854448754748 3983.339979056661832 0 #\n"
                                 "straight-curve $-1 -1 $-1 -3632.041854448754748 -45.80779034293664154 0 -1 0 0 I I #\n"
                                 "point $-1 -1 $-1 -6836.331483613786986 -45.80779034293664154 0 #\n"
                                 "point $-1 -1 $-1 -3632.041854448754748 -45.80779034293664154 0 #\n"
                                 "End-of-ASM-data\n";

// corpus/dwg/2000_Cone.dwg's solid, deciphered.
const std::string kCone400 = "400 27 1 0\n"
                             "16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 24 Mon Dec  7 20:14:21 2020\n"
                             "25.39999999999999858 9.999999999999999547e-07 1.000000000000000036e-10\n"
                             "body $-1 $1 $-1 $2 #\n"
                             "lump $-1 $-1 $3 $0 #\n"
                             "transform $-1 1 0 0 0 1 0 0 0 1 10 10 7.5 1 no_rotate no_reflect no_shear #\n"
                             "shell $-1 $-1 $-1 $4 $-1 $1 #\n"
                             "face $5 $6 $7 $3 $-1 $8 forward single #\n"
                             "persubent-acadSolidHistory-attrib $-1 $-1 $-1 $4 1 1 1 0 #\n"
                             "face $9 $-1 $10 $3 $-1 $11 forward single #\n"
                             "loop $-1 $12 $13 $4 #\n"
                             "cone-surface $-1 0 0 0 0 0 1 2.5 0 0 1 I I -0.3162277660168379412 0.948683298050513768 2.5 "
                             "forward I I I I #\n"
                             "persubent-acadSolidHistory-attrib $-1 $-1 $-1 $6 1 1 4 0 #\n"
                             "loop $-1 $-1 $14 $6 #\n"
                             "plane-surface $-1 0 0 -7.5 0 0 -1 -1 0 0 forward_v I I I I #\n"
                             "loop $-1 $-1 $15 $4 #\n"
                             "coedge $-1 $13 $13 $14 $16 reversed $7 $-1 #\n"
                             "coedge $-1 $14 $14 $13 $16 forward $10 $-1 #\n"
                             "coedge $-1 $15 $15 $-1 $17 reversed $12 $-1 #\n"
                             "edge $18 $19 $19 $14 $20 forward #\n"
                             "edge $21 $22 $22 $15 $-1 forward #\n"
                             "persubent-acadSolidHistory-attrib $-1 $-1 $-1 $16 1 1 5 0 #\n"
                             "vertex $23 $16 $24 #\n"
                             "ellipse-curve $-1 0 0 -7.5 0 0 -1 5 0 0 1 I I #\n"
                             "persubent-acadSolidHistory-attrib $-1 $-1 $-1 $17 1 1 2 0 #\n"
                             "vertex $25 $17 $26 #\n"
                             "persubent-acadSolidHistory-attrib $-1 $-1 $-1 $19 1 1 6 0 #\n"
                             "point $-1 5 0 -7.5 #\n"
                             "persubent-acadSolidHistory-attrib $-1 $-1 $-1 $22 1 1 3 0 #\n"
                             "point $-1 0 0 7.5 #\n"
                             "End-of-ACIS-data\n";

// Builds an expected text from the shared kRegion22300, whose second line is the word HEAD. The
// search is case-sensitive and stops at the first match, so the later asmheader record is not
// touched. The constant is copied first, so each caller gets its own expected text and the shared
// one stays as it is.
std::string withHead(const std::string& head)
{
  std::string text = kRegion22300;
  return text.replace(text.find("HEAD"), 4, head);
}

// Changes the first match alone, so a pattern must be long enough to hit the intended record
// first. In kRegion106 "0 1 0 #" first matches the end of the face record, which makes it a handle
// on the face's flags.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  // A pattern that is not found fails the test but still returns the text unchanged. The check has
  // to be an EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns a string.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Takes the older text to the binary form and back to text, so a difference shows up as readable
// records instead of bytes. An empty result means one of the two steps failed, and `why` is there
// for the caller to print.
std::string newerText(const std::string& older, const std::string& date, std::string& why)
{
  Bytes sab;
  std::string text;
  // The order matters: toText reads the bytes toBinary has just filled in, and the short circuit
  // keeps it from running when the first step was refused, so `why` still holds the first step's
  // reason.
  if (!KaSatSabConverter::toBinary(older, sab, why, date) || !KaSatSabConverter::toText(sab, text, why))
    return {};
  return text;
}
} // namespace

// Both older forms give the newer modeler's records; given the date of the twin's save, the 400 text gives
// its binary data byte for byte. Without a date the epoch's stands in (readers of the newer form want one).
TEST(SatSabOlderVersions, BecomeTheNewerForm)
{
  const std::string twinDate = "Fri May 25 17:27:46 2018";
  const struct
  {
    const char* name;
    // A reference, so the long constants are not copied. The last row binds it to a temporary made
    // by replaced(), which lives as long as `rows` because the array is initialised as an
    // aggregate with braces. Giving the struct a constructor would end that and leave the
    // reference dangling.
    const std::string& older;
    std::string date;
    // The head's strings each follow their length: "Autodesk AutoCAD" is 16 characters, "ASM
    // 223.0.1.1930 OSX" is 20 and a full date is 24. The 106 text has no names to give, so its
    // expected head has two bare zeros before the date, "0 0 24 Fri May 25 17:27:46 2018".
    std::string head;
  } rows[] = {
      {"400 dated", kRegion400, twinDate, "16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 24 " + twinDate},
      {"400", kRegion400, "", "16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 24 Thu Jan  1 00:00:00 1970"},
      {"106", kRegion106, twinDate, "0 0 24 " + twinDate},
      // As later modelers write 106 (example_r14.dwg): a face's flags and the bounds in words.
      {"106 in words",
       replaced(replaced(replaced(kRegion106, "0 1 0 #", "forward double out #"), "0 0 0 0 0 #", "0 I I I I #"),
                "0 1 0 0 0 0 #", "0 1 0 0 I I #"),
       twinDate, "0 0 24 " + twinDate},
  };
  // The "106 in words" row changes one record per replacement: the face's flags, then the sense
  // and four bounds of the plane, then the two bounds of the first straight curve. The other three
  // curves keep their 0 0, so that row also shows that words and numbers may be mixed within one
  // text.
  for (const auto& row : rows)
  {
    std::string why;
    EXPECT_EQ(newerText(row.older, row.date, why), withHead(row.head)) << row.name << ": " << why;
  }
  // A date the older text gives is kept.
  std::string why;
  // In the 400 head "OSX 0" ends with a date of length zero, and "OSX 3 Mon" gives it a
  // three-character one. twinDate is still passed below, so the result shows that the text's own
  // date wins over the argument.
  const std::string dated = replaced(kRegion400, "OSX 0\n", "OSX 3 Mon\n");
  EXPECT_EQ(newerText(dated, twinDate, why), withHead("16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 3 Mon")) << why;
}

// A body placed by a transform (as corpus/dwg/2000_Cone.dwg keeps its solid): the transform gains the history
// number alone, as the newer modeler writes it (example_2018's solids).
TEST(SatSabOlderVersions, PlacedBodyKeepsItsTransform)
{
  const std::string placement = "1 0 0 0 1 0 0 0 1 10 10 7.5 1 no_rotate no_reflect no_shear #\n";
  // kRegion400 has 26 records, numbered 0 to 25, and no end mark, so a record can simply be
  // appended. It becomes number 26, which is why the head must count 27 and the body's last link
  // changes from $-1 to $26.
  const std::string older = replaced(replaced(kRegion400, "400 26", "400 27"), "body $-1 $1 $-1 $-1", "body $-1 $1 $-1 $26") +
                            "transform $-1 " + placement;
  // Links in the newer form are one higher because the asmheader record takes number 0. The body's
  // link to the transform, $26 in the older text, is therefore $27 here, just as its link to the
  // lump goes from $1 to $2.
  std::string expected = replaced(withHead("16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 24 Thu Jan  1 00:00:00 1970"),
                                  "body $-1 -1 $-1 $2 $-1 $-1", "body $-1 -1 $-1 $2 $-1 $27");
  // The newer text has an end mark, so the transform goes in front of it to stay the last record.
  expected = replaced(expected, "End-of-ASM-data", "transform $-1 -1 " + placement + "End-of-ASM-data");
  std::string why;
  EXPECT_EQ(newerText(older, "", why), expected) << why;
  // Its scale and flags as the newer form holds them, or refused.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{" 1 no_rotate", " x no_rotate"}, {"no_shear", "shear1"}})
  {
    Bytes sab;
    // The first pair puts a letter where the scale's number belongs, the second an unknown word in
    // place of the last flag. Both must be refused as a transform of the wrong form, not passed on
    // into the binary data.
    EXPECT_FALSE(KaSatSabConverter::toBinary(replaced(older, from, to), sab, why)) << to;
    EXPECT_NE(why.find("record transform of modeler version 400 is not of the form"), std::string::npos) << why;
  }
  // Not seen in 106 files: refused by name.
  Bytes sab;
  // The transform takes the place of the end mark and the head still counts 26, although there are
  // now 27 records. The expected reason names the record and not the count, so the kind of record
  // has to be reported first.
  EXPECT_FALSE(KaSatSabConverter::toBinary(replaced(kRegion106, "End-of-ACIS-data", "transform $-1 " + placement), sab, why));
  EXPECT_NE(why.find("record transform of modeler version 106 has no newer form"), std::string::npos) << why;
}

// A cone as corpus/dwg/2000_Cone.dwg keeps it: its surface and base ellipse keep their fields, the base edge
// runs a full turn round the ellipse from its vertex on the major axis, the apex edge (without a curve) stays at 0.
TEST(SatSabOlderVersions, ConeGetsItsEdgesParameters)
{
  // Every link of kCone400 is raised by one for the asmheader at number 0, while $-1 stays: the
  // body's transform $2 becomes $3. The base edge starts at (5, 0, -7.5), the tip of the major
  // axis (5, 0, 0) about the centre (0, 0, -7.5). That is angle 0, and since both its ends are the
  // same vertex it runs on to 2 pi, 6.283185307179586232.
  const std::string expected =
      "22300 0 2 4\n"
      "16 Autodesk AutoCAD 20 ASM 223.0.1.1930 OSX 24 Mon Dec  7 20:14:21 2020\n"
      "25.39999999999999858 9.999999999999999547e-07 1.000000000000000036e-10\n"
      "asmheader $-1 -1 @12 223.0.1.1930 #\n"
      "body $-1 -1 $-1 $2 $-1 $3 #\n"
      "lump $-1 -1 $-1 $-1 $4 $1 #\n"
      "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 10 7.5 1 no_rotate no_reflect no_shear #\n"
      "shell $-1 -1 $-1 $-1 $-1 $5 $-1 $2 #\n"
      "face $6 -1 $-1 $7 $8 $4 $-1 $9 forward single #\n"
      "persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $5 1 1 1 0 #\n"
      "face $10 -1 $-1 $-1 $11 $4 $-1 $12 forward single #\n"
      "loop $-1 -1 $-1 $13 $14 $5 #\n"
      "cone-surface $-1 -1 $-1 0 0 0 0 0 1 2.5 0 0 1 I I -0.3162277660168379412 0.948683298050513768 2.5 forward I I I I #\n"
      "persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $7 1 1 4 0 #\n"
      "loop $-1 -1 $-1 $-1 $15 $7 #\n"
      "plane-surface $-1 -1 $-1 0 0 -7.5 0 0 -1 -1 0 0 forward_v I I I I #\n"
      "loop $-1 -1 $-1 $-1 $16 $5 #\n"
      "coedge $-1 -1 $-1 $14 $14 $15 $17 reversed $8 0 $-1 #\n"
      "coedge $-1 -1 $-1 $15 $15 $14 $17 forward $11 0 $-1 #\n"
      "coedge $-1 -1 $-1 $16 $16 $-1 $18 reversed $13 0 $-1 #\n"
      "edge $19 -1 $-1 $20 0 $20 6.283185307179586232 $15 $21 forward @7 unknown #\n"
      "edge $22 -1 $-1 $23 0 $23 0 $16 $-1 forward @7 unknown #\n"
      "persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $17 1 1 5 0 #\n"
      "vertex $24 -1 $-1 $17 2 $25 #\n"
      "ellipse-curve $-1 -1 $-1 0 0 -7.5 0 0 -1 5 0 0 1 I I #\n"
      "persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $18 1 1 2 0 #\n"
      "vertex $26 -1 $-1 $18 2 $27 #\n"
      "persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $20 1 1 6 0 #\n"
      "point $-1 -1 $-1 5 0 -7.5 #\n"
      "persubent-acadSolidHistory-attrib $-1 -1 $-1 $-1 $23 1 1 3 0 #\n"
      "point $-1 -1 $-1 0 0 7.5 #\n"
      "End-of-ASM-data\n";
  std::string why;
  // No date is passed, yet the epoch's does not appear in the head, since the cone's text brings
  // its own date.
  EXPECT_EQ(newerText(kCone400, "", why), expected) << why;
  // An open arc: from its vertex a quarter turn on to the other, whose angle lies behind atan2's cut.
  const std::string arc = replaced(replaced(kCone400, "edge $18 $19 $19", "edge $18 $19 $22"), "point $-1 0 0 7.5",
                                   "point $-1 0 5 -7.5");
  // The arc ends at (0, 5, -7.5). The ellipse's normal is (0, 0, -1), so angles grow clockwise
  // seen from above and this point lies at 3 pi / 2, not pi / 2. atan2 gives -pi / 2 for it, and a
  // full turn is added so that the end follows the start at 0: 4.712388980384689674. The apex edge
  // is moved to vertex 19, leaving vertex 22 to the arc; it still joins a single vertex, as an
  // edge without a curve must.
  const std::string text = newerText(replaced(arc, "edge $21 $22 $22 $15 $-1", "edge $21 $19 $19 $15 $-1"), "", why);
  EXPECT_NE(text.find("edge $19 -1 $-1 $20 0 $23 4.712388980384689674 $15 $21"), std::string::npos) << why << text;
}

// What the newer form cannot be given without a modeler, or an older form not known here: refused by name,
// nothing written.
TEST(SatSabOlderVersions, RefusedByName)
{
  // Each row spoils one thing in a text that otherwise converts. Some need the geometry: a
  // direction (2, 0, 0) is not of unit length, and a vertex at x = 6 misses an ellipse whose major
  // axis is 5 long. Others concern links and counts: $5 is the plane, not a curve, and $99 lies
  // past the 26 records. The face rows show that a flag must be one of the values its version
  // knows, so 2 and "sideways" fail in 106 and a bare 1 fails in 400.
  const struct
  {
    std::string text;
    // A part of the expected message, looked up with find, so the wording around it can change
    // without breaking the row.
    const char* why;
  } rows[] = {
      {replaced(kRegion400, "400 26 1 0", "700 26 1 0"), "records of modeler version 700 have no binary form known here"},
      {replaced(kRegion400, "400 26 1 0", "400 26 1 1"), "saved with its history"},
      {replaced(kRegion400, "loop $-1 $-1 $6 $3 #", "torus-surface $-1 #"), "record torus-surface of modeler version 400 has no newer form"},
      {replaced(kRegion400, "edge $-1 $13 $14 $6 $15 forward", "edge $-1 $13 $14 $6 $5 forward"),
       "lies on other than a straight curve or an ellipse"},
      {replaced(kRegion400, "edge $-1 $13 $14 $6 $15 forward", "edge $-1 $13 $14 $6 $15 reversed"), "runs against its curve"},
      {replaced(kRegion400, "0 1 0 0 I I #", "0 2 0 0 I I #"), "without a direction of unit length"},
      {replaced(kCone400, "point $-1 5 0 -7.5", "point $-1 6 0 -7.5"), "has a vertex off its ellipse"},
      {replaced(kCone400, "edge $21 $22 $22 $15 $-1", "edge $21 $22 $19 $15 $-1"), "without a curve joins two vertices"},
      {replaced(kRegion400, "body $-1 $1 $-1 $-1", "body $-1 $99 $-1 $-1"), "record body points past the data's records"},
      {replaced(kRegion400, "vertex $-1 $9 $21 #", "vertex $-1 $9 #"), "record vertex of modeler version 400 is not of the form"},
      {replaced(kRegion106, "0 1 0 #", "0 2 0 #"), "record face of modeler version 106 is not of the form"},
      {replaced(kRegion106, "0 1 0 #", "forward double sideways #"), "record face of modeler version 106 is not of the form"},
      {replaced(kRegion400, "forward double out", "forward double 1"), "record face of modeler version 400 is not of the form"},
      {kRegion106 + "body", "text follows the end mark"},
      {"400 26 1\n", "does not begin with the modeler version"},
      {replaced(kRegion400, "400 26", "400 27"), "holds 26 records, its head counts 27"},
      {"106 26 1 0\n", "holds 0 records"},
  };
  for (const auto& row : rows)
  {
    // Braces make this one byte of value 7, not seven bytes. It is a marker: if it is still there
    // after the refusal, the converter has left the caller's buffer alone.
    Bytes sab{7};
    std::string why;
    EXPECT_FALSE(KaSatSabConverter::toBinary(row.text, sab, why)) << row.why;
    EXPECT_NE(why.find(row.why), std::string::npos) << row.why << ": " << why;
    EXPECT_EQ(sab, Bytes{7});
  }
  // Cut anywhere before its last record ends: refused, never read past the end.
  for (const std::string* text : {&kRegion400, &kRegion106})
    for (std::size_t n = 0; n + 2 < text->size(); n += 7)
    {
      Bytes sab;
      std::string why;
      // The loop's bound leaves off at least the last three characters. For kRegion400 those are
      // the space, the # and the newline that close the last record; for kRegion106 they are the
      // tail of the end mark, so cuts inside that mark must be refused too. The first length is 0,
      // which also covers an empty text.
      EXPECT_FALSE(KaSatSabConverter::toBinary(text->substr(0, n), sab, why)) << n;
    }
}

// Every solid and region of the corpus' older files: the newer form has the records of its twin of 2018,
// record for record (the numbers a vertex or an edge gains may differ from what the modeler computed).
TEST(SatSabOlderVersions, CorpusSolidsMatchTheirTwins)
{
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(KA_CORPUS) / "dxf";
  // Without the corpus the test is skipped, not failed. The 2018 file stands for the whole set
  // here, as it holds the twins that the others are compared with.
  if (!fs::exists(dir / "example_2018.dxf"))
    GTEST_SKIP() << "no corpus at " << dir;
  // Handle -> the entity's text (deciphered) or, for ACDSDATA records, its binary data.
  auto read = [](const fs::path& path, bool binary) {
    // Both modes key the map by the handle of the entity. In text mode that is group 5 of the
    // solid or region itself; in binary mode it is group 320 of the data record, which refers to
    // the entity. This is what lets the two results be matched later.
    std::map<std::string, std::string> out;
    std::string handle, kind, text;
    bool asmData = false;
    // Ends the object being read. Nothing is stored unless both a handle and data were seen, so
    // objects of other kinds leave no entry. Clearing the state here keeps one object's handle or
    // text from running into the next.
    auto flush = [&] {
      if (!handle.empty() && !text.empty())
        out[handle] = text;
      handle.clear();
      text.clear();
      asmData = false;
    };
    kaForEachDxfGroup(path, [&](int c, const std::string& value) {
      // Group 0 begins a new object, so the previous one is flushed before `kind` changes. In text
      // mode group 1 starts a line and group 3 continues it: groups 1, 3, 1 holding ab, cd, ef
      // give "abcd", a line break, then "ef". In binary mode a group 2 switches collection on for
      // ASM_Data and off for every other name.
      if (c == 0)
      {
        flush();
        kind = value;
      }
      else if (!binary && (kind == "3DSOLID" || kind == "REGION") && c == 5)
        handle = value;
      else if (!binary && (kind == "3DSOLID" || kind == "REGION") && (c == 1 || c == 3))
        text += (c == 1 && !text.empty() ? "\n" : "") + KaSatSabConverter::decipher(KaSatSabConverter::fromDxfValue(value));
      else if (binary && kind == "ACDSRECORD" && c == 320)
        handle = value;
      else if (binary && c == 2)
        asmData = value == "ASM_Data";
      else if (binary && asmData && c == 310)
      {
        // The data comes as hexadecimal text split over several 310 groups. They are appended in
        // file order, and the std::string serves as a plain byte container that may hold zeros.
        const Bytes bytes = kaBytesOfHex(value);
        text.append(bytes.begin(), bytes.end());
      }
    });
    // No group 0 need follow the last object, so it is flushed by hand.
    flush();
    return out;
  };
  std::map<std::string, std::vector<std::string>> twin; // handle -> record names
  // Reduces a text to the first word of each record line. Head lines have no " #" and are dropped,
  // so dates and tolerances do not count. The end mark is kept whole, since it has no space to cut
  // at, and so a text that lacks it would differ.
  auto names = [](const std::string& sat) {
    std::vector<std::string> out;
    std::istringstream in(sat);
    for (std::string line; std::getline(in, line);)
      if (line.find(" #") != std::string::npos || line.rfind("End-of", 0) == 0)
        out.push_back(line.substr(0, line.find(' ')));
    return out;
  };
  for (const auto& [handle, data] : read(dir / "example_2018.dxf", true))
  {
    std::string text, why;
    ASSERT_TRUE(KaSatSabConverter::toText(Bytes(data.begin(), data.end()), text, why)) << why;
    twin[handle] = names(text);
  }
  // Checked before comparing, so that a reader that found nothing stops the test here. Below,
  // twin[handle] would create an empty list for an unknown handle, which then fails against the
  // converted names.
  ASSERT_EQ(twin.size(), 3u);
  int converted = 0;
  for (const char* file : {"example_2000.dxf", "example_r14.dxf", "example_r13.dxf"})
    for (const auto& [handle, sat] : read(dir / file, false))
    {
      std::string why;
      // The reader puts line breaks between lines and not after the last one, so the final one is
      // added here. The date can stay empty because names() ignores the head.
      const std::string text = newerText(sat + "\n", "", why);
      ASSERT_FALSE(text.empty()) << file << " " << handle << ": " << why;
      EXPECT_EQ(names(text), twin[handle]) << file << " " << handle;
      ++converted;
    }
  // Three entities in each of three files. Without this count, a file in which the reader found no
  // solids would pass unnoticed, as its loop body would never run.
  EXPECT_EQ(converted, 9);
}

// The entity gives DWG 2013 and later the binary form of its older text (the file module's store holds it,
// the entity what follows); text that does not convert is refused with the reason.
TEST_F(SatSabEntity, OlderModelerTextReachesDwg2013)
{
  KaDbRegionPtr p = KaDbRegion::createObject();
  ASSERT_EQ(p->setModelerText(1, kaSatDxfLines(kRegion400)), eOk);
  m_pDb->addKaDbObject(p.get());
  Bytes sab, expected;
  std::string why;
  ASSERT_TRUE(p->asmData(sab, why)) << why;
  ASSERT_TRUE(KaSatSabConverter::toBinary(kRegion400, expected, why));
  EXPECT_EQ(sab, expected);
  for (const bool convertible : {true, false})
  {
    // The same entity is given the new text after its first one has been converted and written, so
    // the second pass would also catch binary data kept from the first. Setting text of version
    // 700 succeeds; the refusal comes when it is written.
    if (!convertible)
      ASSERT_EQ(p->setModelerText(1, kaSatDxfLines(replaced(kRegion400, "400 26", "700 26"))), eOk);
    for (const KaDb::DwgVersion version : {KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      KaBinaryData data;
      KaStaticRxObject<KaFileDwgStream> out;
      out.version = version;
      out.openW(&data);
      try
      {
        // Writes the modeler data directly, without the entity's other fields. Returning normally
        // is right for the convertible text alone, and throwing for the other alone, so the check
        // on either path fails if the wrong one is taken.
        KaDbModelerGeometryImpl::getImpl(p.get())->dwgOutData(&out);
        EXPECT_TRUE(convertible) << version;
      }
      catch (const KaError& e)
      {
        EXPECT_FALSE(convertible) << version;
        EXPECT_EQ(e.code(), eNotImplementedYet);
        // KaString's find gives -1 when there is no match. The detail has to carry the converter's
        // reason, naming version 700, so that a user learns more than the bare error code.
        EXPECT_NE(e.detail().find(L"modeler version 700"), -1) << e.detail().toUtf8();
      }
    }
  }
}
