/*
 * Converts handles between their 64-bit value, hexadecimal text and little-endian bytes.
 */
#include "KaDbHandle.h"

KaDbHandle::KaDbHandle(const KaString& hex)
{
  KaUInt64 value = 0;
  int digits = 0;
  for (int i = 0; i < hex.getLength(); ++i)
  {
    const wchar_t c = hex[i];
    unsigned d;
    if (c >= L'0' && c <= L'9')
      d = static_cast<unsigned>(c - L'0');
    else if (c >= L'a' && c <= L'f')
      d = static_cast<unsigned>(c - L'a' + 10);
    else if (c >= L'A' && c <= L'F')
      d = static_cast<unsigned>(c - L'A' + 10);
    else
      return; // not a handle
    // Leading zeros don't count towards the sixteen digits, so twenty zeros followed by 1F still
    // give 0x1F.
    if (d == 0 && digits == 0)
      continue;
    if (++digits > 16)
      return; // more than 64 bits
    value = (value << 4) | d;
  }
  // Stored only once the whole text has passed: "1G" leaves 0, not 1.
  m_value = value;
}

KaString KaDbHandle::ascii() const
{
  return KaString().format(L"%llX", static_cast<unsigned long long>(m_value));
}

void KaDbHandle::bytes(KaUInt8 out[8]) const
{
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<KaUInt8>(m_value >> (8 * i));
}
