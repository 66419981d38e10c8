// Damaged files read through the core: each fails with a clear error, never a crash or a hang.
#include "KaDxfTestCore.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace
{
const char* const kHead = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";

// A carried entity (no class reads ACME_GADGET) of 22 lines with its handle, more groups after its layer and its first x.
std::string line(const std::string& handle, const std::string& more = "", const std::string& x = "0")
{
  return "  0\nACME_GADGET\n  5\n" + handle + "\n100\nAcDbEntity\n  8\n0\n" + more + "100\nAcDbSpline\n 10\n" + x +
         "\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n";
}

// A 2000 file of the entities (their first line is line 15).
std::string entities(const std::string& body)
{
  return std::string(kHead) + "  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n  0\nEOF\n";
}

std::string crOnly(std::string text)
{
  // Each LF becomes one CR, so the number of lines stays the same and the line numbers expected of
  // the LF form hold here too.
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// is found twice in "aaa". An empty part gives the text's size plus one.
std::size_t countOf(const std::string& text, const std::string& part)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}
} // namespace

// Adds nothing to the core and only groups these tests. Where a test judges the warnings of one
// particular read or write, it clears m_host.warnings just before it.
class DxfDamagedFiles : public KaDxfTestCore
{
};

// The reader must throw a KaError for each case, with the right code and a detail text that names
// the trouble. A read that returns normally is a failure, and so is an exception of another type,
// which the catch lets through.
TEST_F(DxfDamagedFiles, FailWithAClearError)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    KaResult code;
    // Only a part of the detail text, searched for in it, so the rest of the wording may change
    // without touching the case.
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", eInvalidDrawing, "no section"},
      {"not DXF", "hello world\n", eInvalidDrawing, "line 1"},
      {"first group not a section", "  0\nLINE\n", eInvalidDrawing, "expected 0 SECTION"},
      {"section without a name", "  0\nSECTION\n  8\nX\n", eInvalidDrawing, "Section without a name"},
      {"header not closed", "  0\nSECTION\n  2\nHEADER\n  9\n$X\n 70\n1\n", eEndOfFile, "HEADER"},
      {"unknown version", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC9999\n  0\nENDSEC\n  0\nEOF\n",
       eInvalidFileVersion, "AC9999"},
      {"entities not closed", std::string(kHead) + "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n10\n",
       eEndOfFile, "not closed"},
      {"object without group 0", std::string(kHead) + "  0\nSECTION\n  2\nENTITIES\n  8\n0\n", eInvalidDrawing,
       "line 15"},
      {"classes not closed", std::string(kHead) + "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nX\n", eEndOfFile,
       "CLASSES"},
      {"EOF inside a section", std::string(kHead) + "  0\nSECTION\n  2\nOBJECTS\n  0\nEOF\n", eInvalidDrawing,
       "EOF inside"},
      {"EOF inside a section of another program", std::string(kHead) + "  0\nSECTION\n  2\nACDSDATA\n  0\nEOF\n",
       eInvalidDrawing, "EOF inside"},
      {"record outside its table", std::string(kHead) + "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
       "  0\nENDTAB\n  0\nTABLE\n  2\nLTYPE\n  0\nLAYER\n  2\nX\n  0\nENDTAB\n  0\nENDSEC\n  0\nEOF\n",
       eInvalidDrawing, "Record LAYER outside its table at line 25"},
      {"object in the TABLES section", std::string(kHead) + "  0\nSECTION\n  2\nTABLES\n  0\nDICTIONARY\n  5\nC\n"
       "  0\nENDSEC\n  0\nEOF\n", eInvalidDrawing, "Object \"DICTIONARY\" in the TABLES section at line 15"},
  };
  for (const Case& c : cases)
  {
    // Puts the case's name into each failure message of this pass, since all cases share the same
    // checks.
    SCOPED_TRACE(c.name);
    try
    {
      // The database returned is dropped: reaching the next line at all means that the damage went
      // unnoticed.
      readBytes(c.bytes);
      ADD_FAILURE() << "read";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), c.code) << e.detail().toUtf8();
      EXPECT_NE(e.detail().toUtf8().find(c.message), std::string::npos) << e.detail().toUtf8();
    }
  }
}

