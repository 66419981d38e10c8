/*
 * Turns filter text into a flat OR of ANDs, first as plain strings and then as owned expression
 * nodes. expression() splits its range at AND and OR, and term() reads one relation or hands a
 * parenthesised group back to expression(). Groups disappear on the way, because AND multiplies
 * out the alternatives on both sides. The first failure fills the shared Outcome and travels up as
 * false, so no node is built unless the whole text parses.
 */
#include "KaLyFilterExprParser.h"

#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Relation
{
  KaString variable;
  KaString constant;
};
using Alternative = std::vector<Relation>;
using Alternatives = std::vector<Alternative>;

class Parser
{
public:
  Parser(const std::wstring& text, KaLyFilterExprParser::Outcome& outcome) : m_s(text), m_outcome(outcome) {}

  // Parses [begin, end) as an expression.
  bool expression(std::size_t begin, std::size_t end, int depth, Alternatives& result)
  {
    std::size_t at = begin;
    // Holds the terms joined by AND since the last OR, which makes AND bind tighter. For A OR B
    // AND C, {A} moves to the result at OR, then {B} times {C} gives {BC}, leaving {A} and {BC}.
    Alternatives current;
    if (!term(at, end, depth, current))
      return false;
    for (;;)
    {
      if (at == end)
      {
        return append(result, std::move(current), at);
      }
      if (keyword(at, end, L"AND"))
      {
        at += 3;
        Alternatives right;
        if (!term(at, end, depth, right))
          return false;
        if (!product(current, right, at))
          return false;
      }
      else if (keyword(at, end, L"OR"))
      {
        if (!append(result, std::move(current), at))
          return false;
        // append() moves the contents out but leaves empty alternatives behind. Kept, they would
        // join the result as ANDs without relations, which hold for every layer.
        current.clear();
        at += 2;
        if (!term(at, end, depth, current))
          return false;
      }
      else
        return fail(at, L"AND or OR expected");
    }
  }

private:
  static bool blank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

