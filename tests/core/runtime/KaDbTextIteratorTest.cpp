/*
 * Checks the iterator that turns drawing text into single characters, resolving %% sequences and
 * \U+ codes on the way. Each nextChar returns one character, or 0 at the end, and updates the
 * current position and properties for it. The walk helper runs an iterator to its end and records
 * characters and line flags side by side. The tests cover malformed sequences, raw mode, explicit
 * lengths, fonts taken from a style and arguments that are refused.
 */
#include "KaDbTextIterator.h"
#include "KaGiTextStyle.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const KaCodePageId kCodePage = static_cast<KaCodePageId>(30);

// A length of -1 means up to the terminating zero; in raw mode the sequences are returned as plain
// characters.
KaSmartPtr<KaDbTextIterator> iterate(const wchar_t* text, int length = -1, bool raw = false,
                                     const KaGiTextStyle* pStyle = nullptr)
{
  return KaDbTextIterator::createObject(text, length, raw, kCodePage, pStyle);
}

// Every character up to the end; u and o mark characters drawn underlined or overlined.
struct Walk
{
  std::wstring chars;
  std::string flags;
};

// Uses up the iterator: afterwards it stands at the end of its text and further calls to nextChar
// give 0.
Walk walk(KaDbTextIterator* pIter)
{
  Walk w;
  for (wchar_t ch = pIter->nextChar(); ch != 0; ch = pIter->nextChar())
  {
    w.chars += ch;
    // Has to be read after nextChar, since the properties describe the character just returned.
    const KaCharacterProperties* p = pIter->currProperties();
    w.flags += p->bUnderlined ? (p->bOverlined ? 'b' : 'u') : (p->bOverlined ? 'o' : '-');
  }
  return w;
}
} // namespace

TEST(KaDbTextIterator, EmptyTextEndsAtOnce)
{
  for (int length : {-1, 0})
  {
    KaSmartPtr<KaDbTextIterator> pIter = iterate(L"", length);
    EXPECT_EQ(pIter->nextChar(), L'\0');
    // Asking again after the end must give 0 again and not run past the text.
    EXPECT_EQ(pIter->nextChar(), L'\0');
  }
  EXPECT_EQ(iterate(L"abc", 0)->nextChar(), L'\0');
  // A null text counts as empty when the length is -1.
  EXPECT_EQ(iterate(nullptr, -1)->nextChar(), L'\0');
}

