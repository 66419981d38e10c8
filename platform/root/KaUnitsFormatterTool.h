#ifndef KA_UNITS_FORMATTER_TOOL_H
#define KA_UNITS_FORMATTER_TOOL_H

#include "KaRootExport.h"
#include "KaString.h"

// Small readers over the texts of the units formatter.
class KA_EXPORT KaUnitsFormatterTool
{
public:
  // The text up to the first of the delimiters; that part and the one delimiter after it leave the
  // text. Without a delimiter the whole text is returned and the text emptied.
  static KaString next(KaString& text, const wchar_t* delimiters);
  // Separators that follow a complete signed whole number: "1,2,3" gives 2, "1,,3" gives 1.
  static int countOccurences(const KaString& text, wchar_t separator);
  // A whole number between blanks: 5 when unreadable, 145 when outside lowest..highest.
  static int toInt(const KaString& text, int lowest, int highest);
};

#endif
