/*
 * Compares, reads and writes a typed value, where the data type picks the member that is filed as
 * the datum. The filing methods share one sequence: flags, type, datum, then unit type and two
 * texts, with the flags and the closing part only in the newer form. Reading starts from a default
 * value, so members that the type does not use lose what they held. The DWG methods choose that
 * form for files from 2007 and for filers that are not file filers, whatever their version.
 */
#include "KaDbFieldValue.h"

#include "KaBinaryData.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbTableCellStyle.h"
#include "KaError.h"

#include <algorithm>

namespace
{
using S = KaDbTableCellStyle;

KaError unreadType(KaInt32 type)
{
  return KaError(eInvalidInput, KaString().format(L"value of data type %d, which is not read", int(type)));
}

bool hasBytes(KaInt32 type)
{
  return type == KaDbFieldValue::kDate || type == KaDbFieldValue::kBuffer;
}
} // namespace

bool KaDbFieldValue::operator==(const KaDbFieldValue& other) const
{
  // A NaN is unequal to itself, so the second test on the doubles makes two NaN values count as
  // equal. Without it a value holding NaN would differ from its own copy.
  return flags == other.flags && dataType == other.dataType && longValue == other.longValue &&
         (doubleValue == other.doubleValue || (doubleValue != doubleValue && other.doubleValue != other.doubleValue)) &&
         text == other.text && point == other.point && id == other.id && bytes == other.bytes &&
         unitType == other.unitType && format == other.format && formatted == other.formatted;
}

void KaDbFieldValue::dxfIn(KaDbDxfFiler* pFiler)
{
  *this = KaDbFieldValue();
  const bool from2007 = pFiler->dwgVersion() >= KaDb::kDHL_2007;
  if (from2007)
    flags = S::readInt32(pFiler, 93);
  dataType = S::readInt32(pFiler, 90);
  switch (dataType)
  {
  case kUnknown:
    break;
  case kGeneral:
    // The form before 2007 gives a text with it.
    if (!from2007)
      text = S::readText(pFiler, 1);
    break;
  case kLong:
    longValue = S::readInt32(pFiler, 91);
    break;
  case kDouble:
    doubleValue = S::readDouble(pFiler, 140);
    break;
  case kString:
    // Long texts come in parts of 250: group 2 for each before the last, which is group 1.
    while (true)
    {
      // The -1 stands for the end of the data. It leads to the error below without a group being
      // handed back, as none was taken.
      const int code = pFiler->atEOF() || pFiler->atEndOfObject() ? -1 : pFiler->nextItem();
      if (code == 2 || code == 3)
        text += pFiler->rdString();
      else if (code == 1)
      {
        text += pFiler->rdString();
        // Group 1 ends the text even when it is empty. A text of 600 characters arrives as two
        // groups 2 and one group 1.
        break;
      }
      else
      {
        if (code >= 0)
          pFiler->pushBackItem();
        throw KaError(eInvalidInput, KaString().format(L"group %d where the value's text was expected", code));
      }
    }
    break;
  case kDate:
  case kBuffer:
  {
    const KaInt32 size = S::checkedCount(S::readInt32(pFiler, 92), L"byte");
    // A size of 0 reads no group 310 at all, just as dxfOut writes none for an empty value.
    while (static_cast<KaInt32>(bytes.size()) < size)
    {
      S::expect(pFiler, 310);
      KaBinaryData chunk;
      pFiler->rdBinaryChunk(chunk);
      // An empty chunk would bring the loop no nearer to its size, so it is refused.
      if (chunk.isEmpty())
        throw KaError(eInvalidInput, KaString(L"empty group 310 in a value"));
      bytes.insert(bytes.end(), chunk.getPtr(), chunk.getPtr() + chunk.length());
    }
    // The last chunk can overshoot: a size of 130 with two chunks of 127 gives 254 bytes and is
    // refused.
    if (static_cast<KaInt32>(bytes.size()) != size)
      throw KaError(eInvalidInput, KaString().format(L"value of %d bytes where group 92 gave %d", int(bytes.size()), int(size)));
    break;
  }
  case kPoint:
  case k3dPoint:
    S::expect(pFiler, 11);
    pFiler->rdPoint3d(point);
    break;
  case kObjectId:
    S::expect(pFiler, 330);
    id = pFiler->rdObjectId();
    break;
  default:
    throw unreadType(dataType);
  }
  if (!from2007)
    return;
  unitType = S::readInt32(pFiler, 94);
  format = S::readText(pFiler, 300);
  formatted = S::readText(pFiler, 302);
  // The closing group has to be taken here, or the caller would meet it where its next key or code
  // should be.
  S::expectText(pFiler, 304, L"ACVALUE_END");
}