  // Only the text is upper-cased, so pWord must be given in capitals. No blank is needed after the
  // word, so AND( is accepted.
  bool keyword(std::size_t at, std::size_t end, const wchar_t* pWord) const
  {
    const std::size_t n = std::wcslen(pWord);
    if (end - at < n)
      return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::towupper(static_cast<wint_t>(m_s[at + i])) != static_cast<wint_t>(pWord[i]))
        return false;
    return true;
  }

  void skipBlanks(std::size_t& at, std::size_t end) const
  {
    while (at < end && blank(m_s[at]))
      ++at;
  }

  bool fail(std::size_t at, const wchar_t* pWhat)
  {
    m_outcome.result = eInvalidInput;
    m_outcome.position = int(at);
    m_outcome.reason = KaString().format(L"%ls at position %d", pWhat, int(at));
    return false;
  }

  // The total never goes down: it adds relations read and relations copied by products, so it
  // bounds the work as well as the result. A AND B counts 4, two read and two in the product.
  bool count(std::size_t added, std::size_t at)
  {
    m_relations += added;
    if (m_relations > std::size_t(KaLyFilterExprParser::kMaxRelations))
      return fail(at, L"expression expands to too many relations");
    return true;
  }

  bool append(Alternatives& result, Alternatives&& more, std::size_t at)
  {
    for (Alternative& alternative : more)
      result.push_back(std::move(alternative));
    // Moving creates no relations, so nothing is added.
    return count(0, at);
  }

  // Pairs every left alternative with every right one: (A OR B) AND (C OR D) becomes AC, AD, BC,
  // BD.
  bool product(Alternatives& left, const Alternatives& right, std::size_t at)
  {
    Alternatives combined;
    for (const Alternative& l : left)
      for (const Alternative& r : right)
      {
        // Counted before the pair is built, so the limit stops the growth early.
        if (!count(l.size() + r.size(), at))
          return false;
        Alternative both = l;
        both.insert(both.end(), r.begin(), r.end());
        combined.push_back(std::move(both));
      }
    left = std::move(combined);
    return true;
  }

  // Parses one term starting at `at` into `list`, leaving `at` after it and its trailing blanks.
  bool term(std::size_t& at, std::size_t end, int depth, Alternatives& list)
  {
    skipBlanks(at, end);
    if (at == end)
      return fail(at, L"relation or \"(\" expected");
    if (m_s[at] == L'(')
    {
      // The outermost group has depth 0, so 64 nested groups pass and the 65th is refused.
      if (depth >= KaLyFilterExprParser::kMaxDepth)
        return fail(at, L"groups nested too deeply");
      // Finds the matching parenthesis; those inside double quotes belong to a constant and do not
      // count.
      std::size_t close = at;
      int level = 0;
      bool quoted = false;
      for (; close < end; ++close)
      {
        const wchar_t c = m_s[close];
        if (c == L'"')
          quoted = !quoted;
        else if (!quoted && c == L'(')
          ++level;
        else if (!quoted && c == L')' && --level == 0)
          break;
      }
      if (close == end)
        return fail(at, L"\"(\" without its \")\"");
      Alternatives inner;
      // The closing parenthesis is the end of the inner range, so () fails there for want of a
      // relation.
      if (!expression(at + 1, close, depth + 1, inner))
        return false;
      if (!append(list, std::move(inner), at))
        return false;
      at = close + 1;
    }
    else
    {
      // find() searches the whole text, so a quote beyond this group's end must be ruled out.
      const std::size_t open = m_s.find(L'"', at);
      if (open == std::wstring::npos || open >= end)
        return fail(at, L"relation without a constant in double quotes");
      const std::size_t shut = m_s.find(L'"', open + 1);
      if (shut == std::wstring::npos || shut >= end)
        return fail(open, L"constant without its closing double quote");
      Alternative one{relation(at, shut + 1)};
      if (!count(1, at))
        return false;
      list.push_back(std::move(one));
      at = shut + 1;
    }
    skipBlanks(at, end);
    return true;
  }

  // A text without "==" is not refused: its variable is empty, so it holds for every layer.
  Relation relation(std::size_t begin, std::size_t end) const
  {
    // For NAME == "W*" the operator is at 5; the variable trims to NAME and the constant to W*.
    // Blanks just inside the quotes are trimmed too.
    const std::wstring text = m_s.substr(begin, end - begin);
    const std::size_t op = text.find(L"==");
    std::size_t vb = 0;
    std::size_t ve = op == std::wstring::npos ? 0 : op;
    while (vb < ve && blank(text[vb]))
      ++vb;
    while (ve > vb && blank(text[ve - 1]))
      --ve;
    std::size_t cb = op == std::wstring::npos ? 0 : op + 2;
    std::size_t ce = text.size();
    auto trimmed = [&](wchar_t c) { return blank(c) || c == L'"'; };
    while (cb < ce && trimmed(text[cb]))
      ++cb;
    while (ce > cb && trimmed(text[ce - 1]))
      --ce;
    return Relation{KaString(text.substr(vb, ve - vb)), KaString(text.substr(cb, ce - cb))};
  }

  const std::wstring& m_s;
  KaLyFilterExprParser::Outcome& m_outcome;
  std::size_t m_relations = 0;
};
} // namespace

std::unique_ptr<KaLyBoolExprImpl> KaLyFilterExprParser::parse(const KaString& text, Outcome& outcome)
{
  outcome = Outcome();
  Alternatives alternatives;
  Parser parser(text.str(), outcome);
  if (!parser.expression(0, text.str().size(), 0, alternatives))
    return nullptr;
  KaArray<KaLyAndExpr*> ands;
  try
  {
    for (const Alternative& alternative : alternatives)
    {
      KaArray<KaLyRelExpr*> relations;
      for (const Relation& relation : alternative)
      {
        // The constant comes first in this constructor, the variable second.
        std::unique_ptr<KaLyRelExpr> pRelation(new KaLyRelExprImpl(relation.constant, relation.variable));
        relations.append(pRelation.get());
        pRelation.release();
      }
      std::unique_ptr<KaLyAndExpr> pAnd;
      try
      {
        // The node owns the relations only once it is built; if building throws, they are deleted
        // here.
        pAnd.reset(new KaLyAndExprImpl(relations));
      }
      catch (...)
      {
        for (KaLyRelExpr* p : relations)
          delete p;
        throw;
      }
      ands.append(pAnd.get());
      pAnd.release();
    }
    return std::make_unique<KaLyBoolExprImpl>(ands);
  }
  catch (...)
  {
    for (KaLyAndExpr* p : ands)
      delete p;
    throw;
  }
}