// Damage that has an obvious reading must not refuse the file. The second LINE repeats handle 2A,
// so it gets the next one above the largest in use, 2B, and both entities survive the write.
TEST_F(DxfDamagedFiles, OddButReadable)
{
  // No $ACADVER, no EOF, a handle used twice, bytes after EOF: read, with warnings where something changed.
  const std::string bytes = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2A\n100\nAcDbEntity\n  8\n0\n"
                            "  0\nLINE\n  5\n2A\n100\nAcDbEntity\n  8\n1\n  0\nENDSEC\n  0\nEOF\ntrailing junk";
  KaDbDatabasePtr pDb = readBytes(bytes);
  EXPECT_EQ(pDb->approxNumObjects() >= 2, true);
  EXPECT_FALSE(m_host.warnings.empty());
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_NE(out.find("  5\n2A\n"), std::string::npos);
  EXPECT_NE(out.find("  5\n2B\n"), std::string::npos); // the second one's new handle
  // Cuts the text just before its EOF marker, which drops the trailing bytes with it, so a file
  // that ends right after ENDSEC must be read as well.
  EXPECT_NO_THROW(readBytes(bytes.substr(0, bytes.find("  0\nEOF"))));
}

TEST_F(DxfDamagedFiles, EveryCutOfAGoodFileFailsCleanly)
{
  // A file cut at any byte either reads or fails with a KaError.
  const std::string good = writeBytes(readBytes(std::string(kHead) +
                                                "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\n"
                                                "AcDbDictionary\n  3\nA\n350\nD\n  0\nENDSEC\n  0\nEOF\n")
                                          .get(),
                                      KaDb::kDxb, KaDb::kDHL_2000);
  // The cuts are seven bytes apart, starting with the empty input. As 7 is odd, they reach each
  // offset modulo 8 within 56 bytes, so they fall inside values of 2, 4 or 8 bytes at varying
  // places. The whole file is not among them, n staying below its size.
  for (std::size_t n = 0; n < good.size(); n += 7)
  {
    try
    {
      // Both outcomes pass, so the result is not looked at. What fails the test is another type of
      // exception, a crash or a hang.
      readBytes(good.substr(0, n));
    }
    catch (const KaError&)
    {
    }
  }
}

// The value is converted to the kind the variable has, and the writer then uses the variable's own
// code: 2.5 under 40 becomes the text of $MENU under 1, and the x under 101 goes out under 10 with
// the absent z as 0.0. The x given for $LTSCALE is no number, so the default 1.0 stands.
TEST_F(DxfDamagedFiles, HeaderValuesUnderCodesOfAnotherKind)
{
  // A text variable under a real's code, a point under a text code: read, kept, written in its own form.
  const std::string bytes = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$MENU\n 40\n2.5\n"
                            "  9\n$INSBASE\n101\n.5\n 20\n2.5\n  9\n$LTSCALE\n  1\nx\n  0\nENDSEC\n  0\nEOF\n";
  KaDbDatabasePtr pDb = readBytes(bytes);
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  // Reading the output and writing it again must give the same bytes, so the conversion happens
  // once and then settles. The temporary database pointer lives to the end of the full expression,
  // long enough for writeBytes to use it.
  EXPECT_EQ(writeBytes(readBytes(out).get(), KaDb::kDxf, KaDb::kDHL_2000), out);
  for (const char* part : {"$MENU\n  1\n2.5\n", "$INSBASE\n 10\n0.5\n 20\n2.5\n 30\n0.0\n", "$LTSCALE\n 40\n1.0\n"})
    EXPECT_NE(out.find(part), std::string::npos) << part;
}

