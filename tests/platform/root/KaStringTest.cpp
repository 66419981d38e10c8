/*
 * Checks conversion between UTF-8 and the string's wide characters, comparison without regard to
 * case, and formatting.
 */
#include "KaAnsiString.h"
#include "KaString.h"

#include <gtest/gtest.h>

TEST(KaString, HoldsCodePointsAboveTheBasicPlane)
{
  // The literal is split because a hex escape takes every hex digit that follows, and "b" would be
  // read as part of it.
  const char* utf8 = "a\xF0\x9F\x98\x80" "b";
  const KaString s(utf8);
  ASSERT_EQ(s.getLength(), 3);
  EXPECT_EQ(static_cast<unsigned>(s[1]), 0x1F600u);
  EXPECT_EQ(s.toUtf8(), std::string(utf8));
  EXPECT_EQ(KaString(KaAnsiString(s)), s);
}

TEST(KaString, BrokenUtf8BecomesReplacementCharacters)
{
  // 0xC3 opens a two-byte sequence whose second byte is absent; it becomes one character instead
  // of vanishing.
  const KaString s("a\xC3");
  ASSERT_EQ(s.getLength(), 2);
  EXPECT_EQ(s[1], L'\uFFFD');
}

TEST(KaString, CaseInsensitiveOrderingAndFormatting)
{
  EXPECT_EQ(KaString(L"Layer").iCompare(L"LAYER"), 0);
  EXPECT_LT(KaString(L"abc").iCompare(L"ABD"), 0);
  // Equal units are passed without folding, the first unequal pair is folded.
  EXPECT_EQ(KaString(L"LAYER1").iCompare(L"LAYER1"), 0);
  EXPECT_EQ(KaString(L"LAyer1").iCompare(L"LAYER1"), 0);
  EXPECT_GT(KaString(L"LAYER10").iCompare(L"layer1"), 0);
  EXPECT_LT(KaString(L"LAYER").iCompare(L"layer1"), 0);
  // Digits compare as characters, not as numbers: "2" is above "1", so LAYER2 sorts after layer10.
  EXPECT_GT(KaString(L"LAYER2").iCompare(L"layer10"), 0);
  EXPECT_EQ(KaString().iCompare(nullptr), 0);
  EXPECT_FALSE(KaString::lessnocase()(L"A", L"a"));
  EXPECT_EQ(KaString().format(L"%ls=%d", L"n", 5), KaString(L"n=5"));
  EXPECT_EQ(KaString(L"abcdef").mid(2, 3), KaString(L"cde"));
  EXPECT_EQ(KaString(L"abcdef").right(2), KaString(L"ef"));
}

TEST(KaString, LongFormattedTextIsNotCut)
{
  const std::wstring big(5000, L'x');
  EXPECT_EQ(KaString().format(L"%ls!", big.c_str()).getLength(), 5001);
}
