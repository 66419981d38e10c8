/*
 * Replaces the text handling of the xrecord cursor with UTF-16 strings and passes items of other
 * types to the base class. setString converts with toUnits and stores through put, getString reads
 * the units back, and dataSize and valueSize give the matching lengths.
 */
#include "KaDbXrecordR21IteratorImpl.h"
#include "KaDxfCode.h"
#include "KaError.h"

#include <cstring>
#include <vector>

namespace
{
constexpr std::size_t kMaxUnits = 0xFFFF;

bool isStringType(int type)
{
  return type == KaDxfCode::kName || type == KaDxfCode::kString || type == KaDxfCode::kLayerName ||
         type == KaDxfCode::kHandle;
}

// Combines two bytes, low one first; getString also uses it for the text units themselves.
KaUInt16 unitCount(const KaUInt8* p)
{
  return static_cast<KaUInt16>(p[0] | (p[1] << 8));
}
} // namespace

std::u16string KaDbXrecordR21IteratorImpl::toUnits(const KaString& value)
{
  std::u16string units;
  units.reserve(static_cast<std::size_t>(value.getLength()));
  for (int i = 0; i < value.getLength(); ++i)
  {
    const KaUInt32 c = static_cast<KaUInt32>(value[i]);
    if (c > 0x10FFFF)
      throw KaError(eInvalidInput, KaString(L"character outside Unicode"));
    // U+1F600 leaves 0xF600 after the subtraction. Its upper bits, 0x3D, give 0xD83D and its lower
    // ten, 0x200, give 0xDE00.
    if (c > 0xFFFF)
    {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
      units.push_back(static_cast<char16_t>(c));
  }
  return units;
}

KaUInt32 KaDbXrecordR21IteratorImpl::dataSize()
{
  if (m_dataSize)
    return m_dataSize;
  if (!isStringType(itemType(curRestype())))
    return KaDbXrecordIteratorImpl::dataSize();
  need(2);
  // A count of 4 means 2 + 8 = 10 bytes, fewer if the block ends sooner.
  m_dataSize = std::min<KaUInt32>(2u + 2u * unitCount(data()), remaining());
  return m_dataSize;
}

KaString KaDbXrecordR21IteratorImpl::getString()
{
  need(2);
  // Only whole units are read: with 7 bytes remaining, 5 follow the count and hold 2 units.
  const KaUInt32 count = std::min<KaUInt32>(unitCount(data()), (remaining() - 2) / 2);
  const KaUInt8* p = data() + 2;
  std::wstring s;
  s.reserve(count);
  for (KaUInt32 i = 0; i < count; ++i)
  {
    const KaUInt16 u = unitCount(p + 2 * i);
    // A pair is joined only when its second half lies within the count; a surrogate without its
    // partner is kept as a single character.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < count)
    {
      const KaUInt16 low = unitCount(p + 2 * i + 2);
      if (low >= 0xDC00 && low < 0xE000)
      {
        s += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    s += static_cast<wchar_t>(u);
  }
  return KaString(std::move(s));
}

void KaDbXrecordR21IteratorImpl::setString(int code, const KaString& value)
{
  const std::u16string units = toUnits(value);
  // Surrogate pairs count twice, so 40000 characters above U+FFFF make 80000 units and are
  // refused.
  if (units.size() > kMaxUnits)
    throw KaError(eInvalidInput, KaString(L"string too long for an xrecord item"));
  std::vector<KaUInt8> bytes(2 + 2 * units.size());
  bytes[0] = static_cast<KaUInt8>(units.size() & 0xFF);
  bytes[1] = static_cast<KaUInt8>(units.size() >> 8);
  for (std::size_t i = 0; i < units.size(); ++i)
  {
    bytes[2 + 2 * i] = static_cast<KaUInt8>(units[i] & 0xFF);
    bytes[3 + 2 * i] = static_cast<KaUInt8>(units[i] >> 8);
  }
  put(code, bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

KaUInt32 KaDbXrecordR21IteratorImpl::valueSize(const KaResBuf* pRb) const
{
  if (!isStringType(itemType(pRb->restype())))
    return KaDbXrecordIteratorImpl::valueSize(pRb);
  const std::size_t n = toUnits(pRb->getString()).size();
  if (n > kMaxUnits)
    throw KaError(eInvalidInput, KaString(L"string too long for an xrecord item"));
  // Must equal the size setString stores. There is no code page byte, so "AB" takes 6 bytes here
  // and 5 in the old layout.
  return static_cast<KaUInt32>(2 * n + 2);
}