// Checks the values in the database itself, where the test above sees them only through the
// writer. Here $LTSCALE has the text 3, which does convert, so it becomes 3.0.
TEST_F(DxfDamagedFiles, HeaderValuesUnderCodesOfAnotherKindKeepTheirValue)
{
  const std::string bytes = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$MENU\n 40\n2.5\n"
                            "  9\n$INSBASE\n101\n.5\n 20\n2.5\n  9\n$LTSCALE\n  1\n3\n  0\nENDSEC\n  0\nEOF\n";
  KaDbDatabasePtr pDb = readFragment(bytes);
  // The KaDbDatabaseFiling object is a temporary gone after this statement, while the reference is
  // used below, so it must not refer into that object. pDb has to stay alive as long as header is
  // used.
  KaDbHeaderVariables& header = KaDbDatabaseFiling(pDb.get()).header();
  EXPECT_EQ(header.getMENUNAME(), KaString(L"2.5"));
  EXPECT_EQ(header.getINSBASE(), KaGePoint3d(0.5, 2.5, 0.0));
  EXPECT_EQ(header.getLTSCALE(), 3.0);
  // An unexpected code alone is no damage: a warning is due only when the value cannot be
  // converted, as with the x in the header case of the repairs.
  EXPECT_TRUE(m_host.warnings.empty());
}

TEST_F(DxfDamagedFiles, HeaderValuesUnderAnotherCodeAreWrittenInTheirOwnWhateverTheirValue)
{
  // A real variable under an integer's code: a value the file's code cannot hold is never written under it.
  const std::string bytes = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$CHAMFERA\n 70\n5\n"
                            "  0\nENDSEC\n  0\nEOF\n";
  KaDbDatabasePtr pDb = readBytes(bytes);
  KaDbHeaderVariables& header = KaDbDatabaseFiling(pDb.get()).header();
  EXPECT_EQ(header.getCHAMFERA(), 5.0);
  // The first two values are far beyond any 16-bit integer and 2.5 has a fraction, so none could
  // go out under the file's code 70 unchanged.
  for (const double value : {6.012310294876101e+111, -1e300, 2.5})
  {
    header.setCHAMFERA(value);
    // Empties the list before each write, so that the check below speaks of this value's write
    // alone.
    m_host.warnings.clear();
    EXPECT_NE(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000).find("$CHAMFERA\n 40\n"), std::string::npos);
    EXPECT_TRUE(m_host.warnings.empty());
  }
}

namespace
{
// One damaged file: every repair the reader makes is warned of in the words of the contract, and
// the repaired drawing reads back with no warning.
struct Repair
{
  // Shown in the trace of a failure and kept beside the output.
  const char* name;
  std::string bytes;
  std::vector<std::string> warnings; // each the whole text of a warning
  std::vector<std::string> output;   // parts of the 2018 output
};
} // namespace

