/*
 * Implements comparing, cutting, searching and formatting for KaString, and the UTF-8 conversion
 * behind its narrow constructors and toUtf8. Positions outside the text are clamped or give an
 * empty string or -1 rather than an exception. Bytes that kaUtf8ToWide rejects do not stop it:
 * each becomes U+FFFD.
 */
#include "KaString.h"
#include "KaAnsiString.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

const KaString KaString::kEmpty;

KaString::KaString(const char* utf8) : m_s(kaUtf8ToWide(utf8 ? utf8 : "")) {}
KaString::KaString(const KaAnsiString& s) : m_s(kaUtf8ToWide(s.c_str())) {}

int KaString::compare(const wchar_t* s) const
{
  // The comparison ends at the first zero unit, whereas operator== between two KaStrings compares
  // the full length. Null counts as empty text.
  return std::wcscmp(m_s.c_str(), s ? s : L"");
}

int KaString::iCompare(const wchar_t* s) const
{
  const wchar_t* a = m_s.c_str();
  const wchar_t* b = s ? s : L"";
  for (;; ++a, ++b)
  {
    // Names are mostly compared with themselves: equal units need no case folding.
    if (*a == *b)
    {
      if (!*a)
        return 0;
      continue;
    }
    // A text that ends first folds to 0 and sorts first: "ab" against "ABC" matches twice, then
    // compares 0 with 'c' and gives -1.
    const wint_t ca = std::towlower(static_cast<wint_t>(*a));
    const wint_t cb = std::towlower(static_cast<wint_t>(*b));
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (!ca)
      return 0;
  }
}

KaString& KaString::makeUpper()
{
  for (auto& c : m_s)
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return *this;
}

KaString& KaString::makeLower()
{
  for (auto& c : m_s)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return *this;
}

KaString KaString::mid(int start, int count) const
{
  if (start < 0)
    start = 0;
  // A start at or past the end gives empty text; without this test substr would throw for a start
  // beyond the size.
  if (static_cast<std::size_t>(start) >= m_s.size())
    return KaString();
  // A negative count means the rest of the text; substr itself cuts a count that is too large.
  const std::size_t n = count < 0 ? std::wstring::npos : static_cast<std::size_t>(count);
  return KaString(m_s.substr(static_cast<std::size_t>(start), n));
}

KaString KaString::right(int count) const
{
  if (count <= 0)
    return KaString();
  const std::size_t n = std::min(m_s.size(), static_cast<std::size_t>(count));
  // n is at most the size, so the subtraction cannot wrap: right(10) of "abc" starts at 0 and
  // gives all of it.
  return KaString(m_s.substr(m_s.size() - n));
}

int KaString::find(wchar_t ch, int start) const
{
  const auto pos = m_s.find(ch, static_cast<std::size_t>(std::max(start, 0)));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int KaString::find(const wchar_t* s, int start) const
{
  // An empty search text is found at start itself, as long as start is not past the end.
  const auto pos = m_s.find(s ? s : L"", static_cast<std::size_t>(std::max(start, 0)));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int KaString::reverseFind(wchar_t ch) const
{
  const auto pos = m_s.rfind(ch);
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

KaString& KaString::format(const wchar_t* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  formatV(fmt, args);
  va_end(args);
  return *this;
}

KaString& KaString::formatV(const wchar_t* fmt, va_list args)
{
  std::vector<wchar_t> buf(256);
  for (;;)
  {
    // Each attempt uses up its argument list, so every round formats from a fresh copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(buf.data(), buf.size(), fmt, copy);
    va_end(copy);
    if (n >= 0 && static_cast<std::size_t>(n) < buf.size())
    {
      // The string changes only once the result is complete, so an argument may point into this
      // string's own text.
      m_s.assign(buf.data(), static_cast<std::size_t>(n));
      return *this;
    }
    // vswprintf reports -1 both for a short buffer and for a bad format; stop growing at some point.
    if (buf.size() >= (1u << 24))
    {
      m_s.clear();
      return *this;
    }
    // The size runs 256, 1024, 4096 and so on to 2^24, the last one tried before the text is
    // cleared.
    buf.resize(buf.size() * 4);
  }
}

std::string KaString::toUtf8() const
{
  return kaWideToUtf8(m_s);
}

std::wstring kaUtf8ToWide(std::string_view s)
{
  std::wstring out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size())
  {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = 0;
    int extra = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out += L'\uFFFD'; ++i; continue; }
    // The last continuation byte must lie inside the input: with two bytes left, a three-byte lead
    // fails here and nothing past the end is read.
    bool ok = i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k)
    {
      const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok)
    {
      out += L'\uFFFD';
      // Only the lead byte is skipped, so decoding resumes at the next one and a valid character
      // after a broken sequence survives.
      ++i;
      continue;
    }
    // For example C3 A9 gives 3 from the lead byte, then (3 << 6) | 0x29 = 0xE9.
    out += static_cast<wchar_t>(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string kaWideToUtf8(std::wstring_view w)
{
  std::string out;
  out.reserve(w.size());
  for (wchar_t wc : w)
  {
    unsigned cp = static_cast<unsigned>(wc);
    // Values above the Unicode range cannot be encoded and become U+FFFD; a negative wchar_t lands
    // here too, as a huge unsigned number.
    if (cp > 0x10FFFF)
      cp = 0xFFFD;
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
      // For example 0x20AC splits into 2, 2 and 0x2C, giving the bytes E2 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}