TEST(KaDbTextIterator, ControlSequences)
{
  struct Case
  {
    const wchar_t* text;
    const wchar_t* chars;
    const char* flags;
  };
  // Three digits give a decimal character code, so %%065 is 65, the letter A. %%u and %%o switch
  // their line on and off: in the row with flags "ubo" the underline starts before a and ends
  // before c, while the overline covers b and c. The pair D83D and DE00 gives 0x10000 + 0x3D *
  // 0x400 + 0x200 = 0x1F600, a single character with a single flag.
  const Case cases[] = {
      {L"plain", L"plain", "-----"},
      {L"45%%d", L"45\u00B0", "---"},
      {L"%%D%%P%%C", L"\u00B0\u00B1\u2205", "---"},
      {L"%%p0.5", L"\u00B10.5", "----"},
      {L"100%%%", L"100%", "----"},
      {L"%%065%%066", L"AB", "--"},
      {L"%%uab%%uc", L"abc", "uu-"},
      {L"%%Ua%%ob%%Uc%%O", L"abc", "ubo"},
      {L"\\U+00E9t\\u+00e9", L"\u00E9t\u00E9", "---"},
      {L"\\U+D83D\\U+DE00", L"\U0001F600", "-"},
      {L"\\U+4E2D\\U+6587", L"\u4E2D\u6587", "--"},
      // Sequences that are cut short or name nothing stay as they stand.
      {L"%%", L"%%", "--"},
      {L"50%", L"50%", "---"},
      {L"%%x", L"%%x", "---"},
      {L"%%12", L"%%12", "----"},
      {L"%%000", L"%%000", "-----"},
      {L"\\U+12", L"\\U+12", "-----"},
      {L"\\U+12G4", L"\\U+12G4", "-------"},
      {L"\\U+0000", L"\\U+0000", "-------"},
      {L"\\P", L"\\P", "--"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(KaString(c.text).toUtf8());
    KaSmartPtr<KaDbTextIterator> pIter = iterate(c.text);
    const Walk w = walk(pIter);
    EXPECT_EQ(w.chars, std::wstring(c.chars));
    EXPECT_EQ(w.flags, std::string(c.flags));
  }
}

TEST(KaDbTextIterator, RawTextComesAsItStands)
{
  const wchar_t* text = L"%%u%%d\\U+00E9%%%";
  KaSmartPtr<KaDbTextIterator> pIter = iterate(text, -1, true);
  const Walk w = walk(pIter);
  EXPECT_EQ(w.chars, std::wstring(text));
  EXPECT_EQ(w.flags, std::string(w.chars.size(), '-'));
}

TEST(KaDbTextIterator, ExplicitLengthStopsWhereItSays)
{
  // Seven characters long, with the sequence at offsets 2 to 4: length 5 just includes its final
  // d, and length 4 cuts it off.
  const wchar_t* text = L"ab%%dcd";
  struct Case
  {
    int length;
    const wchar_t* chars;
  };
  const Case cases[] = {
      {-1, L"ab\u00B0cd"},
      {7, L"ab\u00B0cd"},
      {5, L"ab\u00B0"},
      {4, L"ab%%"}, // a sequence cut by the length is not read past it
      {2, L"ab"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.length);
    KaSmartPtr<KaDbTextIterator> pIter = iterate(text, c.length);
    EXPECT_EQ(walk(pIter).chars, std::wstring(c.chars));
    // At the end the position is the text start plus the given length, even when that cut a
    // sequence short.
    EXPECT_EQ(pIter->currPos(), text + (c.length < 0 ? 7 : c.length));
  }
  // A 0 inside the length ends the walk.
  const wchar_t withZero[] = {L'a', 0, L'b'};
  // The given length is 3, but b is not reached: callers cannot tell an embedded 0 from the end.
  EXPECT_EQ(walk(iterate(withZero, 3)).chars, std::wstring(L"a"));
}

TEST(KaDbTextIterator, PositionAndProperties)
{
  const KaGiTextStyle style(L"romans.shx", L"gbcbig.shx");
  const wchar_t* text = L"a%%ub";
  KaSmartPtr<KaDbTextIterator> pIter = iterate(text, -1, false, &style);
  EXPECT_EQ(pIter->currPos(), text);
  const KaCharacterProperties* pProps = pIter->currProperties();
  // Addresses are compared: the properties point at the fonts inside the style, so the style has
  // to outlive the iterator.
  EXPECT_EQ(pProps->pFont, &style.getFont());
  EXPECT_EQ(pProps->pBigFont, &style.getBigFont());
  EXPECT_EQ(pProps->codePage, kCodePage);
  EXPECT_EQ(pIter->nextChar(), L'a');
  EXPECT_EQ(pIter->currPos(), text + 1);
  EXPECT_EQ(pIter->nextChar(), L'b');
  // One step passes over the three characters of %%u and the b itself, from offset 1 to offset 5.
  EXPECT_EQ(pIter->currPos(), text + 5);
  EXPECT_TRUE(pIter->currProperties()->bUnderlined);
  // Without a style there are no fonts.
  EXPECT_EQ(iterate(text)->currProperties()->pFont, nullptr);
}

TEST(KaDbTextIterator, TwoIteratorsWalkIndependently)
{
  const wchar_t* text = L"%%uxy";
  KaSmartPtr<KaDbTextIterator> a = iterate(text);
  KaSmartPtr<KaDbTextIterator> b = iterate(text);
  EXPECT_EQ(a->nextChar(), L'x');
  EXPECT_EQ(a->nextChar(), L'y');
  EXPECT_EQ(b->nextChar(), L'x');
  // The underline belongs to the iterator: b has met its own %%u, whatever a has read so far.
  EXPECT_TRUE(b->currProperties()->bUnderlined);
  EXPECT_EQ(a->nextChar(), L'\0');
  EXPECT_EQ(b->nextChar(), L'y');
  EXPECT_EQ(a->numRefs(), 1);
}

TEST(KaDbTextIterator, BadArgumentsAreRefused)
{
  // -1 is the one negative length with a meaning; -2 is an error.
  EXPECT_EQ(kaResultOf([] { iterate(L"abc", -2); }), eInvalidInput);
  // A null text with a positive length promises characters that do not exist, so it is refused,
  // unlike null with -1.
  EXPECT_EQ(kaResultOf([] { iterate(nullptr, 3); }), eInvalidInput);
}
