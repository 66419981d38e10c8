/*
 * Handles text items as UTF-16 units behind a 16-bit unit count and leaves other items, code 1002
 * included, to the pre-R21 base class. The size from dataSize must agree with what setString
 * writes, since next and replacing writes rely on it; there is no code-page byte here, so the base
 * size rule for texts would not fit.
 */
#include "KaXDataR21IteratorImpl.h"
#include "KaDxfCode.h"
#include "KaError.h"

#include <cstring>
#include <vector>

KaUInt32 KaXDataR21IteratorImpl::dataSize()
{
  if (m_dataSize)
    return m_dataSize;
  const int t = type();
  if ((t == KaDxfCode::kName || t == KaDxfCode::kString) && curRestype() != 1002)
  {
    need(2);
    KaInt16 count;
    std::memcpy(&count, data(), 2);
    if (count < 0)
      throw KaError(eInvalidGroupCode);
    // Five units take 12 bytes: 2 for the count and 10 for the text.
    m_dataSize = 2 * static_cast<KaUInt32>(count) + 2;
    return m_dataSize;
  }
  return KaXDataIteratorImpl::dataSize();
}

KaString KaXDataR21IteratorImpl::getString()
{
  if (curRestype() == 1002)
    return KaXDataIteratorImpl::getString();
  need(2);
  KaInt16 count;
  std::memcpy(&count, data(), 2);
  if (count < 0)
    throw KaError(eInvalidGroupCode);
  need(2 + 2 * static_cast<KaUInt32>(count));
  const KaUInt8* p = data() + 2;
  std::wstring s;
  s.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    const KaUInt16 u = static_cast<KaUInt16>(p[2 * i] | (p[2 * i + 1] << 8));
    // A zero unit ends the text early, though the item's size still covers all counted units.
    if (u == 0)
      break;
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < count)
    {
      const KaUInt16 low = static_cast<KaUInt16>(p[2 * i + 2] | (p[2 * i + 3] << 8));
      if (low >= 0xDC00 && low < 0xE000)
      {
        // 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without
        // its partner is kept as a single character.
        s += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    s += static_cast<wchar_t>(u);
  }
  return KaString(std::move(s));
}

void KaXDataR21IteratorImpl::setString(int code, const KaString& value)
{
  checkCode(code);
  if (code == 1002)
  {
    KaXDataIteratorImpl::setString(code, value);
    return;
  }
  std::vector<KaUInt16> units;
  units.reserve(static_cast<std::size_t>(value.getLength()));
  for (int i = 0; i < value.getLength(); ++i)
  {
    const KaUInt32 c = static_cast<KaUInt32>(value[i]);
    if (c > 0xFFFF && c <= 0x10FFFF)
    {
      // The reverse of getString: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
      units.push_back(static_cast<KaUInt16>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<KaUInt16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else if (c > 0x10FFFF)
      throw KaError(eInvalidInput, L"character outside Unicode");
    else
      units.push_back(static_cast<KaUInt16>(c));
  }
  // Counts units, so a character written as a pair uses two of the 32767.
  if (units.size() > 0x7FFF)
    throw KaError(eInvalidInput, L"string too long for an extended-data item");
  std::vector<KaUInt8> bytes(2 + 2 * units.size());
  const KaUInt16 count = static_cast<KaUInt16>(units.size());
  bytes[0] = static_cast<KaUInt8>(count & 0xFF);
  bytes[1] = static_cast<KaUInt8>(count >> 8);
  for (std::size_t i = 0; i < units.size(); ++i)
  {
    bytes[2 + 2 * i] = static_cast<KaUInt8>(units[i] & 0xFF);
    bytes[3 + 2 * i] = static_cast<KaUInt8>(units[i] >> 8);
  }
  writeRaw(code, bytes.data(), static_cast<KaUInt32>(bytes.size()));
}
