/*
 * Cuts delimited texts into pieces and reads the whole numbers in them, keeping no state between
 * calls. One method consumes its argument piece by piece, another counts separators and leaves the
 * text alone, and the last turns one piece into a range-checked int or throws KaError.
 */
#include "KaUnitsFormatterTool.h"

#include "KaError.h"

#include <cwchar>
#include <cwctype>

KaString KaUnitsFormatterTool::next(KaString& text, const wchar_t* delimiters)
{
  std::wstring& s = text.str();
  const std::size_t n = std::wcscspn(s.c_str(), delimiters ? delimiters : L"");
  if (n >= s.size())
  {
    KaString whole(std::move(s));
    // A moved-from string has no specified content, so the clear is what leaves the caller's text
    // empty.
    s.clear();
    return whole;
  }
  KaString head(s.substr(0, n));
  s.erase(0, n + 1);
  return head;
}

int KaUnitsFormatterTool::countOccurences(const KaString& text, wchar_t separator)
{
  int count = 0;
  int digits = 0;
  int signs = 0;
  for (wchar_t c : text.str())
  {
    if (c >= L'0' && c <= L'9')
      ++digits;
    else if (c == L'+' || c == L'-')
    {
      // A sign after digits ends the count: "1,2-3" gives 1.
      if (digits > 0)
        break;
      ++signs;
    }
    else if (c == separator && digits > 0 && signs <= 1)
    {
      ++count;
      digits = 0;
      signs = 0;
    }
    else
      break;
  }
  return count;
}

int KaUnitsFormatterTool::toInt(const KaString& text, int lowest, int highest)
{
  const std::wstring& s = text.str();
  std::size_t i = 0;
  while (i < s.size() && std::iswspace(s[i]))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-'))
    negative = s[i++] == L'-';
  const std::size_t firstDigit = i;
  long long value = 0;
  bool huge = false;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i)
  {
    // The value stops growing at twelve digits, far below the limit of long long; the flag still
    // makes a longer number fail the range check.
    if (value < 100000000000LL)
      value = value * 10 + (s[i] - L'0');
    else
      huge = true;
  }
  const bool hasDigits = i > firstDigit;
  while (i < s.size() && std::iswspace(s[i]))
    ++i;
  if (!hasDigits || i != s.size())
    throw KaError(eInvalidInput, L"\"" + text + L"\" is not a whole number");
  if (negative)
    value = -value;
  if (huge || value < lowest || value > highest)
  {
    KaString range;
    range.format(L" is not between %d and %d", lowest, highest);
    throw KaError(eOutOfRange, text + range);
  }
  return static_cast<int>(value);
}
