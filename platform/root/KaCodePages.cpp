/*
 * Finds code pages by number or name with a linear search of a constant table, where the first
 * match wins. The strings returned belong to that table and must not be freed.
 */
#include "KaCodePages.h"
#include "KaCodePages.inc"

#include <cstring>
#include <strings.h>

namespace
{
struct CodePage
{
  int number;
  const char* name;
  const char* iconvName;
};

constexpr CodePage kCodePages[] = {
#define KA_CP_ROW(Number, Name, IconvName) {Number, Name, IconvName},
    KA_CODE_PAGES(KA_CP_ROW)
#undef KA_CP_ROW
};

const CodePage* findNumber(int number)
{
  for (const CodePage& cp : kCodePages)
    if (cp.number == number)
      return &cp;
  return nullptr;
}

bool isBlank(char c)
{
  return c == ' ' || c == '\t';
}
} // namespace

int KaCodePages::numberOf(std::string_view name)
{
  while (!name.empty() && isBlank(name.back()))
    name.remove_suffix(1);
  while (!name.empty() && isBlank(name.front()))
    name.remove_prefix(1);
  // The lengths are compared first because strncasecmp alone would accept a mere prefix, and a
  // string_view need not end in a null character.
  for (const CodePage& cp : kCodePages)
    if (std::strlen(cp.name) == name.size() && strncasecmp(cp.name, name.data(), name.size()) == 0)
      return cp.number;
  return -1;
}

const char* KaCodePages::nameOf(int number)
{
  const CodePage* cp = findNumber(number);
  return cp ? cp->name : nullptr;
}

const char* KaCodePages::iconvNameOf(int number)
{
  const CodePage* cp = findNumber(number);
  return cp ? cp->iconvName : nullptr;
}