// Each case is read, its warnings compared, and the drawing written as 2018. That output must then
// read without a warning and write to the same bytes, which shows that the repair is complete and
// not merely reported. The outputs are kept so that ezdxf can open all of them in one run at the
// end.
TEST_F(DxfDamagedFiles, RepairsAreWarnedOfAndTheDrawingIsWhole)
{
  const std::string header =
      "  0\nSECTION\n  2\nHEADER\n 70\n5\n  9\n$ACADVER\n  1\nAC1015\n  9\n$LUNITS\n 70\n70000\n"
      "  9\n$MAXACTVP\n 40\n1.1579288440476861e+78\n  9\n$TILEMODE\n 70\n-1279\n  9\n$LTSCALE\n  1\nx\n"
      "  9\n$CHAMFERA\n 40\n2.5\n  9\n$CHAMFERA\n 40\n3.5\n 70\n1\n  9\n$HANDSEED\n  5\nZZ\n"
      "  9\n$DWGCODEPAGE\n  3\nANSI_9999\n  9\n$EXTMIN\n 10\nnan\n 20\n0\n 30\n0\n  0\nENDSEC\n  0\nEOF\n";
  const std::string structure =
      std::string(kHead) + "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nODD\n  0\nENDSEC\n" +
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nDIMSTYLE\n  5\nA\n330\n0\n100\nAcDbSymbolTable\n 70\n0\n"
      "  0\nENDTAB\n  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
      "  2\n*Model_Space\n  0\nENDTAB\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" +
      line("2A") + "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  0\nENDSEC\n"
                   "  0\nEOF\n";
  const Repair cases[] = {
      {"own handles that are none",
       entities(line("ZZ") + line("") + line("0") + line("2A")),
       {"ACME_GADGET handle 2B: new handle, the file gives the invalid handle \"ZZ\" (line 15)",
        "ACME_GADGET handle 2C: new handle, the file gives the invalid handle \"\" (line 37)",
        "ACME_GADGET handle 2D: new handle, the file gives the invalid handle \"0\" (line 59)"},
       {"  5\n2A\n", "  5\n2B\n", "  5\n2C\n", "  5\n2D\n"}},
      {"three objects at the largest handle",
       entities(line("FFFFFFFFFFFFFFFF") + line("FFFFFFFFFFFFFFFF") + line("FFFFFFFFFFFFFFFF")),
       {"ACME_GADGET handle 1: new handle, the file gives its handle FFFFFFFFFFFFFFFF (line 37) to an earlier object too",
        "ACME_GADGET handle 2: new handle, the file gives its handle FFFFFFFFFFFFFFFF (line 59) to an earlier object too"},
       {"  5\nFFFFFFFFFFFFFFFF\n", "  5\n1\n", "  5\n2\n"}},
      {"references that are no handles",
       entities(line("2A", "330\nZZ\n") + line("2B", "347\n\n")),
       {"ACME_GADGET handle 2A: group 330 value \"ZZ\" is no handle, read as 0 (line 24)",
        "ACME_GADGET handle 2B: group 347 value \"\" is no handle, read as 0 (line 48)"},
       {"330\n0\n100\nAcDbSpline", "347\n0\n"}},
      {"reals that are no finite numbers", entities(line("2A", "", "nan") + line("2B", "", "1e999")),
       {"ACME_GADGET handle 2A: group 10 value nan is no finite number, read as 0 (line 26)",
        "ACME_GADGET handle 2B: group 10 value 1e999 out of range, read as 0 (line 48)"},
       {" 10\n0.0\n"}},
      {"integers beyond their codes", entities(line("2A", " 62\n70000\n 90\n99999999999999999999999\n")),
       {"ACME_GADGET handle 2A: group 62 value 70000 out of range, read as 32767 (line 24)",
        "ACME_GADGET handle 2A: group 90 value 99999999999999999999999 out of range, read as 2147483647 (line 26)"},
       {" 62\n 32767\n", " 90\n2147483647\n"}},
      {"text in no code page", entities(line("2A").replace(line("2A").find("  8\n0\n") + 4, 1, "\x81")),
       {"ACME_GADGET handle 2A: group 8 has bytes that are no ANSI_1252 text, read as U+FFFD (line 22)",
        "ACME_GADGET handle 2A: layer \"\xEF\xBF\xBD\" is not in the drawing, added"},
       {"  8\n\xEF\xBF\xBD\n"}},
      {"header values",
       header,
       {"Section HEADER: group 70 before the first variable left out (line 5)",
        "$LUNITS: group 70 value 70000 out of range, kept 2 (line 14)",
        "$MAXACTVP: group 40 value 1.1579288440476861e+78 out of range, kept 64 (line 15)",
        "$TILEMODE: group 70 value -1279 out of range, kept 1 (line 19)",
        "$LTSCALE: group 1 value \"x\" is no number, kept 1 (line 23)",
        "$CHAMFERA: given again at line 31, the later value kept",
        "$CHAMFERA: group 70 value 1 after its value left out (line 31)",
        "$HANDSEED: value \"ZZ\" is no handle, left out (line 37)",
        "$DWGCODEPAGE: code page \"ANSI_9999\" unknown, read as ANSI_1252 (line 41)",
        "$EXTMIN: group 10 value nan is no finite number, kept (1e+20, 1e+20, 1e+20) (line 48)"},
       {"$LUNITS\n 70\n     2\n", "$MAXACTVP\n 70\n    64\n", "$TILEMODE\n 70\n     1\n", "$LTSCALE\n 40\n1.0\n",
        "$CHAMFERA\n 40\n3.5\n  9\n"}},
      {"header values out of their form",
       std::string(kHead).replace(std::string(kHead).find("  0\nENDSEC\n"), 0,
                                  "  9\n$LIMMIN\n 10\n1\n 10\n420\n 20\n297\n  9\n$DIMALT\n 70\n0\n 70\n3\n"
                                  "  9\n$ACME\n 10\n5\n 30\n6\n  9\n$DIMSCALE\n 10\n2\n 40\n3\n"
                                  "  9\n$ANGBASE\n 11\n1\n") +
           "  0\nEOF\n",
       {"$LIMMIN: group 10 value 1 without its group 20, kept (0, 0); left out: group 10 value 1, group 10 value 420, "
        "group 20 value 297 (line 9)",
        "$DIMALT: group 70 value 3 after its value left out (line 17)",
        "$ACME: group 10 value 5 without its group 20; left out: group 10 value 5, group 30 value 6 (line 23)",
        "$DIMSCALE: group 10 value 2 begins a point, the variable holds one value (group 40); left out: group 10 value "
        "2, group 40 value 3 (line 29)",
        "$ANGBASE: group 11 value 1 begins a point, the variable holds one value (group 50), kept 0; left out: group 11 "
        "value 1 (line 35)"},
       {"$LIMMIN\n 10\n0.0\n 20\n0.0\n  9\n", "$DIMALT\n 70\n     0\n  9\n"}},
      {"structure",
       structure,
       {"Section CLASSES: class record ODD without a class name left out (line 15)",
        "TABLE handle 1: added for the BLOCK_RECORD records the file gives outside a table (line 39)",
        "Section TABLES: ENDTAB without a table left out (line 53)",
        "Section ENTITIES: no ENDSEC before the next section, closed at line 83",
        "BLOCK_RECORD handle 1F: block \"*Model_Space\" had no BLOCK, one added",
        "BLOCK_RECORD handle 1F: block \"*Model_Space\" had no ENDBLK, one added"},
       {"  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n330\n0\n100\nAcDbSymbolTable\n", "  0\nDICTIONARY\n  5\nC\n"}},
      {"header variables after a section's end",
       std::string(kHead) + "  0\nSECTION\n  2\nENTITIES\n" + line("2A") +
           "  0\nENDSEC\n  9\n$EXTMIN\n 10\n1\n 20\n2\n 30\n0\n  0\nENDSEC\n  0\nEOF\n",
       {"Section HEADER: variables outside a section at line 39, read as header variables"},
       {"$EXTMIN\n 10\n1.0\n 20\n2.0\n"}},
      {"CR line ends", crOnly(entities(line("2A", " 62\n70000\n"))),
       {"ACME_GADGET handle 2A: group 62 value 70000 out of range, read as 32767 (line 24)"},
       {"  5\n2A\n"}},
  };
  // Pairs of case name and 2018 output, in the order of the cases.
  std::vector<std::pair<std::string, std::string>> outputs;
  for (const Repair& c : cases)
  {
    SCOPED_TRACE(c.name);
    m_host.warnings.clear();
    KaDbDatabasePtr pDb;
    // An ASSERT, since without a database the steps after it have nothing to work on.
    ASSERT_NO_THROW(pDb = readFragment(c.bytes));
    // A copy in UTF-8, made before the list is cleared for the second read.
    std::vector<std::string> warnings;
    for (const KaString& w : m_host.warnings)
      warnings.push_back(w.toUtf8());
    for (const std::string& w : c.warnings)
      EXPECT_NE(std::find(warnings.begin(), warnings.end(), w), warnings.end()) << "missing: " << w;
    // Together with the search above, the equal count means exactly the expected warnings and no
    // others, in whatever order they came, the expected texts of a case being all different.
    EXPECT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    for (const std::string& part : c.output)
      EXPECT_NE(out.find(part), std::string::npos) << "not in the output: " << part;
    // Drops the warnings of the first read and of the write, so the check after the round trip
    // covers only the second read and the second write. The call of front there runs only when
    // that check fails, when the list has an entry.
    m_host.warnings.clear();
    EXPECT_EQ(writeBytes(readBytes(out).get(), KaDb::kDxf, KaDb::kDHL_2018), out);
    EXPECT_TRUE(m_host.warnings.empty()) << m_host.warnings.front().toUtf8();
    outputs.emplace_back(c.name, out);
  }
  // Index 1 is the case of the largest handle: all three entities must survive, as objects sharing
  // one handle could easily replace each other. This and the checks above run before the skip, so
  // they count without ezdxf too.
  EXPECT_EQ(countOf(outputs[1].second, "  0\nACME_GADGET\n"), 3u);

  // The outside reader opens every repaired drawing.
  if (!haveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  // The process id keeps test runs going on at the same time out of each other's files.
  const std::string dir = ::testing::TempDir() + "ka_dxf_repairs_" + std::to_string(::getpid());
  // The line break inside the quotes is needed, since Python takes no for statement after a
  // semicolon. The script prints a 1 for each file opened and stops at the first that raises.
  std::string command = "/usr/bin/python3 -c 'import sys, ezdxf\nfor p in sys.argv[1:]: ezdxf.readfile(p); print(1)'";
  std::filesystem::create_directories(dir);
  for (std::size_t i = 0; i < outputs.size(); ++i)
  {
    const std::string path = dir + "/" + std::to_string(i) + ".dxf";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Python starts.
    std::ofstream(path, std::ios::binary) << outputs[i].second;
    command += " " + path;
  }
  std::string opened;
  for (std::size_t i = 0; i < outputs.size(); ++i)
    opened += "1\n";
  // Standard error is joined to the output, so a failed open shows its traceback in the mismatch.
  // Being an EXPECT, it still lets the directory be removed.
  EXPECT_EQ(runCommand(command + " 2>&1"), opened);
  std::filesystem::remove_all(dir);
}

// Writers such as dxflib label files of the later form R12, OBJECTS section included: its objects are read
// through their classes (R12 has no form of them), no longer carried as read.
TEST_F(DxfDamagedFiles, ObjectsOfAFileLabelledR12AreOfTheLaterForm)
{
  // A chain of three objects: the root dictionary C holds the dictionary 30, which holds the
  // variable 31 under the name ACME with the value 7. The checks follow the last link and the
  // value into the output.
  const std::string bytes =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
      "  0\nDICTIONARY\n  5\nC\n100\nAcDbDictionary\n281\n1\n  3\nAcDbVariableDictionary\n350\n30\n"
      "  0\nDICTIONARY\n  5\n30\n330\nC\n100\nAcDbDictionary\n281\n1\n  3\nACME\n350\n31\n"
      "  0\nDICTIONARYVAR\n  5\n31\n330\n30\n100\nDictionaryVariables\n280\n0\n  1\n7\n  0\nENDSEC\n  0\nEOF\n";
  m_host.warnings.clear();
  KaDbDatabasePtr pDb = readBytes(bytes);
  for (const KaString& w : m_host.warnings)
    EXPECT_EQ(w.toUtf8().find("carried as read"), std::string::npos) << w.toUtf8();
  const std::string variable = "  3\nACME\n350\n31\n";
  // The writer pads the integer of group 280 to six characters, so the 0 of the input is looked
  // for with its blanks.
  const std::string value = "100\nDictionaryVariables\n280\n     0\n  1\n7\n";
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_NE(out.find(variable), std::string::npos);
  EXPECT_NE(out.find(value), std::string::npos);
  // A second trip, now from a file truly of the later form, must keep the value too.
  EXPECT_NE(writeBytes(readBytes(out).get(), KaDb::kDxf, KaDb::kDHL_2018).find(value), std::string::npos);
}

// The BLOCK_RECORD table such writers add to an R12 file: the block table made from the blocks takes its
// place, a record without its BLOCK becomes an empty block of its name, and a record's layout (the later form's
// object, whose own pointer names no record: these have no handles) gets that block.
TEST_F(DxfDamagedFiles, BlockRecordsOfAFileLabelledR12BecomeTheBlockTable)
{
  // The three records have no handles and only A has a BLOCK. The layout's own pointer, 1B,
  // therefore leads nowhere, and the link has to be found from the other side: the *Model_Space
  // record names layout 22 in its group 340.
  const std::string bytes =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
      "  0\nTABLE\n  2\nBLOCK_RECORD\n 70\n3\n  0\nBLOCK_RECORD\n  2\n*Model_Space\n340\n22\n"
      "  0\nBLOCK_RECORD\n  2\nA\n  0\nBLOCK_RECORD\n  2\nB\n  0\nENDTAB\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nA\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n  3\nA\n"
      "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n100\nAcDbDictionary\n281\n1\n  3\nACAD_LAYOUT\n350\n1A\n"
      "  0\nDICTIONARY\n  5\n1A\n100\nAcDbDictionary\n281\n1\n  3\nModel\n350\n22\n"
      "  0\nLAYOUT\n  5\n22\n100\nAcDbPlotSettings\n  2\nnone_device\n 70\n1712\n100\nAcDbLayout\n  1\nModel\n"
      " 70\n1\n 71\n0\n330\n1B\n  0\nENDSEC\n  0\nEOF\n";
  m_host.warnings.clear();
  KaDbDatabasePtr pDb = readBytes(bytes);
  std::vector<std::string> warnings;
  for (const KaString& w : m_host.warnings)
    warnings.push_back(w.toUtf8());
  for (const std::string& w :
       {std::string("LAYOUT handle 22: its block is \"*Model_Space\", whose record names the layout (the file's block "
                    "records have no handles, the layout names 1B)")})
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), w), warnings.end()) << "missing: " << w;
  EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                         [](const std::string& w) {
                           // rfind with position 0 tests for a beginning only. The table's handle
                           // is chosen by the reader, so the text is matched before and after it
                           // and not as a whole.
                           return w.rfind("TABLE handle ", 0) == 0 &&
                                  w.find(": the file's BLOCK_RECORD table, which R12 does not have, replaced by the "
                                         "records of its blocks") != std::string::npos;
                         }),
            warnings.end());
  const auto made = std::find_if(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find(": the file gives no BLOCK of \"B\", an empty block ") != std::string::npos;
  });
  EXPECT_NE(made, warnings.end()) << ::testing::PrintToString(warnings);
  // Exactly one such warning, for B. *Model_Space has no BLOCK in the file either, but must not be
  // reported in these words.
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& w) { return w.find("no BLOCK") != std::string::npos; }),
            1);
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  for (const char* part : {"AcDbBlockTableRecord\n  2\nA\n", "AcDbBlockTableRecord\n  2\nB\n", "AcDbBlockBegin\n  2\nB\n",
                           "AcDbBlockTableRecord\n  2\n*Model_Space\n340\n22\n", "  0\nLAYOUT\n  5\n22\n"})
    EXPECT_NE(out.find(part), std::string::npos) << part;
  // The layout is owned by the dictionary holding it, the file giving it no owner.
  const std::size_t layout = out.find("  0\nLAYOUT\n  5\n22\n");
  ASSERT_NE(layout, std::string::npos);
  // The owner is the group 330 directly before the first subclass marker, and 1A is the dictionary
  // that lists the layout as Model. The 330 with 1B in the input comes after AcDbLayout and is the
  // block pointer, not an owner.
  EXPECT_NE(out.substr(layout, 120).find("330\n1A\n100\nAcDbPlotSettings"), std::string::npos) << out.substr(layout, 120);
  // Each block once: no carried table beside the made one.
  EXPECT_EQ(countOf(out, "  0\nTABLE\n  2\nBLOCK_RECORD\n"), 1u);
  EXPECT_EQ(countOf(out, "AcDbBlockTableRecord\n  2\nA\n"), 1u);
}

