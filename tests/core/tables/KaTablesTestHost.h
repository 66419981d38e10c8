#ifndef KA_TABLES_TEST_HOST_H
#define KA_TABLES_TEST_HOST_H

#include "KaDbAuditInfo.h"
#include "KaDbHostAppServices.h"
#include "KaTtfDescriptor.h"

#include <cstdarg>
#include <map>
#include <vector>

// The message catalogue's text for a code, formatted with its arguments; unknown codes read as
// the given form with the number.
inline KaString kaCatalogueText(unsigned int code, va_list* pArgs, const wchar_t* unknown)
{
  static const std::map<unsigned, const wchar_t*> texts = {
#define KA_MESSAGE(number, name, text) {number, text},
#define KA_MESSAGE_TEXT(number, text) {number, text},
#include "KaMessageTable.inc"
#undef KA_MESSAGE
#undef KA_MESSAGE_TEXT
  };
  const auto it = texts.find(code);
  if (it == texts.end())
    return KaString().format(unknown, code);
  if (!pArgs)
    return KaString(it->second);
  va_list copy;
  va_copy(copy, *pArgs);
  KaString text;
  text.formatV(it->second, copy);
  va_end(copy);
  return text;
}

// Host services for the table tests: the message catalogue's own texts, and a TrueType search that
// answers a set path.
class KaTablesTestHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  KaString formatMessage(unsigned int code, va_list* pArgs) override
  {
    return kaCatalogueText(code, pArgs, L"Error %u");
  }
  bool ttfFileNameByDescriptor(const KaTtfDescriptor& descriptor, KaString& fileName) override
  {
    asked.push_back(descriptor.typeface());
    fileName = ttfPath;
    return !ttfPath.isEmpty();
  }
  KaString ttfPath;
  std::vector<KaString> asked;
};

// An audit context that keeps every line it is given.
class KaRecordingAudit : public KaDbAuditInfo
{
public:
  struct Line
  {
    KaString value, validation, fix;
  };
  void printError(const KaRxObject*, const KaString& value, const KaString& validation, const KaString& fix) override
  {
    lines.push_back({value, validation, fix});
  }
  void printError(const KaString&, const KaString& value, const KaString& validation, const KaString& fix) override
  {
    lines.push_back({value, validation, fix});
  }
  std::vector<Line> lines;
};

// An audit context that keeps each object's line as one text, its parts joined by a separator.
class KaJoinedAudit : public KaDbAuditInfo
{
public:
  explicit KaJoinedAudit(const wchar_t* separator = L" / ") : m_separator(separator) {}
  void printError(const KaRxObject*, const KaString& value, const KaString& validation, const KaString& fix) override
  {
    lines.push_back(value + m_separator + validation + m_separator + fix);
  }
  std::vector<KaString> lines;

private:
  const wchar_t* m_separator;
};

#endif
