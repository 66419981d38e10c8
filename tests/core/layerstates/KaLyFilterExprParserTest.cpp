/*
 * Checks the layer filter expressions from text to verdict. The parser turns a text into a tree of
 * alternatives, each a row of relations that must all hold, and the tests compare that tree as a
 * short string or run it on a real layer. Refused texts have to give no tree, eInvalidInput, a
 * reason and a position. The last test calls the single relations directly, without the parser.
 */
#include <gtest/gtest.h>

#include "KaCmColor.h"
#include "KaLayerStatesFixture.h"
#include "KaLyFilterExprParser.h"

namespace
{
// "V=c & V=c | V=c": the alternatives of a tree, for comparing shapes.
std::wstring shape(const KaLyBoolExpr& tree)
{
  std::wstring out;
  for (const KaLyAndExpr* pAnd : tree.getAndExprs())
  {
    if (!out.empty())
      out += L" | ";
    bool first = true;
    for (const KaLyRelExpr* pRel : pAnd->getRelExprs())
    {
      out += first ? L"" : L" & ";
      out += pRel->getVariable().str() + L"=" + pRel->getConstant().str();
      first = false;
    }
  }
  return out;
}

// Besides returning the shape, checks that tree and outcome agree: no tree goes with eInvalidInput
// and a reason, a tree with eOk. The grammar table therefore needs only a shape and a position.
std::wstring parsed(const wchar_t* text, int* pPosition = nullptr)
{
  KaLyFilterExprParser::Outcome outcome;
  std::unique_ptr<KaLyBoolExprImpl> pTree = KaLyFilterExprParser::parse(KaString(text), outcome);
  if (pPosition)
    *pPosition = outcome.position;
  if (!pTree)
  {
    EXPECT_EQ(outcome.result, eInvalidInput) << text;
    EXPECT_FALSE(outcome.reason.isEmpty()) << text;
    return L"error";
  }
  EXPECT_EQ(outcome.result, eOk) << text;
  return shape(*pTree);
}
} // namespace

// The shapes show that AND binds tighter than OR and is spread over groups: (a OR b) AND (1 OR 2)
// becomes four alternatives. Keywords may be in lower case and need no space after them, and
// brackets inside quotes are plain text.
TEST(LayerFilterExpression, Grammar)
{
  struct Case
  {
    const wchar_t* text;
    const wchar_t* shape;
    // Zero-based place of the error, or -1 on success. In NAME=="a" XOR the relation fills 0 to 8
    // and the space is 9, so the X is at 10. An unclosed bracket is reported where it opens, and a
    // missing operand after AND at the end of the text, 13.
    int errorAt;
  } cases[] = {
      {L"NAME==\"A*\"", L"NAME=A*", -1},
      {L"  NAME == \" A \"  ", L"NAME=A", -1},
      {L"NAME==\"a\" OR NAME==\"b\" AND COLOR==\"1\"", L"NAME=a | NAME=b & COLOR=1", -1},
      {L"(NAME==\"a\" OR NAME==\"b\") AND (COLOR==\"1\" OR COLOR==\"2\")",
       L"NAME=a & COLOR=1 | NAME=a & COLOR=2 | NAME=b & COLOR=1 | NAME=b & COLOR=2", -1},
      {L"NAME==\"a\" or(COLOR==\"1\")", L"NAME=a | COLOR=1", -1},
      {L"NAME==\"a\" andCOLOR==\"1\"", L"NAME=a & COLOR=1", -1},
      {L"((NAME==\"a\"))", L"NAME=a", -1},
      {L"NAME==\"x)y\"", L"NAME=x)y", -1},
      {L"(NAME==\"x)\")", L"NAME=x)", -1},
      {L"name==\"a\"", L"name=a", -1},
      {L"NAME\"a\"", L"=NAME\"a", -1}, // no "==": an empty variable, which holds for every layer
      {L"", L"error", 0},
      {L"   ", L"error", 3},
      {L"NAME==\"a\" XOR NAME==\"b\"", L"error", 10},
      {L"NAME==\"a", L"error", 6},
      {L"NAME==a", L"error", 0},
      {L"(NAME==\"a\"", L"error", 0},
      {L"NAME==\"a\")", L"error", 9},
      {L"NAME==\"a\" AND", L"error", 13},
      {L"NAME==\"a\" OR ()", L"error", 14},
      {L"()", L"error", 1},
  };
  for (const Case& c : cases)
  {
    // A value that no row expects, so a position left unwritten fails the check.
    int position = -2;
    EXPECT_EQ(parsed(c.text, &position), std::wstring(c.shape)) << c.text;
    EXPECT_EQ(position, c.errorAt) << c.text;
  }
}

