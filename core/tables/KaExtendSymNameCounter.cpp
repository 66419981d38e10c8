/*
 * Counts in base 36 in a fixed buffer filled from the right, carrying leftwards and growing by a
 * digit when all have wrapped.
 */
#include "KaExtendSymNameCounter.h"
#include "KaError.h"

namespace
{
constexpr wchar_t g_inTable[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int outTable(wchar_t c)
{
  return c <= L'@' ? c - L'0' : c - L'A' + 10;
}
} // namespace

KaExtendSymNameCounter::KaExtendSymNameCounter()
{
  for (wchar_t& c : m_buffer)
    c = 0;
  m_buffer[6] = L'0';
  m_pFirst = &m_buffer[6];
}

void KaExtendSymNameCounter::increment()
{
  for (wchar_t* p = &m_buffer[6];; --p)
  {
    if (*p != L'Z')
    {
      *p = g_inTable[outTable(*p) + 1];
      return;
    }
    *p = L'0';
    // The leftmost digit wrapped too, so another goes ahead of it: "Z" becomes "00", "ZZ" becomes
    // "000".
    if (p == m_pFirst)
    {
      if (m_pFirst == m_buffer)
        throw KaError(eOutOfRange, KaString(L"the name counter has no digit left"));
      *--m_pFirst = L'0';
      return;
    }
  }
}
