/*
 * Pins down the rules for symbol names: which are accepted, how a bad one is repaired and what the
 * standard ones are called. The verify functions answer with a character position, the validate
 * functions with a result code, and the repair functions write a new name through their first
 * argument. Repairs that are given a drawing draw on a counter kept for that drawing, so tests
 * that read the counter clear it first.
 */
#include "KaTablesFixture.h"
#include "KaDbSymUtil.h"

using namespace KaDbSymUtil;

namespace
{
class SymUtil : public KaTablesTest
{
};

// Gives -1 for a good name, otherwise the zero-based position of the first bad character: "AB "
// gives 2, its trailing blank. An empty name gives 0, not -1.
int verifyExtended(const wchar_t* name, bool allowBar)
{
  return verifySymbolName(KaString(name), allowBar, ValidRanges_Extended, PositionRanges_Extended);
}
} // namespace

TEST_F(SymUtil, ExtendedNamesAllowBlanksAndBarsOnlyInside)
{
  EXPECT_EQ(verifyExtended(L"A B", false), -1);
  EXPECT_EQ(verifyExtended(L" AB", false), 0);
  EXPECT_EQ(verifyExtended(L"AB ", false), 2);
  EXPECT_EQ(verifyExtended(L"A|B", false), 1);
  EXPECT_EQ(verifyExtended(L"A|B", true), -1);
  // Allowing bars does not allow one at the edge of a name, so a lone bar fails at position 0.
  EXPECT_EQ(verifyExtended(L"|", true), 0);
  EXPECT_EQ(verifyExtended(L"*AB", false), 0);
  EXPECT_EQ(verifyExtended(L"", false), 0);
  EXPECT_EQ(validateSymbolName(KaString(L"Walls"), nullptr, false), eOk);
  EXPECT_EQ(validateSymbolName(KaString(L"a<b"), nullptr, false), eInvalidInput);
  EXPECT_EQ(validatePreExtendedSymbolName(KaString(L"A B"), nullptr, false), eInvalidInput);
  EXPECT_EQ(validatePreExtendedSymbolName(KaString(L"WALL_1$"), nullptr, false), eOk);
}

TEST_F(SymUtil, AWholeNameIsJudgedHoweverLong)
{
  KaString name;
  for (int i = 0; i < 5000; ++i)
    name += L"a";
  EXPECT_EQ(verifySymbolName(name, false, ValidRanges_Extended, PositionRanges_Extended), -1);
  EXPECT_EQ(verifySymbolName(name + L":", false, ValidRanges_Extended, PositionRanges_Extended), 5000);
}

TEST_F(SymUtil, RepairsReplaceEachBadCharacterAndNumberTheirPrefixPerDrawing)
{
  preventDbSymUtilMemLeaks(); // counters are kept per drawing: a fresh start
  KaString result;
  EXPECT_EQ(repairSymbolName(result, KaString(L"A:B"), nullptr, false, L'_', false), eOk);
  EXPECT_EQ(result, L"A_B");
  EXPECT_EQ(repairSymbolName(result, KaString(L"A:B"), m_pDb.get(), false, L'_', true), eOk);
  EXPECT_EQ(result, L"$XV_SYMUTILREPAIR_GENERATED(1)_A_B");
  EXPECT_EQ(repairSymbolName(result, KaString(L"C?"), m_pDb.get(), false, L'_', true), eOk);
  EXPECT_EQ(result, L"$XV_SYMUTILREPAIR_GENERATED(2)_C_");
  EXPECT_EQ(repairSymbolName(result, KaString(L""), nullptr, false, L'_', false), eInvalidInput);
  // Both colons turn into blanks, which may not begin or end a name. The answer is 106, not the
  // eInvalidInput that the empty name gets.
  EXPECT_EQ(repairSymbolName(result, KaString(L"::"), nullptr, false, L' ', false), 106);
  // A replacement that is itself invalid where it stands ends the repair with 5.
  EXPECT_EQ(repairSymbolName(result, KaString(L"A:B"), nullptr, false, L'*', false), eInvalidInput);
  EXPECT_EQ(repairSymbolName(result, KaString(L"AB:"), nullptr, false, L'|', false), eInvalidInput);
  // "Fine" has no bad character, so the invalid replacement is never put in and does no harm.
  EXPECT_EQ(repairSymbolName(result, KaString(L"Fine"), nullptr, false, L'*', false), eOk);
  EXPECT_EQ(result, L"Fine");
  preventDbSymUtilMemLeaks();
  EXPECT_EQ(repairSymbolName(result, KaString(L"A:B"), m_pDb.get(), false, L'_', true), eOk);
  EXPECT_EQ(result, L"$XV_SYMUTILREPAIR_GENERATED(1)_A_B");
}

