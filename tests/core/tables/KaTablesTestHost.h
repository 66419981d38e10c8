#ifndef KA_TABLES_TEST_HOST_H
#define KA_TABLES_TEST_HOST_H

#include "KaDbAuditInfo.h"
#include "KaDbHostAppServices.h"
#include "KaTtfDescriptor.h"

#include <cstdarg>
#include <map>
#include <vector>

// Host services for the table tests: the message catalogue's own texts, and a TrueType search that
// answers a set path.
class KaTablesTestHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  KaString formatMessage(unsigned int code, va_list* pArgs) override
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
      return KaString().format(L"Error %u", code);
    if (!pArgs)
      return KaString(it->second);
    va_list copy;
    va_copy(copy, *pArgs);
    KaString text;
    text.formatV(it->second, copy);
    va_end(copy);
    return text;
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

#endif
