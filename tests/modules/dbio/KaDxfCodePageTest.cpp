#include "KaDxfCodePage.h"

#include <gtest/gtest.h>

TEST(DxfCodePage, NamesAndNumbers)
{
  EXPECT_EQ(KaDxfCodePage::numberOf("ANSI_1252"), 30);
  EXPECT_EQ(KaDxfCodePage::numberOf(" ansi_1251 "), 29);
  EXPECT_EQ(KaDxfCodePage::numberOf("DOS850"), 12);
  EXPECT_EQ(KaDxfCodePage::numberOf("KLINGON"), -1);
  EXPECT_STREQ(KaDxfCodePage::dxfNameOf(38), "ANSI_932");
  EXPECT_STREQ(KaDxfCodePage::dxfNameOf(999), "ANSI_1252");
}

TEST(DxfCodePage, CodePageTextToUtf8AndBack)
{
  struct Case
  {
    int codePage;
    std::string file;
    std::string utf8;
  };
  const Case cases[] = {
      {30, "caf\xe9", "caf\xc3\xa9"},
      {29, "\xcf\xf0\xe8", "\xd0\x9f\xd1\x80\xd0\xb8"},                  // Cyrillic
      {38, "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},              // Japanese
      {30, "plain \\U+00E9\\U+4E2D", "plain \xc3\xa9\xe4\xb8\xad"},      // escapes
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.codePage);
    KaDxfCodePage cp;
    cp.setCodePage(c.codePage);
    std::string out;
    cp.toUtf8(c.file, out);
    EXPECT_EQ(out, c.utf8);
    std::string back;
    cp.fromUtf8(out, back);
    if (c.file.find("\\U+") == std::string::npos)
    {
      EXPECT_EQ(back, c.file);
    }
  }
  // What the code page cannot hold is escaped.
  KaDxfCodePage cp;
  cp.setCodePage(30);
  std::string back;
  cp.fromUtf8("\xc3\xa9\xe4\xb8\xad", back);
  EXPECT_EQ(back, "\xe9\\U+4E2D");
}

TEST(DxfCodePage, Utf8FilesAndBrokenInput)
{
  KaDxfCodePage cp;
  cp.setUtf8();
  std::string out;
  cp.toUtf8("ok \xc3\xa9 bad \xc3 end", out);
  EXPECT_EQ(out, "ok \xc3\xa9 bad \xef\xbf\xbd end");
  EXPECT_EQ(KaDxfCodePage::toKaString("\xe4\xb8\xad"), KaString(L"\u4e2d"));
  std::string utf8;
  KaDxfCodePage::fromKaString(KaString(L"\u4e2d\U0001F600"), utf8);
  EXPECT_EQ(utf8, "\xe4\xb8\xad\xf0\x9f\x98\x80");
  // ASCII before, between and after other characters; a lone surrogate is replaced.
  EXPECT_EQ(KaDxfCodePage::toKaString("ab\xc3\xa9" "cd"), KaString(L"ab\u00e9cd"));
  EXPECT_EQ(KaDxfCodePage::toKaString(""), KaString(L""));
  // Text widened in blocks: every length up to past two blocks and past the short texts widened apart, with
  // one other character at each place (at == size: none), into a string with room and into a new one.
  for (std::size_t size = 0; size <= 70; ++size)
    for (std::size_t at = 0; at <= size; ++at)
    {
      std::string text;
      std::wstring want;
      for (std::size_t i = 0; i < size; ++i)
      {
        if (i == at)
        {
          text += "\xc3\xa9";
          want += L'\u00e9';
        }
        text += static_cast<char>('a' + i % 26);
        want += static_cast<wchar_t>(L'a' + i % 26);
      }
      std::wstring got = L"room used before";
      KaDxfCodePage::toWide(text, got);
      EXPECT_EQ(got, want) << size << " " << at;
      std::wstring fresh;
      KaDxfCodePage::toWide(text, fresh);
      EXPECT_EQ(fresh, want) << size << " " << at;
    }
  KaDxfCodePage::fromKaString(KaString(L"ab\u00e9cd"), utf8);
  EXPECT_EQ(utf8, "ab\xc3\xa9" "cd");
  KaDxfCodePage::fromKaString(KaString(std::wstring(L"x") + wchar_t(0xD800)), utf8);
  EXPECT_EQ(utf8, "x\xef\xbf\xbd");
  KaDxfCodePage::fromKaString(KaString(L"plain"), utf8);
  EXPECT_EQ(utf8, "plain");
}

TEST(DxfCodePage, PlainTextHasNeitherHighBytesNorBackslashes)
{
  // Eight bytes are looked at together: the byte that makes text not plain at every place of a word and after.
  EXPECT_TRUE(KaDxfCodePage::isPlain(""));
  EXPECT_TRUE(KaDxfCodePage::isPlain("AcDbEntity"));
  EXPECT_TRUE(KaDxfCodePage::isPlain(std::string(8, '\x7F') + "~[]|/"));
  for (const char bad : {'\\', '\x80', '\xC3', '\xFF'})
    for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 21u, 24u})
      for (std::size_t at = 0; at < length; ++at)
      {
        std::string text(length, 'a');
        text[at] = bad;
        SCOPED_TRACE(testing::Message() << int(static_cast<unsigned char>(bad)) << " at " << at << " of " << length);
        EXPECT_FALSE(KaDxfCodePage::isPlain(text));
        text[at] = bad == '\\' ? '[' : ']'; // the bytes next to a backslash, and one without the high bit
        EXPECT_TRUE(KaDxfCodePage::isPlain(text));
      }
}