TEST(LayerFilterExpression, HostileTextsAreRefusedNotFollowed)
{
  // Nesting beyond the bound, also unbalanced, and an AND of many OR groups that would expand
  // to 2^40 alternatives.
  std::wstring deep(100000, L'(');
  // Balanced and otherwise valid, so only its depth of 200 can be the reason for refusal.
  std::wstring deepClosed = std::wstring(200, L'(') + L"NAME==\"a\"" + std::wstring(200, L')');
  std::wstring wide;
  for (int i = 0; i < 40; ++i)
    wide += std::wstring(i ? L" AND " : L"") + L"(NAME==\"a\" OR NAME==\"b\")";
  for (const std::wstring& text : {deep, deepClosed, wide})
  {
    KaLyFilterExprParser::Outcome outcome;
    EXPECT_EQ(KaLyFilterExprParser::parse(KaString(text), outcome), nullptr);
    EXPECT_EQ(outcome.result, eInvalidInput);
    EXPECT_GE(outcome.position, 0);
  }
  // Exactly the allowed depth must still parse, which pins the bound from its other side.
  std::wstring allowed = std::wstring(KaLyFilterExprParser::kMaxDepth, L'(') + L"NAME==\"a\"" +
                         std::wstring(KaLyFilterExprParser::kMaxDepth, L')');
  EXPECT_EQ(parsed(allowed.c_str()), L"NAME=a");
  // Every prefix of a valid expression either parses or is refused; none crashes.
  const std::wstring full = L"(NAME==\"a*\" OR COLOR==\"1\") AND (LOCKED==\"False\" OR (USED==\"True\"))";
  // The end is included, so both the empty text and the whole expression are tried.
  for (std::size_t n = 0; n <= full.size(); ++n)
  {
    KaLyFilterExprParser::Outcome outcome;
    std::unique_ptr<KaLyBoolExprImpl> pTree = KaLyFilterExprParser::parse(KaString(full.substr(0, n)), outcome);
    EXPECT_EQ(pTree == nullptr, outcome.result == eInvalidInput) << n;
  }
}

namespace
{
class LayerFilterEvaluation : public KaLayerStatesTest
{
protected:
  // A text that does not parse is reported as a failure and counts as not passing, so the missing
  // tree is never used.
  bool passes(const wchar_t* text, const KaDbLayerTableRecord* pLayer)
  {
    KaLyFilterExprParser::Outcome outcome;
    std::unique_ptr<KaLyBoolExprImpl> pTree = KaLyFilterExprParser::parse(KaString(text), outcome);
    EXPECT_NE(pTree, nullptr) << text << " " << outcome.reason.toUtf8();
    return pTree && pTree->filter(pLayer, m_pDb.get());
  }
};
} // namespace