TEST_F(SymUtil, PreExtendedRepairsUpperCaseAndCutTo31)
{
  preventDbSymUtilMemLeaks();
  KaString result;
  // Blanks are bad characters under the older rule, so "a b" has its blank replaced as well as its
  // letters raised.
  EXPECT_EQ(repairPreExtendedSymbolName(result, KaString(L"a b"), nullptr, false, L'_', false), eOk);
  EXPECT_EQ(result, L"A_B");
  KaString longName;
  for (int i = 0; i < 40; ++i)
    longName += L"N";
  // The result is filled even though the code is an error: 40 characters come back as the first
  // 31.
  EXPECT_EQ(repairPreExtendedSymbolName(result, longName, nullptr, false, L'_', false), eStringTooLong);
  EXPECT_EQ(result.getLength(), 31);
  // Parentheses are not kept here: "(1)_" becomes "_1__", which with the 27 characters before it
  // makes exactly 31.
  EXPECT_EQ(repairPreExtendedSymbolName(result, KaString(L"a b"), m_pDb.get(), false, L'_', true), eOk);
  // The prefix, its counter and separators fill the 31 characters: the name itself is cut away.
  EXPECT_EQ(result, L"$XV_SYMUTILREPAIR_GENERATED_1__");
}

TEST_F(SymUtil, StandardNamesAndTests)
{
  EXPECT_EQ(blockModelSpaceName(KaDb::kDHL_R12), L"$MODEL_SPACE");
  EXPECT_EQ(blockPaperSpaceName(KaDb::kDHL_R13), L"*Paper_Space");
  EXPECT_TRUE(isKindOfBlockPaperSpaceName(KaString(L"*PAPER_SPACE12"), KaDb::kDHL_2018));
  EXPECT_FALSE(isKindOfBlockPaperSpaceName(KaString(L"*Paper"), KaDb::kDHL_2018));
  EXPECT_TRUE(isKindOfBlockPaperSpaceName(KaString(L"$PAPER_SPACE1"), KaDb::kDHL_R12));
  EXPECT_TRUE(isLinetypeByLayerName(KaString(L"BYLAYER")));
  EXPECT_FALSE(isLinetypeByBlockName(KaString(L"ByLayer")));
  EXPECT_EQ(dimStyleStandardName(KaDb::kMetric), L"ISO-25");
  EXPECT_EQ(dimStyleStandardName(KaDb::kEnglish), L"Standard");
  KaUInt32 characters = 0, bytes = 0;
  // Both calls fill the two limits whatever they return. Each byte limit is eight times the
  // character limit plus one: 8 * 255 + 1 = 2041 and 8 * 31 + 1 = 249.
  EXPECT_FALSE(getMaxSymbolNameLength(characters, bytes, false, true));
  EXPECT_EQ(characters, 255u);
  EXPECT_EQ(bytes, 2041u);
  EXPECT_TRUE(getMaxSymbolNameLength(characters, bytes, false, false));
  EXPECT_EQ(characters, 31u);
  EXPECT_EQ(bytes, 249u);
  // The first escape is valid hexadecimal and becomes "A"; "00zz" is not, so its text is left as
  // it was.
  EXPECT_EQ(decodeCifName(KaString(L"A\\U+0041\\U+00zz")), L"AA\\U+00zz");
}
