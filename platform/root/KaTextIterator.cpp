/*
 * Turns drawing text into single characters, one per nextChar call. nextChar asks has whether text
 * is left, then lets readControl try a control sequence, and falls back to the plain unit when
 * none is consumed. Underline and overline switches only change the properties, so after a call
 * currProperties describes the character just returned. A 0 from readControl marks such a switch,
 * which is why codes with the value zero are not accepted.
 */
#include "KaTextIterator.h"
#include "KaError.h"

namespace
{
constexpr wchar_t kDegree = 0x00B0;
constexpr wchar_t kPlusMinus = 0x00B1;
constexpr wchar_t kDiameter = 0x2205;

int hexValue(wchar_t c)
{
  if (c >= L'0' && c <= L'9')
    return c - L'0';
  if (c >= L'a' && c <= L'f')
    return c - L'a' + 10;
  if (c >= L'A' && c <= L'F')
    return c - L'A' + 10;
  return -1;
}

bool isDigit(wchar_t c)
{
  return c >= L'0' && c <= L'9';
}

wchar_t lower(wchar_t c)
{
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
} // namespace

KaTextIterator::KaTextIterator(const wchar_t* pText, int length, bool raw, KaCodePageId codePage,
                               const KaString* pFont, const KaString* pBigFont)
    : m_pCur(pText), m_pEnd(nullptr), m_raw(raw)
{
  if (length < -1)
    throw KaError(eInvalidInput, KaString().format(L"text length %d", length));
  if (!pText && length > 0)
    throw KaError(eInvalidInput, KaString().format(L"no text for a length of %d", length));
  // With a length of -1 m_pEnd stays null, and the walk relies on the terminating 0 alone.
  if (length >= 0)
    m_pEnd = pText + length;
  m_props.pFont = pFont;
  m_props.pBigFont = pBigFont;
  m_props.codePage = codePage;
}

bool KaTextIterator::has(int n) const
{
  if (!m_pCur)
    return false;
  for (int i = 0; i < n; ++i)
  {
    // The bound is tested before the unit is read, and the loop stops at the first 0, so nothing
    // behind the end is touched.
    if ((m_pEnd && m_pCur + i >= m_pEnd) || m_pCur[i] == 0)
      return false;
  }
  return true;
}

bool KaTextIterator::readUnicode(const wchar_t* p, wchar_t& ch) const
{
  // Reads seven units from p, so callers check has(7) first.
  if (p[0] != L'\\' || (p[1] != L'U' && p[1] != L'u') || p[2] != L'+')
    return false;
  int value = 0;
  for (int i = 3; i < 7; ++i)
  {
    const int digit = hexValue(p[i]);
    if (digit < 0)
      return false;
    // For example the digits 00B0 give 0, 0, 11 and then 11 * 16 + 0 = 176, the degree sign.
    value = value * 16 + digit;
  }
  if (value == 0) // would read as the end of the text
    return false;
  ch = static_cast<wchar_t>(value);
  return true;
}

// Consumes one control sequence at the current position; false when there is none (nothing consumed).
bool KaTextIterator::readControl(wchar_t& ch)
{
  // nextChar vouches for the first unit only, so has(3) must come before the reads of the next
  // two.
  if (m_pCur[0] == L'%' && has(3) && m_pCur[1] == L'%')
  {
    const wchar_t c = lower(m_pCur[2]);
    wchar_t symbol = 0;
    switch (c)
    {
    case L'd':
      symbol = kDegree;
      break;
    case L'p':
      symbol = kPlusMinus;
      break;
    case L'c':
      symbol = kDiameter;
      break;
    case L'%':
      symbol = L'%';
      break;
    case L'u':
    case L'o':
    {
      bool& flag = c == L'u' ? m_props.bUnderlined : m_props.bOverlined;
      // The switch toggles: in "%%uAB%%u" A and B come back underlined, and the second switch ends
      // it.
      flag = !flag;
      m_pCur += 3;
      ch = 0;
      return true;
    }
    default:
      if (has(5) && isDigit(m_pCur[2]) && isDigit(m_pCur[3]) && isDigit(m_pCur[4]))
      {
        // For example %%065 gives 0 * 100 + 6 * 10 + 5 = 65, the letter A.
        const int code = (m_pCur[2] - L'0') * 100 + (m_pCur[3] - L'0') * 10 + (m_pCur[4] - L'0');
        if (code == 0) // would read as the end of the text
          return false;
        m_pCur += 5;
        ch = static_cast<wchar_t>(code);
        return true;
      }
      return false;
    }
    m_pCur += 3;
    ch = symbol;
    return true;
  }
  if (m_pCur[0] == L'\\' && has(7) && readUnicode(m_pCur, ch))
  {
    m_pCur += 7;
    // A pair of escaped surrogate halves, as text converted from 16-bit units carries, is one character.
    wchar_t low = 0;
    // When the second escape is not a low half, the position stays in front of it and the next
    // call reads it by itself.
    if (ch >= 0xD800 && ch <= 0xDBFF && has(7) && readUnicode(m_pCur, low) && low >= 0xDC00 && low <= 0xDFFF)
    {
      m_pCur += 7;
      // For example D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      ch = static_cast<wchar_t>(0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00));
    }
    return true;
  }
  return false;
}

wchar_t KaTextIterator::nextChar()
{
  while (has(1))
  {
    wchar_t ch = 0;
    if (!m_raw && readControl(ch))
    {
      if (ch == 0) // a switch: no character of its own
        continue;
      return ch;
    }
    // Raw text and unrecognised sequences advance by one unit, so the rest of a failed sequence is
    // examined again from its next unit.
    return *m_pCur++;
  }
  return 0;
}
