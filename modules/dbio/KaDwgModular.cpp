#include "KaDwgModular.h"

void KaDwgModular::appendChar(std::string& out, KaInt64 value)
{
  const bool negative = value < 0;
  // The magnitude of the smallest value has no signed form; it never stands in a file.
  KaUInt64 magnitude = negative ? KaUInt64(0) - static_cast<KaUInt64>(value) : static_cast<KaUInt64>(value);
  while (magnitude >= 0x40)
  {
    out.push_back(static_cast<char>(0x80 | (magnitude & 0x7F)));
    magnitude >>= 7;
  }
  out.push_back(static_cast<char>(magnitude | (negative ? 0x40 : 0)));
}

bool KaDwgModular::readChar(const KaUInt8*& p, const KaUInt8* pEnd, KaInt64& value)
{
  const KaUInt8* q = p;
  KaUInt64 result = 0;
  for (unsigned shift = 0; q < pEnd && shift < 64; shift += 7)
  {
    const KaUInt8 byte = *q++;
    if (byte & 0x80)
    {
      result |= KaUInt64(byte & 0x7F) << shift;
      continue;
    }
    result |= KaUInt64(byte & 0x3F) << shift;
    value = (byte & 0x40) ? -static_cast<KaInt64>(result) : static_cast<KaInt64>(result);
    p = q;
    return true;
  }
  return false;
}

void KaDwgModular::appendUnsignedChar(std::string& out, KaUInt64 value)
{
  while (value >= 0x80)
  {
    out.push_back(static_cast<char>(0x80 | (value & 0x7F)));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

bool KaDwgModular::readUnsignedChar(const KaUInt8*& p, const KaUInt8* pEnd, KaUInt64& value)
{
  const KaUInt8* q = p;
  KaUInt64 result = 0;
  for (unsigned shift = 0; q < pEnd && shift < 64; shift += 7)
  {
    const KaUInt8 byte = *q++;
    result |= KaUInt64(byte & 0x7F) << shift;
    if (byte & 0x80)
      continue;
    value = result;
    p = q;
    return true;
  }
  return false;
}

void KaDwgModular::appendShort(std::string& out, KaUInt32 value)
{
  while (value >= 0x8000)
  {
    const unsigned word = 0x8000 | (value & 0x7FFF);
    out.push_back(static_cast<char>(word & 0xFF));
    out.push_back(static_cast<char>(word >> 8));
    value >>= 15;
  }
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

bool KaDwgModular::readShort(const KaUInt8*& p, const KaUInt8* pEnd, KaUInt32& value)
{
  const KaUInt8* q = p;
  KaUInt64 result = 0;
  for (unsigned shift = 0; pEnd - q >= 2 && shift < 32; shift += 15)
  {
    const unsigned word = q[0] | (unsigned(q[1]) << 8);
    q += 2;
    result |= KaUInt64(word & 0x7FFF) << shift;
    if (word & 0x8000)
      continue;
    if (result > 0xFFFFFFFFu)
      return false;
    value = static_cast<KaUInt32>(result);
    p = q;
    return true;
  }
  return false;
}