TEST_F(LayerFilterEvaluation, Variables)
{
  KaDbLayerTableRecordPtr pWall = addLayer(L"WALLS");
  pWall->setColorIndex(3);
  pWall->setIsLocked(true);
  // Weights count hundredths of a millimetre: 100 is 1 mm and matches both "1" and "1.00".
  pWall->setLineWeight(KaDb::LineWeight(100));
  // The argument is an alpha, not a percentage: 200 of 255 leaves 55, or 21.5 percent, and the
  // filter sees "21".
  pWall->setTransparency(KaCmTransparency(KaUInt8(200)));
  // Names match without regard to case, with * as a wildcard and a leading ~ for the opposite. The
  // last two rows differ by their brackets: without them, LOCKED and COLOR 3 together are enough;
  // with them, COLOR 1 is required and fails.
  struct Case
  {
    const wchar_t* text;
    bool passes;
  } cases[] = {
      {L"NAME==\"walls\"", true},
      {L"NAME==\"W*\"", true},
      {L"NAME==\"~W*\"", false},
      {L"NAME==\"DOORS\"", false},
      {L"name==\"DOORS\"", true}, // not a variable: holds
      {L"COLOR==\"3\"", true},
      {L"COLOR==\"1\"", false},
      {L"LOCKED==\"true\"", true},
      {L"OFF==\"True\"", false},
      {L"FROZEN==\"False\"", true},
      {L"PLOTTABLE==\"True\"", true},
      {L"LINETYPE==\"Continuous\"", true},
      {L"LINEWEIGHT==\"1\"", true},
      {L"LINEWEIGHT==\"1.00\"", true},
      {L"LINEWEIGHT==\"0.2\"", false},
      {L"TRANSPARENCY==\"21\"", true},
      {L"VPFROZEN==\"True\"", true}, // model space: every viewport relation holds
      {L"NAME==\"DOORS\" OR LOCKED==\"True\" AND COLOR==\"3\"", true},
      {L"(NAME==\"DOORS\" OR LOCKED==\"True\") AND COLOR==\"1\"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(passes(c.text, pWall.get()), c.passes) << c.text;
}

TEST(LayerFilterExpression, LineWeightAndTransparencyTexts)
{
  // An empty constant holds for a weight of 17, while "0.17" does not match it. A constant may
  // also be a pattern: 211 reads as 2.11 and fits "2.1*".
  struct Case
  {
    int lineWeight;
    const wchar_t* constant;
    bool holds;
  } cases[] = {
      {100, L"1", true},   {100, L"1.0", true},    {20, L"0.2", true},  {25, L"0.2", false},
      {0, L"0", true},     {-1, L"bylayer", true}, {17, L"", true},     {17, L"0.17", false},
      {211, L"2.1*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KaLyRelExprImpl(KaString(c.constant), KaString(L"LINEWEIGHT")).compareWithLineWeight(KaDb::LineWeight(c.lineWeight)),
              c.holds)
        << c.lineWeight << " " << c.constant;
  // The percentage is (255 - alpha) * 100 / 255 with the fraction dropped: 128 gives 49.8 and so
  // "49", 127 gives 50.2 and so "50", and 254 still gives "0".
  struct Alpha
  {
    int alpha;
    const wchar_t* text;
  } alphas[] = {{255, L"0"}, {254, L"0"}, {200, L"21"}, {128, L"49"}, {127, L"50"}, {0, L"100"}};
  for (const Alpha& a : alphas)
    EXPECT_EQ(KaLyRelExprImpl::transparencyText(KaCmTransparency(KaUInt8(a.alpha))), KaString(a.text)) << a.alpha;
  // The layer-off method has no text of its own and gives an empty string, while by-layer gives a
  // word and a true color its three parts.
  EXPECT_EQ(KaLyRelExprImpl::colorText(KaCmColor(KaCmEntityColor::kLayerOff)), KaString());
  EXPECT_EQ(KaLyRelExprImpl::colorText(KaCmColor(KaCmEntityColor::kByLayer)), KaString(L"BYLAYER"));
  KaCmColor rgb;
  rgb.setRGB(1, 2, 3);
  EXPECT_EQ(KaLyRelExprImpl::colorText(rgb), KaString(L"1,2,3"));
}
