/*
 * Checks how linetype definition files are read and written, first in pieces and then through a
 * drawing. The first tests need no database: they cover cutting a line into fields, trimming it,
 * recognising headers, matching name patterns and formatting numbers. The later tests put file
 * texts in an in-memory file map, load them into a small database holding a linetype table and a
 * text style table, and compare the records and the bytes written back. Loading errors come back
 * as result codes, so tables of cases can compare them. The file map serves as the system
 * services, so the core is started with it before a database is made and stopped after the
 * database is released.
 */
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbSaveLineTypeFile.h"
#include "KaError_DuplicateRecordName.h"
#include "KaLineTypeBuilder.h"
#include "KaResultOf.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaRxSystemServices.h"
#include "KaStreamBuf.h"
#include "KaStringCutter.h"
#include "KaTextFileCodec.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

TEST(LineTypeText, CutterGivesFieldsAndTheRest)
{
  // getNext returns true once the field it hands out is the last one. The two adjacent commas give
  // an empty field rather than being merged, and a call past the end gives an empty field and true
  // again.
  KaStringCutter cutter(KaString(L"A,.5,,-.25"));
  KaString field;
  EXPECT_FALSE(cutter.getNext(field));
  EXPECT_EQ(field, KaString(L"A"));
  EXPECT_FALSE(cutter.getNext(field));
  EXPECT_EQ(field, KaString(L".5"));
  EXPECT_FALSE(cutter.getNext(field));
  EXPECT_EQ(field, KaString(L""));
  EXPECT_TRUE(cutter.getNext(field));
  EXPECT_EQ(field, KaString(L"-.25"));
  EXPECT_TRUE(cutter.getNext(field));
  EXPECT_EQ(field, KaString(L""));

  // getDescription hands over everything left without cutting it, so the commas and blanks inside
  // a description survive.
  KaStringCutter rest(KaString(L"NAME,a, b,c"));
  rest.getNext(field);
  EXPECT_TRUE(rest.getDescription(field));
  EXPECT_EQ(field, KaString(L"a, b,c"));
}

TEST(LineTypeText, PrepareStringTrimsTheFrontAndCutsComments)
{
  // The result is true when nothing is left to parse, and the line itself is changed in place. The
  // cut is made exactly at the two semicolons, so the blank in front of the note remains.
  struct Case
  {
    const wchar_t* in;
    const wchar_t* out;
    bool empty;
  } const cases[] = {
      {L"  \t*DASHED,x  ", L"*DASHED,x  ", false}, // trailing blanks stay
      {L";; only a comment", L"", true},
      {L"A,.5,-.25 ;; note", L"A,.5,-.25 ", false},
      {L"   ", L"", true},
      {L"", L"", true},
  };
  for (const Case& c : cases)
  {
    KaString line(c.in);
    EXPECT_EQ(KaLineTypeBuilder::prepareString(line), c.empty) << c.in;
    EXPECT_EQ(line, KaString(c.out)) << c.in;
  }
}

TEST(LineTypeText, HeaderLines)
{
  // One builder takes all the headers in turn, so each accepted header has to replace both name
  // and description. After "*DASHED,...", the comma-less "*LONELY" must leave an empty
  // description, not the earlier one.
  KaLineTypeBuilder builder;
  EXPECT_FALSE(builder.tryMeAsNameDescription(KaString(L"A,.5")));
  ASSERT_TRUE(builder.tryMeAsNameDescription(KaString(L"*DASHED,Dashed __ __, more")));
  EXPECT_EQ(builder.name(), KaString(L"DASHED"));
  EXPECT_EQ(builder.description(), KaString(L"Dashed __ __, more"));
  ASSERT_TRUE(builder.tryMeAsNameDescription(KaString(L"*LONELY")));
  EXPECT_EQ(builder.name(), KaString(L"LONELY"));
  EXPECT_TRUE(builder.description().isEmpty());
  // The 60 characters exceed the limit: the header is still accepted and its description is cut to
  // kMaxDescription.
  ASSERT_TRUE(builder.tryMeAsNameDescription(KaString(L"*LONG,") + KaString(L'x', 60)));
  EXPECT_EQ(builder.description().getLength(), KaLineTypeBuilder::kMaxDescription);
}

