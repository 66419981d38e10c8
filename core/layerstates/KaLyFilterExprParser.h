#ifndef KA_LY_FILTER_EXPR_PARSER_H
#define KA_LY_FILTER_EXPR_PARSER_H

#include <memory>

#include "KaLyBoolExpr.h"
#include "KaResult.h"

// Parses layer filter expressions: relations VARIABLE=="constant" joined by AND and OR (any case,
// AND binding tighter) and grouped by parentheses, into one OR-node over AND-nodes. The text comes
// from drawings and users, so nesting and the expanded size are bounded and every refusal says where.
class KA_EXPORT KaLyFilterExprParser
{
public:
  // Deeper groups are refused rather than risking the stack.
  static constexpr int kMaxDepth = 64;
  // AND over groups multiplies their alternatives; bigger expansions are refused.
  static constexpr int kMaxRelations = 100000;

  struct Outcome
  {
    KaResult result = eOk;   // eOk or eInvalidInput
    int position = -1;       // index into the text where it went wrong
    KaString reason;         // "… at position N", for a log or a message box
  };

  // The tree on success; null and the outcome's reason otherwise. An empty text is refused too
  // (an empty expression is no expression: the caller decides what that means).
  static std::unique_ptr<KaLyBoolExprImpl> parse(const KaString& text, Outcome& outcome);
};

#endif
