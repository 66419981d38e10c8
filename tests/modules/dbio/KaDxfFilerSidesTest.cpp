/*
 * Checks the reading and writing DXF filers through their common base, KaDbDxfFiler, and the text
 * rules both depend on. Refusal tests run a table of calls against one filer and expect each to
 * throw eNotApplicable. The encoding test sends strings through KaDxfOutFiler and KaDxfGroupWriter
 * into a group list builder, then reads the captured group back with a cursor. The marker test
 * goes the other way: a builder is frozen into a list, the list is set on a KaDxfInFiler, and
 * nextItem must select the group before its text is read or compared.
 */
#include "KaDxfCodePage.h"
#include "KaDxfGroupWriter.h"
#include "KaDxfInFiler.h"
#include "KaDxfOutFiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
using Call = std::function<void(KaDbDxfFiler&)>;

// A call that returns normally is recorded as a non-fatal failure, so the caller's loop still
// tries the remaining entries. Only KaError is caught; another exception type leaves this helper
// and ends the test.
void expectRefused(KaDbDxfFiler& filer, const Call& call, const char* what)
{
  try
  {
    call(filer);
    ADD_FAILURE() << what << " was not refused";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotApplicable) << what;
  }
}
} // namespace

TEST(KaDxfFilerSides, AReaderRefusesEveryKindOfWriter)
{
  // No list is set, so the refusal has to come without any group to work on.
  KaDxfInFiler filer(nullptr, KaDb::kDHL_CURRENT);
  const std::pair<const char*, Call> calls[] = {
      {"wrString", [](KaDbDxfFiler& f) { f.wrString(1, KaString(L"x")); }},
      {"wrInt16", [](KaDbDxfFiler& f) { f.wrInt16(70, 1); }},
      {"wrUInt64", [](KaDbDxfFiler& f) { f.wrUInt64(160, 1); }},
      {"wrDouble", [](KaDbDxfFiler& f) { f.wrDouble(40, 1.0, -1); }},
      {"wrPoint3d", [](KaDbDxfFiler& f) { f.wrPoint3d(10, KaGePoint3d(), -1); }},
      {"wrObjectId", [](KaDbDxfFiler& f) { f.wrObjectId(330, KaDbObjectId()); }},
      {"wrBinaryChunk", [](KaDbDxfFiler& f) { f.wrBinaryChunk(310, KaBinaryData()); }},
  };
  for (const auto& [what, call] : calls)
    expectRefused(filer, call, what);
}

TEST(KaDxfFilerSides, AWriterRefusesEveryKindOfReader)
{
  // The filer is given the addresses of these objects, so they are declared first and destroyed
  // after it.
  KaDxfGroupList::Builder capture;
  KaDxfGroupWriter writer(&capture);
  KaDxfCodePage codePage;
  KaDxfOutFiler filer(nullptr, KaDb::kDHL_CURRENT, &writer, &codePage);
  const std::pair<const char*, Call> calls[] = {
      {"rdString", [](KaDbDxfFiler& f) { f.rdString(); }},
      {"rdInt16", [](KaDbDxfFiler& f) { f.rdInt16(); }},
      {"rdUInt64", [](KaDbDxfFiler& f) { f.rdUInt64(); }},
      {"rdAngle", [](KaDbDxfFiler& f) { f.rdAngle(); }},
      {"rdScale3d", [](KaDbDxfFiler& f) {
         KaGeScale3d s;
         f.rdScale3d(s);
       }},
      {"rdObjectId", [](KaDbDxfFiler& f) { f.rdObjectId(); }},
      {"rdBinaryChunk", [](KaDbDxfFiler& f) {
         KaBinaryData b;
         f.rdBinaryChunk(b);
       }},
  };
  for (const auto& [what, call] : calls)
    expectRefused(filer, call, what);
}

// Text goes out in the file's encoding: short ASCII as it is, longer or other text through the code page.
TEST(KaDxfFilerSides, TextIsWrittenInTheFilesEncoding)
{
  const std::wstring longAscii(70, L'x');
  const std::pair<std::wstring, std::string> rows[] = {
      {L"", ""}, {L"AcDbEntity", "AcDbEntity"}, {longAscii, std::string(70, 'x')},
      {L"Gr\u00F6\u00DFe", "Gr\xF6\xDF" "e"}, {std::wstring(60, L'a') + L"\u00E9", std::string(60, 'a') + "\xE9"}};
  for (bool utf8 : {false, true})
    for (const auto& [wide, ansi] : rows)
    {
      // Each row gets an empty capture, so the first group the cursor returns is the one just
      // written.
      KaDxfGroupList::Builder capture;
      KaDxfGroupWriter writer(&capture);
      KaDxfCodePage codePage;
      if (utf8)
        codePage.setUtf8();
      else
        codePage.setCodePage(30); // ANSI_1252
      KaDxfOutFiler filer(nullptr, KaDb::kDHL_CURRENT, &writer, &codePage);
      filer.wrString(1, KaString(wide));
      std::string expected = ansi;
      if (utf8)
        KaDxfCodePage::fromKaString(KaString(wide), expected);
      KaDxfGroupList::Cursor c(KaDxfGroupList::view(capture.bytes().data(), capture.bytes().size(), capture.count()));
      KaDxfGroupList::Group g;
      ASSERT_TRUE(c.next(g));
      EXPECT_EQ(g.code, 1);
      EXPECT_EQ(std::string(g.text), expected) << utf8;
    }
}