void KaDbFieldValue::dxfOut(KaDbDxfFiler* pFiler) const
{
  const bool from2007 = pFiler->dwgVersion() >= KaDb::kDHL_2007;
  if (from2007)
    pFiler->wrInt32(93, flags);
  pFiler->wrInt32(90, dataType);
  switch (dataType)
  {
  case kLong:
    pFiler->wrInt32(91, longValue);
    break;
  case kDouble:
    pFiler->wrDouble(140, doubleValue);
    break;
  case kString:
  {
    int at = 0;
    // The test is for more than 250, so a text of 500 gives one group 2 and a full group 1, not an
    // empty last part.
    for (; text.getLength() - at > 250; at += 250)
      pFiler->wrString(2, text.mid(at, 250));
    pFiler->wrString(1, text.mid(at));
    break;
  }
  case kDate:
  case kBuffer:
    pFiler->wrInt32(92, static_cast<KaInt32>(bytes.size()));
    // Chunks hold at most 127 bytes, and the minimum trims the last: 300 bytes go out as 127, 127
    // and 46.
    for (size_t at = 0; at < bytes.size(); at += 127)
      pFiler->wrBinaryChunk(310, bytes.data() + at, static_cast<KaUInt32>(std::min<size_t>(127, bytes.size() - at)));
    break;
  case kPoint:
  case k3dPoint:
    pFiler->wrPoint3d(11, point);
    break;
  case kObjectId:
    pFiler->wrObjectId(330, id);
    break;
  case kGeneral:
    if (!from2007)
      pFiler->wrString(1, text);
    break;
  default:
    break;
  }
  if (!from2007)
    return;
  pFiler->wrInt32(94, unitType);
  pFiler->wrString(300, format);
  pFiler->wrString(302, formatted);
  pFiler->wrString(304, L"ACVALUE_END");
}

// Flags, unit type and the two texts from 2007; the datum by its type, sized where it is bytes.
namespace
{
// Files give some texts of values as counted bytes closed by a zero: from 2007 16-bit units (little-endian),
// before it single bytes.
KaString rdCountedText(KaDbDwgFiler* pFiler, bool wide)
{
  const KaInt32 size = S::checkedCount(pFiler->rdInt32(), L"byte", 0x7FFFFFF);
  std::vector<KaUInt8> raw(static_cast<size_t>(size));
  if (size)
    pFiler->rdBytes(raw.data(), static_cast<KaUInt32>(size));
  KaString text;
  // The wide form needs both bytes of a unit, so an odd byte at the end is ignored. The bytes 0x41
  // 0x00 0x42 0x00 0x00 0x00 give "AB", and the zero unit ends the text.
  for (size_t i = 0; wide ? i + 1 < raw.size() : i < raw.size(); i += wide ? 2 : 1)
  {
    const wchar_t c = wide ? static_cast<wchar_t>(raw[i] | (raw[i + 1] << 8)) : static_cast<wchar_t>(raw[i]);
    if (c == 0)
      break;
    text += c;
  }
  return text;
}

// Characters a single byte cannot hold are written as '?': only files before 2007 hold such texts.
void wrCountedText(KaDbDwgFiler* pFiler, const KaString& text, bool wide)
{
  std::vector<KaUInt8> raw;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const KaUInt32 c = static_cast<KaUInt32>(text[i]);
    if (wide)
    {
      raw.push_back(static_cast<KaUInt8>(c & 0xFF));
      raw.push_back(static_cast<KaUInt8>((c >> 8) & 0xFF));
    }
    else
      raw.push_back(c < 0x100 ? static_cast<KaUInt8>(c) : KaUInt8('?'));
  }
  // The closing zero is part of the count written next: "AB" takes 6 bytes wide and 3 bytes
  // narrow, and an empty text 2 or 1.
  raw.insert(raw.end(), wide ? 2 : 1, 0);
  pFiler->wrInt32(static_cast<KaInt32>(raw.size()));
  pFiler->wrBytes(raw.data(), static_cast<KaUInt32>(raw.size()));
}
} // namespace