// Damaged drawings of the seeds: read whole, the damage named, and written back in a form read without it.
TEST_F(DxfDamagedFiles, SeedsWithAnUnusualPartReadWithItNamed)
{
  const std::pair<const char*, const char*> cases[] = {
      {"layer_annoscale_xrecord_starting_with_an_integer.dxf",
       "LAYER handle 2F: its annotation-scale record ASDK_XREC_ANNO_SCALE_INFO begins with group 70, not a scale; the "
       "layer kept as read"},
      {"header_point_missing_its_y.dxf", "$LIMMIN: group 10 value 0 without its group 20, kept (0, 0); left out: group "
                                         "10 value 0, group 10 value 420, group 20 value 297 (line 49)"},
      {"header_variable_with_a_second_group.dxf", "$DIMALT: group 70 value 3 after its value left out (line 221)"},
  };
  for (const auto& [name, warning] : cases)
  {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(KA_TEST_DATA) + "/../fuzz/seeds/" + name, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives no bytes, so a missing seed is caught here and not taken
    // for a failure of the reader.
    ASSERT_FALSE(bytes.empty());
    m_host.warnings.clear();
    KaDbDatabasePtr pDb;
    ASSERT_NO_THROW(pDb = readBytes(bytes));
    std::vector<std::string> warnings;
    for (const KaString& w : m_host.warnings)
      warnings.push_back(w.toUtf8());
    // Compares the whole list: the one warning expected and nothing beside it.
    EXPECT_EQ(warnings, std::vector<std::string>{warning});
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    m_host.warnings.clear();
    readBytes(out);
    // The unusual record is carried: it is named again, the header's damage is gone.
    const std::size_t again = name[0] == 'l' ? 1 : 0;
    EXPECT_EQ(m_host.warnings.size(), again);
  }
}

// A POLYLINE and an INSERT with attributes whose SEQENDs the file lacks: each gets one, named, in every version.
TEST_F(DxfDamagedFiles, SequencesWithoutTheirSeqendGetOneNamed)
{
  std::ifstream file(std::string(KA_TEST_DATA) + "/../fuzz/seeds/polyline_and_attributes_without_seqend.dxf",
                     std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  m_host.warnings.clear();
  KaDbDatabasePtr pDb = readBytes(bytes);
  std::vector<std::string> warnings;
  for (const KaString& w : m_host.warnings)
    warnings.push_back(w.toUtf8());
  // Looks only for these two warnings and allows others beside them.
  for (const char* w : {"POLYLINE handle 2F: no SEQEND after its vertices, one added",
                        "INSERT handle 38: no SEQEND after its attributes, one added"})
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), w), warnings.end()) << w;
  // Two in each version, one for the polyline and one for the insert, so none is lost and none is
  // added a second time by the writer.
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_R12})
    EXPECT_EQ(countOf(writeBytes(pDb.get(), KaDb::kDxf, version), "  0\nSEQEND\n"), 2u) << version;
}