TEST(KaDxfFilerSides, HandleTextIsReadWithBlanksAndLeadingZerosAndNothingElse)
{
  struct Case
  {
    const char* text;
    bool handle;
    KaUInt64 value;
  };
  const Case cases[] = {
      {"1A", true, 0x1A},
      {"abcdef", true, 0xABCDEF},
      {"FFFFFFFFFFFFFFFF", true, ~KaUInt64(0)},
      {"0", true, 0},
      {"00000000000000000001F", true, 0x1F}, // zeros beyond sixteen digits
      {"  2B\t", true, 0x2B},
      {"7\r", true, 7},
      {"", false, 0},
      {"  ", false, 0},
      {"1FFFFFFFFFFFFFFFF", false, 0}, // seventeen digits
      {"1G", false, 0},
      {"-1", false, 0},
      {"1 2", false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KaDxfInFiler::isHandleText(c.text), c.handle);
    // Rejected text must parse to 0, the same result as the valid handle "0", so only isHandleText
    // can tell the two apart.
    EXPECT_EQ(static_cast<KaUInt64>(KaDxfInFiler::parseHandle(c.text)), c.handle ? c.value : 0);
  }
}

// A subclass marker compares with a class name as the text rdString reads would: from the bytes where they
// are ASCII, else from that text.
TEST(KaDxfFilerSides, AMarkerComparesAsTheTextItReads)
{
  struct Case
  {
    // A std::string keeps the embedded zero of the three-byte "A\0B" row, which a plain pointer
    // would cut to "A".
    std::string text;
    const wchar_t* name;
  };
  const Case cases[] = {
      {"AcDbEntity", L"AcDbEntity"}, {"AcDbEntity", L"AcDbEntit"}, {"AcDbEntity", L"AcDbEntityX"},
      {"AcDbEntity", L"acdbentity"}, {"AcDbEntity", L""},           {"AcDbEntity", nullptr},
      {"", L""},                     {"", nullptr},                 {"", L"A"},
      {"Gr\xC3\xB6\xC3\x9F" "e", L"Gr\u00F6\u00DFe"},               {"Gr\xC3\xB6", L"Gr\u00F6x"}, {"Gr\xC3\xB6", L"Gro"},
      {std::string("A\0B", 3), L"A"}, {"AcDbText ", L"AcDbText"},
      // Every length around the steps of four, equal and differing at the first, a middle and the last place.
      {"A", L"B"}, {"Ab", L"Ab"}, {"Abc", L"Abd"}, {"Abcd", L"Abcd"}, {"Abcd", L"Xbcd"}, {"Abcde", L"Abcde"},
      {"Abcde", L"Abcdf"}, {"AcDbLine", L"AcDbLine"}, {"AcDbLine", L"AcDbLinf"}, {"AcDbArc2", L"AcDbArc"},
      {"AcDbBlockReference", L"AcDbBlockReference"}, {"AcDbBlockReference", L"AcDbBlockReferencf"},
      {"AcDbBlockReference", L"AcDbBlockXeference"}, {"AcDbBlockReference", L"XcDbBlockReference"},
      {"AcDbBlockReferencX", L"AcDbBlockReference"}, {"AcDbBlockReference", L"AcDbBlock\u0152eference"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    KaDxfGroupList::Builder builder;
    builder.addText(100, c.text);
    const KaDxfGroupList list = builder.freeze();
    KaDxfInFiler filer(nullptr, KaDb::kDHL_CURRENT);
    filer.setList(&list);
    ASSERT_EQ(filer.nextItem(), 100);
    const KaString read = filer.rdString();
    // KaString's own comparison decides the expected answer, for a null name too.
    const bool expected = read == c.name;
    // A wstring_view must not be built from a null pointer, so null becomes an empty view and has
    // to give the same answer as L"".
    const std::wstring_view measured = c.name ? std::wstring_view(c.name) : std::wstring_view();
    // An ASCII name is also given as its bytes.
    std::string ascii;
    // An empty name passes this check as well, so the byte overload is also tried with an empty
    // view.
    const bool isAscii = std::all_of(measured.begin(), measured.end(), [](wchar_t ch) { return ch > 0 && ch < 0x80; });
    if (isAscii)
      ascii.assign(measured.begin(), measured.end());
    // With no text handed down, the marker has to answer from the filer's current group, even
    // though rdString has already read it.
    const KaDbDxfFiler::Marker marker(&filer, nullptr);
    EXPECT_EQ(marker.is(c.name), expected);
    EXPECT_EQ(marker.is(measured), expected);
    if (isAscii)
      EXPECT_EQ(marker.is(std::string_view(ascii)), expected);
    // A text handed down is compared as it is.
    const KaDbDxfFiler::Marker handed(&filer, &read);
    EXPECT_EQ(handed.is(c.name), expected);
    EXPECT_EQ(handed.is(measured), expected);
    if (isAscii)
      EXPECT_EQ(handed.is(std::string_view(ascii)), expected);
    // The marker returns the very pointer it was given, so the string must outlive it.
    EXPECT_EQ(handed.handedDown(), &read);
  }
}
