#ifndef KA_CODE_PAGES_H
#define KA_CODE_PAGES_H

#include "KaRootExport.h"

#include <string_view>

// The code pages a drawing may store, by number and by name (KaCodePages.inc).
class KA_EXPORT KaCodePages
{
public:
  // The number of a name, case and surrounding blanks ignored; -1 when no code page has it.
  static int numberOf(std::string_view name);
  // The upper-case name of a number; null when no code page has it.
  static const char* nameOf(int number);
  // The name iconv converts the code page under; null for an unknown number, empty when iconv has none.
  static const char* iconvNameOf(int number);
};

#endif