TEST(LineTypeText, NamesMatchWildcardsIgnoringCase)
{
  // The whole name has to match, so "DASH" does not match DASHED. A comma separates alternatives,
  // a leading ~ negates, # takes one digit, ? one character, and ` makes the next character
  // literal. The point takes "-" but not "1". "ABAB" against "*AB" needs the star to reach past
  // the first AB to the one that ends the name.
  struct Case
  {
    const wchar_t* name;
    const wchar_t* pattern;
    bool match;
  } const cases[] = {
      {L"DASHED", L"*", true},         {L"DASHED", L"dashed", true},  {L"DASHED2", L"dash*", true},
      {L"DASHED", L"DASHE?", true},    {L"DASHED", L"DOT,DASH*", true}, {L"DASHED", L"~DOT*", true},
      {L"DOT", L"~DOT*", false},       {L"DASHED", L"DASH", false},   {L"DASH2", L"DASH#", true},
      {L"DASHX", L"DASH#", false},     {L"A*B", L"A`*B", true},       {L"AXB", L"A`*B", false},
      {L"", L"*", true},               {L"", L"", true},              {L"A", L"", false},
      {L"ABAB", L"*AB", true},         {L"ABAC", L"*AB", false},      {L"AXBXC", L"A*B*C", true},
      {L"AXBXD", L"A*B*C", false},     {L"A-B", L"A.B", true},        {L"A1B", L"A.B", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kaWcMatchNoCase(KaString(c.name), KaString(c.pattern)), c.match) << c.name << " " << c.pattern;
}

TEST(LineTypeText, ManyStarsDoNotBacktrackWithoutEnd)
{
  // Patterns come from drawings and filter expressions; tried start by start per star this takes
  // years on a 255-character name.
  const std::wstring name(255, L'A');
  // The pattern becomes "*A" thirty times. With "*B" added, the missing B makes a plain
  // backtracking matcher try each way to spread thirty A's over 255 before failing. With "*" added
  // it matches at once: thirty stars take nothing, thirty A's take one character each, and the
  // last star takes the other 225.
  std::wstring pattern;
  for (int i = 0; i < 30; ++i)
    pattern += L"*A";
  EXPECT_FALSE(kaWcMatchNoCase(KaString(name), KaString(pattern + L"*B")));
  EXPECT_TRUE(kaWcMatchNoCase(KaString(name), KaString(pattern + L"*")));
}

TEST(LineTypeText, NumbersAsTheFileWritesThem)
{
  // Lengths lose the zero before the point and keep the point when whole, so 12 becomes "12.";
  // angles drop it, so 90 becomes "90". A value that rounds to nothing is written as "0" without a
  // sign, as -1e-9 shows.
  struct Case
  {
    double value;
    bool angle;
    const wchar_t* text;
  } const cases[] = {
      {0.5, false, L".5"},   {-0.25, false, L"-.25"}, {0.0, false, L"0"},    {12.0, false, L"12."},
      {1.0, false, L"1."},   {90.0, true, L"90"},     {0.0, true, L"0"},     {-0.1, false, L"-.1"},
      {1e-9, false, L"0"},   {-1e-9, false, L"0"},    {2.125, true, L"2.125"}, {100.5, false, L"100.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kaDbLineTypeFileNumber(c.value, c.angle), KaString(c.text)) << c.value;
}

// ---- Loading and writing files through a database ----

namespace
{
using Stream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

// Writing leaves the position at the end of the stream, so it is rewound for the reader to start
// at the first byte.
KaSmartPtr<KaStreamBuf> streamOf(const std::string& bytes)
{
  KaSmartPtr<KaStreamBuf> p = Stream::createObject();
  if (!bytes.empty())
    p->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  p->rewind();
  return p;
}

// Takes the whole content wherever the writer left the position, and leaves the stream positioned
// at its end.
std::string bytesOf(KaStreamBuf* pStream)
{
  std::string bytes(static_cast<std::size_t>(pStream->length()), '\0');
  pStream->rewind();
  if (!bytes.empty())
    pStream->getBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  return bytes;
}

// Files by path, kept in memory; a path that is not there gives no stream.
class Files : public KaRxSystemServices
{
public:
  KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32, KaUInt32, KaUInt32) override
  {
    // Each open gets its own stream over a copy of the bytes, so a reader does not disturb the
    // stored text or another reader's position. Paths are compared exactly, including case.
    auto it = files.find(path.str());
    return it == files.end() ? KaSmartPtr<KaStreamBuf>() : streamOf(it->second);
  }
  std::map<std::wstring, std::string> files;
};

class LineTypeFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The services have to be in place before fresh() creates a database, and m_files must outlive
    // the core, which uses it until TearDown.
    kaInitializeViVeza(&m_files);
    fresh();
    // The fixtures are read from disk once per test and stored under the paths the tests use. The
    // shape file gets a bare name because the linetype definitions refer to it that way.
    for (const auto& [fixture, path] : {std::pair{"/ka-linetypes.lin", L"/lin/ka.lin"}, {"/ka-shapes.shx", L"ka-shapes.shx"}})
    {
      std::ifstream in(std::string(KA_TABLES_FIXTURES) + fixture, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      m_files.files[path] = bytes.str();
    }
  }
  void TearDown() override
  {
    // Releasing the database here, not in the member's destructor, lets it go while the core is
    // still running.
    m_pDb.release();
    kaUninitializeViVeza();
  }

  // A drawing with a linetype table and a text style table holding "Standard".
  void fresh()
  {
    // Assigning the new database drops this fixture's hold on the previous one, so a test can call
    // fresh() again to start with empty tables.
    m_pDb = KaDbDatabasePtr(KaDbDatabase::desc()->create());
    const KaDbDatabaseFiling filing(m_pDb.get());
    KaDbLinetypeTablePtr pLinetypes = KaDbLinetypeTable::createObject();
    // tableId gives a reference to the drawing's own slot for the table; storing the id there is
    // what lets getLinetypeTableId find it later.
    filing.tableId(KaDbDatabaseFiling::kLinetypeTable) = m_pDb->addKaDbObject(pLinetypes.get());
    KaDbTextStyleTablePtr pStyles = KaDbTextStyleTable::createObject();
    filing.tableId(KaDbDatabaseFiling::kTextStyleTable) = m_pDb->addKaDbObject(pStyles.get());
    // Text elements in the cases name this style. Its font "txt" also serves the case where a
    // shape element wrongly refers to a text font.
    KaDbTextStyleTableRecordPtr pStandard = KaDbTextStyleTableRecord::createObject();
    pStandard->setName(L"Standard");
    pStandard->setFileName(L"txt");
    pStyles->add(pStandard.get());
  }
  // The unnamed shape-file styles of the drawing, by their file names.
  std::vector<KaString> shapeFileStyles()
  {
    std::vector<KaString> files;
    KaDbSymbolTablePtr pStyles = KaDbSymbolTable::cast(m_pDb->getTextStyleTableId().openObject(KaDb::kForRead).get());
    for (KaDbSymbolTableIteratorPtr pIt = pStyles->newIterator(); !pIt->done(); pIt->step())
    {
      KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::cast(pIt->getRecordId().openObject(KaDb::kForRead).get());
      if (p->isShapeFile())
        files.push_back(p->fileName());
    }
    // Sorting makes the result independent of the order in which the table yields its records.
    std::sort(files.begin(), files.end(), [](const KaString& a, const KaString& b) { return a.str() < b.str(); });
    return files;
  }
  // Stores the text under one fixed path, replacing the text of the previous call, and loads it
  // from there. The pattern picks definitions by name, and the mode decides what happens to names
  // already in the table; see DuplicateNames.
  KaResult load(const std::string& text, const wchar_t* pattern = L"*", int mode = 0)
  {
    m_files.files[L"/lin/case.lin"] = text;
    return loadPath(L"/lin/case.lin", pattern, mode);
  }
  // Turns a thrown KaError into its code so that callers can compare results; other exceptions
  // pass through and fail the test.
  KaResult loadPath(const wchar_t* path, const wchar_t* pattern = L"*", int mode = 0)
  {
    try
    {
      m_pDb->loadLineTypeFile(KaString(pattern), KaString(path), mode);
    }
    catch (const KaError& e)
    {
      return e.code();
    }
    return eOk;
  }
  // Gives a null pointer when the table has no linetype of that name. The lookup ignores case.
  KaDbLinetypeTableRecordPtr record(const wchar_t* name)
  {
    KaDbLinetypeTablePtr pTable = KaDbLinetypeTable::cast(m_pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
    return KaDbLinetypeTableRecord::cast(pTable->getAt(KaString(name), KaDb::kForRead).get());
  }
  std::string saved(int encoding = 0)
  {
    KaSmartPtr<KaStreamBuf> pOut = streamOf("");
    kaDbSaveLineTypeFile(m_pDb.get(), pOut.get(), encoding);
    return bytesOf(pOut.get());
  }

  Files m_files;
  KaDbDatabasePtr m_pDb;
};

// The tests below expect this result both for a definition that cannot be read and for a pattern
// that matches no header in the file.
constexpr KaResult eUndefinedLineType = static_cast<KaResult>(156);
} // namespace

TEST_F(LineTypeFile, LoadsTheFixtureAndWritesItBack)
{
  ASSERT_EQ(loadPath(L"/lin/ka.lin", L"KA_D*,KA_LONG*,KA_CONT*"), eOk);
  KaDbLinetypeTableRecordPtr dashed = record(L"ka_dashed");
  ASSERT_FALSE(dashed.isNull());
  EXPECT_EQ(dashed->comments(), KaString(L"Dashed __ __ __"));
  EXPECT_FALSE(dashed->isScaledToFit());
  ASSERT_EQ(dashed->numDashes(), 2);
  EXPECT_EQ(dashed->dashLengthAt(0), 0.5);
  EXPECT_EQ(dashed->dashLengthAt(1), -0.25);
  // Gaps count by their absolute length: 0.5 + 0.25 = 0.75.
  EXPECT_EQ(dashed->patternLength(), 0.75);

  KaDbLinetypeTableRecordPtr longDesc = record(L"KA_LONG_DESC");
  ASSERT_FALSE(longDesc.isNull());
  EXPECT_EQ(longDesc->comments().getLength(), 47);
  EXPECT_TRUE(longDesc->isScaledToFit());
  EXPECT_EQ(longDesc->numDashes(), 3); // the last a dot
  KaDbLinetypeTableRecordPtr continued = record(L"KA_CONTINUED");
  ASSERT_FALSE(continued.isNull());
  EXPECT_EQ(continued->numDashes(), 4);
  KaDbLinetypeTableRecordPtr dot = record(L"KA_DOT");
  ASSERT_FALSE(dot.isNull());
  ASSERT_EQ(dot->numDashes(), 1);
  // A dot is a dash of length zero, written back as "0".
  EXPECT_EQ(dot->dashLengthAt(0), 0.0);
  EXPECT_TRUE(record(L"KA_GAS").isNull()); // not asked for

  // The two-line pattern comes back on a single line, and an empty description still leaves the
  // comma after the name, as in "*KA_DOT,".
  const std::string out = saved();
  EXPECT_NE(out.find("*KA_DASHED,Dashed __ __ __\r\nA,.5,-.25\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("*KA_CONTINUED,Pattern over two lines\r\nA,.25,-.125,.25,-.125\r\n"), std::string::npos);
  EXPECT_NE(out.find("*KA_DOT,\r\nA,0\r\n"), std::string::npos);
  EXPECT_EQ(out.find("Continuous"), std::string::npos);
  EXPECT_EQ(out.find("ByLayer"), std::string::npos);
}

TEST_F(LineTypeFile, PatternLinesThatFail)
{
  // In the case that names /lin/case.lin as its shape file, that path is the linetype text being
  // loaded, so the file opens but holds no shapes.
  struct Case
  {
    const char* text;
    KaResult result;
  } const cases[] = {
      {"*X,x\nA,.5\n", eOk},
      {"*X,x\nA,[\"T\",Standard],.5\n", eUndefinedLineType}, // an element before the first dash
      {"*X,x\nA,.5,[\"T\",Standard,Q=1]\n", eUndefinedLineType},
      {"*X,x\nA,.5,[\"T\",Standard,S1]\n", eUndefinedLineType},
      {"*X,x\nA,.5,[\"T\",Standard,S=1\n", eUndefinedLineType}, // not closed
      {"*X,x\nA,.5,[\"T\",NOSUCHSTYLE]\n", eUndefinedLineType},
      {"*X,x\n*Y,y\nA,.5\n", eUndefinedLineType}, // a header where the pattern should be
      {"*X,x\nB,.5\n", eUndefinedLineType},
      {"*X,x\nA\n", eUndefinedLineType}, // no comma
      {"*X,x\n", eUndefinedLineType},
      {"", eUndefinedLineType},
      {"*X,x\nS,.5,-.2,[\"A,B\",Standard]\n", eUndefinedLineType}, // quoted commas kept after "A" only
      {"*X,x\nA,.5,[KA_BOX,missing.shx]\n", eUndefinedLineType},      // no such shape file
      {"*X,x\nA,.5,[NO_SUCH,ka-shapes.shx]\n", eUndefinedLineType},   // no such shape in it
      {"*X,x\nA,.5,[KA_BOX,/lin/case.lin]\n", eUndefinedLineType},    // no shape file at all
      {"*X,x\nA,.5,[KA_BOX,txt]\n", eUndefinedLineType},              // a text style's font, no shape file
      {"*X,x\nA,.5, \n", eOk}, // a blank last field: a dot, not continued
  };
  for (const Case& c : cases)
  {
    // Without a new drawing, an X loaded by an earlier case would turn a later good one into a
    // duplicate-name error, since load uses mode 0.
    fresh();
    EXPECT_EQ(load(c.text), c.result) << c.text;
  }
  // Looks at the record left by the last case, so that row has to stay last: .5 and the dot from
  // the blank field make two dashes.
  EXPECT_EQ(record(L"X")->numDashes(), 2);
  EXPECT_EQ(loadPath(L"/lin/none.lin"), eCantOpenFile);
  EXPECT_EQ(load("*X,x\nA,.5\n", L"Y*"), eUndefinedLineType);
}

TEST_F(LineTypeFile, DuplicateNames)
{
  ASSERT_EQ(load("*X,first\nA,.5\n"), eOk);
  // Mode 1 keeps the record already there and still succeeds, mode 2 replaces its content, and
  // mode 0 refuses the file. The refused header is a lower-case "x", so names collide regardless
  // of case, and the refusal leaves the record untouched.
  EXPECT_EQ(load("*X,second\nA,.25,-.25\n", L"*", 1), eOk);
  EXPECT_EQ(record(L"X")->comments(), KaString(L"first"));
  EXPECT_EQ(load("*X,second\nA,.25,-.25\n", L"*", 2), eOk);
  EXPECT_EQ(record(L"X")->comments(), KaString(L"second"));
  EXPECT_EQ(record(L"X")->numDashes(), 2);
  EXPECT_EQ(load("*x,third\nA,.5\n", L"*", 0), eDuplicateRecordName);
  EXPECT_EQ(record(L"X")->comments(), KaString(L"second"));
}

TEST_F(LineTypeFile, WritesInEveryEncoding)
{
  ASSERT_EQ(load("*X,x\nS,12,-.5\n"), eOk);
  for (int encoding : {0, 11, 21, 23, 31, 33})
  {
    const std::string out = saved(encoding);
    const auto format = KaTextFileCodec::formatOf(encoding);
    const auto lines = KaTextFileCodec::decodeLines(out, format);
    ASSERT_EQ(lines.size(), 2u) << encoding;
    EXPECT_EQ(lines[1], KaString(L"S,12.,-.5")) << encoding;
    m_files.files[L"/lin/again.lin"] = out;
    // X is already in the drawing, so mode 1 avoids a duplicate error. The load would still fail
    // if the header could not be decoded, because no name would match.
    EXPECT_EQ(loadPath(L"/lin/again.lin", L"*", 1), eOk) << encoding;
  }
}

TEST_F(LineTypeFile, TextElementsFindTheirStyleAndWriteBack)
{
  ASSERT_EQ(loadPath(L"/lin/ka.lin", L"KA_GAS,KA_COMMA"), eOk);
  KaDbLinetypeTableRecordPtr gas = record(L"KA_GAS");
  ASSERT_FALSE(gas.isNull());
  // An element belongs to the dash before it and adds no dash of its own: .5, -.2 with the text,
  // and -.25 make three, which is why the text sits at index 1. The pattern length is .5 + .2 +
  // .25 = .95.
  ASSERT_EQ(gas->numDashes(), 3);
  EXPECT_EQ(gas->textAt(1), KaString(L"GAS"));
  EXPECT_EQ(gas->shapeScaleAt(1), 0.1);
  EXPECT_EQ(gas->shapeRotationAt(1), 0.0);
  EXPECT_FALSE(gas->shapeIsUcsOrientedAt(1));
  EXPECT_EQ(gas->shapeOffsetAt(1), KaGeVector2d(-0.1, -0.05));
  KaDbSymbolTablePtr pStyles = KaDbSymbolTable::cast(m_pDb->getTextStyleTableId().openObject(KaDb::kForRead).get());
  EXPECT_EQ(gas->shapeStyleAt(1), pStyles->getAt(L"Standard"));
  EXPECT_EQ(gas->patternLength(), 0.95);
  EXPECT_EQ(record(L"KA_COMMA")->textAt(1), KaString(L"A,B"));

  // The offsets and scale are written with lower-case keys, and the zero rotation is left out.
  const std::string out = saved();
  EXPECT_NE(out.find("*KA_GAS,Gas line ---- GAS ---- GAS ----\r\nA,.5,-.2,[\"GAS\",Standard,x=-.1,y=-.05,s=.1],-.25\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[\"A,B\",Standard,s=.1]"), std::string::npos) << out;
}

TEST_F(LineTypeFile, ShapeElementsFindTheirShapeFileAndWriteBack)
{
  ASSERT_EQ(loadPath(L"/lin/ka.lin", L"KA_TRACK"), eOk);
  KaDbLinetypeTableRecordPtr track = record(L"KA_TRACK");
  ASSERT_FALSE(track.isNull());
  ASSERT_EQ(track->numDashes(), 4);
  // The record keeps the shape's number, found by name in the shape file, and leaves the text
  // empty.
  EXPECT_EQ(track->shapeNumberAt(1), 1);
  EXPECT_TRUE(track->textAt(1).isEmpty());
  EXPECT_EQ(track->shapeScaleAt(1), 0.1);
  // The file gives r=90 in degrees, while the record holds radians.
  EXPECT_NEAR(track->shapeRotationAt(1), 3.141592653589793 / 2, 1e-12);
  EXPECT_FALSE(track->shapeIsUcsOrientedAt(1));
  // The shape file no style used gets an unnamed shape-file style; a second use, in any case, finds it.
  EXPECT_EQ(shapeFileStyles(), (std::vector<KaString>{L"ka-shapes.shx"}));
  // The element follows the first dash, so it is at index 0. Both the shape name and the file name
  // differ in case from those already known.
  ASSERT_EQ(load("*T2,x\nA,.5,[ka_track,KA-SHAPES.SHX]\n"), eOk);
  EXPECT_EQ(record(L"T2")->shapeNumberAt(0), 2);
  EXPECT_EQ(record(L"T2")->shapeStyleAt(0), track->shapeStyleAt(1));
  EXPECT_EQ(shapeFileStyles().size(), 1u);
  // A failing line keeps the style it made.
  ASSERT_EQ(load("*T3,x\nA,.5,[KA_BOX,other.shx]\n"), eUndefinedLineType);
  EXPECT_EQ(shapeFileStyles(), (std::vector<KaString>{L"ka-shapes.shx", L"other.shx"}));

  const std::string out = saved();
  EXPECT_NE(out.find("*KA_TRACK,Track with boxes\r\nA,.25,-.1,[KA_BOX,ka-shapes.shx,r=90,s=.1],-.1,.25\r\n"),
            std::string::npos)
      << out;
  // The definition gave the shape in lower case and no scale. The name comes back in upper case
  // because it is looked up by the stored number, and the default scale is written out as "s=1.".
  EXPECT_NE(out.find("[KA_TRACK,ka-shapes.shx,s=1.]"), std::string::npos) << out;

  // A shape its file does not hold cannot be written by name: the file is refused, nothing written.
  KaDbLinetypeTableRecordPtr pWrite = KaDbLinetypeTableRecord::cast(record(L"T2")->objectId().openObject(KaDb::kForWrite).get());
  pWrite->setShapeNumberAt(0, 7);
  // Closes the record so that the change is finished before the writer goes through the table.
  pWrite.release();
  KaSmartPtr<KaStreamBuf> pOut = streamOf("");
  EXPECT_EQ(kaResultOf([&] { kaDbSaveLineTypeFile(m_pDb.get(), pOut.get(), 0); }), eInvalidInput);
  // KA_TRACK alone could still be written, so an empty stream shows that no bytes go out until
  // every definition has been formed.
  EXPECT_EQ(pOut->length(), 0u);
}
