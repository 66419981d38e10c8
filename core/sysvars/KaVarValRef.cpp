#include "KaVarValRef.h"
#include "KaError_InvalidResBuf.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaResBuf.h"

#include <cwctype>

namespace
{
// The result types of the two small integer kinds (the others are told apart by their readers).
bool isBooleanType(int restype)
{
  return restype >= 290 && restype <= 299;
}

bool isEightBitType(int restype)
{
  return restype >= 280 && restype <= 289;
}

// 5011 holds a colour; the kinds of colour numbers are the 16- and 32-bit integers.
constexpr int kColorType = 5011;
constexpr int kTextType = 5005;
} // namespace

KaVarValRef::KaVarValRef(const KaResBuf* pValue, const KaDbDatabase* pDb, const wchar_t* name)
    : m_pValue(pValue), m_pDb(pDb), m_name(name)
{
  // Every caller reads the value: a missing one is refused here rather than dereferenced.
  if (!m_pValue)
    throw KaError(eInvalidInput, KaString(L"no value for ") + KaString(name));
}

bool KaVarValRef::toBool() const
{
  // A boolean, or a 16- or 32-bit integer (non-zero is true); an 8-bit integer is refused.
  return m_pValue->getBool();
}

double KaVarValRef::toDouble() const
{
  return m_pValue->getDouble();
}

KaString KaVarValRef::toString() const
{
  return m_pValue->getString();
}

KaGePoint3d KaVarValRef::toPoint3d() const
{
  return m_pValue->getPoint3d();
}

void KaVarValRef::readObjectId(KaDbObjectId& id) const
{
  id = m_pValue->getObjectId(const_cast<KaDbDatabase*>(m_pDb));
}

long long KaVarValRef::toInteger(long long lo, long long hi, int flags) const
{
  const int restype = m_pValue->restype();
  if (isBooleanType(restype))
  {
    if (!(flags & kSixteenBit))
      throw KaError_InvalidResBuf();
    return m_pValue->getBool() ? 1 : 0;
  }
  if (isEightBitType(restype))
  {
    const KaInt8 value = m_pValue->getInt8();
    if (flags & kReinterpretEightBit)
      return static_cast<KaUInt8>(value);
    if (value < lo || value > hi)
      throw KaError_InvalidSysvarValue(m_name, static_cast<int>(lo), static_cast<int>(hi));
    return value;
  }
  // 8-bit values are gone; what is left reads whole as 32 bits (any other kind is refused by the reader).
  const long long value = m_pValue->getInt32();
  if ((flags & kReinterpretSixteenBit) && value >= -32768 && value < 0)
    return static_cast<KaUInt16>(value);
  if (value < lo || value > hi)
    throw KaError_InvalidSysvarValue(m_name, static_cast<int>(lo), static_cast<int>(hi));
  return value;
}

KaCmColor KaVarValRef::toColor() const
{
  const int restype = m_pValue->restype();
  if (restype == kColorType)
    return m_pValue->getColor();
  if (isBooleanType(restype) || isEightBitType(restype))
    throw KaError_InvalidResBuf();
  // A colour number: by block, the 255 indexes, by layer; anything else is refused, not wrapped.
  const KaInt32 index = m_pValue->getInt32();
  if (index < 0 || index > KaCmColor::MaxColorIndex)
    throw KaError_InvalidSysvarValue(m_name, 0, static_cast<int>(KaCmColor::MaxColorIndex));
  KaCmColor colour;
  colour.setColorIndex(static_cast<KaUInt16>(index));
  return colour;
}

KaCmTransparency KaVarValRef::toTransparency() const
{
  if (m_pValue->restype() != kTextType)
    throw KaError_InvalidResBuf();
  const KaString& raw = m_pValue->getString();
  int start = 0;
  int end = raw.getLength();
  while (start < end && std::iswspace(static_cast<wint_t>(raw[start])))
    ++start;
  while (end > start && std::iswspace(static_cast<wint_t>(raw[end - 1])))
    --end;
  KaString text = raw.mid(start, end - start);
  text.makeUpper();
  if (text == KaString(L"BYLAYER"))
    return KaCmTransparency(KaCmTransparency::kByLayer);
  if (text == KaString(L"BYBLOCK"))
    return KaCmTransparency(KaCmTransparency::kByBlock);
  if (text == KaString(L"."))
    return KaCmTransparency(KaCmTransparency::kErrorValue);
  if (text.isEmpty())
    throw KaError(eInvalidInput);
  int percent = 0;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const wchar_t c = text[i];
    if (c < L'0' || c > L'9')
      throw KaError(eOutOfRange);
    percent = percent * 10 + (c - L'0');
    if (percent > 90)
      throw KaError(eOutOfRange);
  }
  KaCmTransparency transparency;
  transparency.setAlphaPercent((100 - percent) / 100.0);
  return transparency;
}
