/*
 * Collects an audit's messages as UTF-8 lines in the order they come; both forms of printError()
 * end in the same list, which says() searches.
 */
#ifndef KA_LINE_AUDIT_H
#define KA_LINE_AUDIT_H

#include "KaDbAuditInfo.h"

#include <string>
#include <vector>

// Every line an audit prints, its four texts joined by " | ".
class KaLineAudit : public KaDbAuditInfo
{
public:
  explicit KaLineAudit(bool fix) { setFixErrors(fix); }
  void printError(const KaString& owner, const KaString& value, const KaString& validation,
                  const KaString& fix) override
  {
    // Empty texts keep their separators: "a", "", "c", "" gives "a |  | c | ".
    lines.push_back((owner + L" | " + value + L" | " + validation + L" | " + fix).toUtf8());
  }
  void printError(const KaRxObject* pObject, const KaString& value, const KaString& validation,
                  const KaString& fix) override
  {
    // Only the owner text differs, so it is made from the object and the other overload does the
    // rest.
    printError(KaDbAuditInfo::objectName(pObject), value, validation, fix);
  }
  // Whether any line holds the text.
  bool says(const std::string& part) const
  {
    // The search is case-sensitive and stays within one line, but may span a separator.
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
  std::vector<std::string> lines;
};

#endif