void KaDbFieldValue::dwgIn(KaDbDwgFiler* pFiler)
{
  *this = KaDbFieldValue();
  // dwgOut makes the same choice; if the two differed, the flags would be read as the type.
  const bool from2007 = pFiler->dwgVersion() >= KaDb::kDHL_2007 || pFiler->filerType() != KaDb::kFileFiler;
  if (from2007)
    flags = pFiler->rdInt32();
  dataType = pFiler->rdInt32();
  switch (dataType)
  {
  case kGeneral:
    // Files hold only the counted text here. Other filers also carry the long, so it survives a
    // pass through them.
    if (pFiler->filerType() == KaDb::kFileFiler)
    {
      text = rdCountedText(pFiler, pFiler->dwgVersion() >= KaDb::kDHL_2007);
      break;
    }
    longValue = pFiler->rdInt32();
    text = pFiler->rdString();
    break;
  case kUnknown:
  case kLong:
    longValue = pFiler->rdInt32();
    break;
  case kDouble:
    doubleValue = pFiler->rdDouble();
    break;
  case kString:
    // Only files from 2007 count the text in bytes; older files and other filers use the filer's
    // own string form.
    if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() >= KaDb::kDHL_2007)
      text = rdCountedText(pFiler, true);
    else
      text = pFiler->rdString();
    break;
  case kDate:
  case kBuffer:
  {
    const KaInt32 size = S::checkedCount(pFiler->rdInt32(), L"byte");
    bytes.resize(static_cast<size_t>(size));
    if (size)
      pFiler->rdBytes(bytes.data(), static_cast<KaUInt32>(size));
    break;
  }
  case kPoint:
  case k3dPoint:
  {
    // Raw doubles, sized as bytes.
    const KaInt32 size = pFiler->rdInt32();
    // Two doubles for a 2D point, three for a 3D one. The size must be checked before the read,
    // because the array below has room for 24 bytes only.
    if (size != (dataType == kPoint ? 16 : 24))
      throw KaError(eDwgObjectImproperlyRead, KaString().format(L"point value of %d bytes", int(size)));
    // The zeros matter for a 2D point: its 16 bytes fill x and y, and z stays 0.
    double xyz[3] = {0.0, 0.0, 0.0};
    pFiler->rdBytes(xyz, static_cast<KaUInt32>(size));
    point = KaGePoint3d(xyz[0], xyz[1], xyz[2]);
    break;
  }
  case kObjectId:
    id = pFiler->rdSoftPointerId();
    break;
  default:
    throw unreadType(dataType);
  }
  if (from2007)
  {
    unitType = pFiler->rdInt32();
    format = pFiler->rdString();
    formatted = pFiler->rdString();
  }
}

void KaDbFieldValue::dwgOut(KaDbDwgFiler* pFiler) const
{
  const bool from2007 = pFiler->dwgVersion() >= KaDb::kDHL_2007 || pFiler->filerType() != KaDb::kFileFiler;
  if (from2007)
    pFiler->wrInt32(flags);
  pFiler->wrInt32(dataType);
  switch (dataType)
  {
  case kDouble:
    pFiler->wrDouble(doubleValue);
    break;
  case kString:
    if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() >= KaDb::kDHL_2007)
      wrCountedText(pFiler, text, true);
    else
      pFiler->wrString(text);
    break;
  case kDate:
  case kBuffer:
    pFiler->wrInt32(static_cast<KaInt32>(bytes.size()));
    if (!bytes.empty())
      pFiler->wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    break;
  case kPoint:
  case k3dPoint:
  {
    const double xyz[3] = {point.x, point.y, point.z};
    // For a 2D point only x and y go out, so a z set in memory is not filed.
    const KaUInt32 size = dataType == kPoint ? 16 : 24;
    pFiler->wrInt32(static_cast<KaInt32>(size));
    pFiler->wrBytes(xyz, size);
    break;
  }
  case kObjectId:
    pFiler->wrSoftPointerId(id);
    break;
  // Refused by name, since the default case would write a long for it. dwgIn refuses this type as
  // well.
  case kResbuf:
    throw unreadType(dataType);
  case kGeneral:
    if (pFiler->filerType() == KaDb::kFileFiler)
    {
      wrCountedText(pFiler, text, pFiler->dwgVersion() >= KaDb::kDHL_2007);
      break;
    }
    pFiler->wrInt32(longValue);
    pFiler->wrString(text);
    break;
  // Unknown and long values end up here, both filed as a long, which is how dwgIn reads them.
  default:
    pFiler->wrInt32(longValue);
    break;
  }
  if (from2007)
  {
    pFiler->wrInt32(unitType);
    pFiler->wrString(format);
    pFiler->wrString(formatted);
  }
}
