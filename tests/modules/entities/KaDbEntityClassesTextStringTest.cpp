/*
 * Feeds one shared list of strings, built by samples(), through KaDbTextString. The first test
 * wraps and copies each string alone; the second assigns over every ordered pair, so 10 samples
 * give 100 changes of content. The last test fills the object through assignAscii instead of from
 * a KaString.
 */
#include "KaDbTextString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A text's characters kept compactly come back as given, whichever form holds them, through copies,
// moves and assignments from one form to another.
namespace
{
const std::vector<std::wstring>& samples()
{
  // Lengths kInPlace and kInPlace + 1 sit on either side of that limit, and 300 is more than one
  // byte can count. The string with an embedded nul passes its length, 10, because without it the
  // constructor would stop after "nul".
  static const std::vector<std::wstring> all = {
      L"",
      L"A",
      std::wstring(KaDbTextString::kInPlace, L'a'),
      std::wstring(KaDbTextString::kInPlace + 1, L'b'),
      std::wstring(300, L'c'),
      L"45\u00B0 \u00B1 \u00D8 \u00FF",
      std::wstring(L"nul\0inside", 10),
      L"\u76F4\u5F84 \u03A9",
      std::wstring(40, L'd') + L"\u03A9",
      std::wstring(1, static_cast<wchar_t>(-1)),
  };
  return all;
}
} // namespace

TEST(KaDbTextString, EveryFormGivesItsTextBack)
{
  for (const std::wstring& text : samples())
  {
    const KaDbTextString held{KaString(text)};
    EXPECT_EQ(held.toString().str(), text);
    EXPECT_EQ(held.inScratch().str(), text);
    EXPECT_EQ(held.getLength(), static_cast<int>(text.size()));
    EXPECT_EQ(held.isEmpty(), text.empty());
    EXPECT_TRUE(held == KaString(text));
    EXPECT_FALSE(held == KaString(text + L"x"));
    const KaDbTextString copy = held;
    EXPECT_TRUE(copy == held);
    EXPECT_EQ(copy.toString().str(), text);
  }
}

TEST(KaDbTextString, AssignmentsBetweenFormsKeepTheLastText)
{
  for (const std::wstring& first : samples())
    for (const std::wstring& second : samples())
    {
      KaDbTextString a{KaString(first)};
      const KaDbTextString b{KaString(second)};
      a = b;
      EXPECT_EQ(a.toString().str(), second);
      KaDbTextString c{KaString(first)};
      c = KaString(second);
      EXPECT_EQ(c.toString().str(), second);
      KaDbTextString d{KaString(first)};
      KaDbTextString moved{KaString(second)};
      d = std::move(moved);
      EXPECT_EQ(d.toString().str(), second);
      EXPECT_TRUE(moved.isEmpty());
      // By now a holds second, so it equals first only where the two loops meet on the same
      // sample.
      EXPECT_EQ(a == KaDbTextString(KaString(first)), first == second);
    }
  KaDbTextString self{KaString(std::wstring(50, L'e'))};
  const KaDbTextString& alias = self;
  self = alias;
  EXPECT_EQ(self.toString().str(), std::wstring(50, L'e'));
}

TEST(KaDbTextString, AsciiBytesAreTheirCharacters)
{
  for (const std::string& bytes : {std::string(), std::string("Text number 7"), std::string(KaDbTextString::kInPlace + 5, 'f')})
  {
    // The earlier text has a character too wide for one byte, so assignAscii must replace wide
    // content, even with an empty string.
    KaDbTextString held{KaString(L"\u03A9 before")};
    held.assignAscii(bytes);
    EXPECT_EQ(held.toString().str(), std::wstring(bytes.begin(), bytes.end()));
  }
}
