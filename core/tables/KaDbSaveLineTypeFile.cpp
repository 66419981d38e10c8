/*
 * Turns the drawing's linetype table into the text of a linetype file and writes it to a stream.
 * Each record gives two lines: a header with its name and description, then a definition with the
 * alignment letter, the dash lengths and a bracketed element for each dash that carries text or a
 * shape. The text is gathered whole, then encoded and written after the byte order mark.
 */
#include "KaDbSaveLineTypeFile.h"
#include "KaDbDatabase.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaError.h"
#include "KaStreamBuf.h"
#include "KaTextFileCodec.h"

#include <cmath>
#include <string>

namespace
{
constexpr double kPi = 3.141592653589793;

void put(KaStreamBuf* pStream, const KaString& text, KaTextFileCodec::Format format)
{
  const std::string bytes = KaTextFileCodec::encode(text, format);
  if (!bytes.empty())
    pStream->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

// A style by its name; a shape file's style, which has none, by its file name.
KaString styleLabel(const KaDbObjectId& styleId)
{
  KaDbSymbolTableRecordPtr pStyle = KaDbSymbolTableRecord::cast(styleId.openObject(KaDb::kForRead).get());
  if (pStyle.isNull())
    return KaString();
  const KaString name = pStyle->getName();
  if (!name.isEmpty())
    return name;
  KaDbTextStyleTableRecordPtr pText = KaDbTextStyleTableRecord::cast(pStyle.get());
  return pText.isNull() ? KaString() : pText->fileName();
}

// Builds the bracketed part that follows a dash length. The text GAS in style Standard, unrotated,
// at offset (-0.1, -0.05) and scale 0.1, gives ,["GAS",Standard,x=-.1,y=-.05,s=.1].
KaString dashElement(const KaDbLinetypeTableRecord* pRecord, int i)
{
  KaString out(L",[");
  const KaString text = pRecord->textAt(i);
  const KaUInt16 shape = pRecord->shapeNumberAt(i);
  // Text wins over a shape number. With neither, the element is written with an empty quoted text.
  if (text.isEmpty() && shape != 0)
  {
    // A shape is written by its name, which only its shape file knows: without it the shape cannot be
    // written at all, and the file is refused rather than written without it.
    const KaString shapeName = KaDbTextStyleTableRecordImpl::shapeNameByIndex(pRecord->shapeStyleAt(i), shape);
    if (shapeName.isEmpty())
      throw KaError(eInvalidInput, KaString().format(L"linetype %ls: shape %u is not in the shape file of its style",
                                                     pRecord->getName().c_str(), static_cast<unsigned>(shape)));
    out += shapeName;
    out += L",";
    out += styleLabel(pRecord->shapeStyleAt(i));
  }
  else
  {
    out += L"\"";
    out += text;
    out += L"\",";
    out += styleLabel(pRecord->shapeStyleAt(i));
  }
  // The record keeps radians and the file wants degrees: pi/2 becomes 90.
  const double angle = pRecord->shapeRotationAt(i) * 180.0 / kPi;
  const bool upright = pRecord->shapeIsUprightAt(i);
  const bool ucs = pRecord->shapeIsUcsOrientedAt(i);
  // A zero angle may be left out only for plain relative rotation. The upright and UCS kinds are
  // told by their letter, so upright at zero still writes ",u=0".
  if (angle != 0.0 || upright || ucs)
  {
    // Upright takes precedence when both flags are set.
    out += upright ? L",u=" : ucs ? L",a=" : L",r=";
    out += kaDbLineTypeFileNumber(angle, true);
  }
  const KaGeVector2d offset = pRecord->shapeOffsetAt(i);
  // Each axis is then written only when it is not zero: (0, -0.05) gives ",y=-.05" alone.
  if (!offset.isEqualTo(KaGeVector2d()))
  {
    if (offset.x != 0.0)
      out += KaString(L",x=") + kaDbLineTypeFileNumber(offset.x, false);
    if (offset.y != 0.0)
      out += KaString(L",y=") + kaDbLineTypeFileNumber(offset.y, false);
  }
  const double scale = pRecord->shapeScaleAt(i);
  if (scale != 0.0)
    out += KaString(L",s=") + kaDbLineTypeFileNumber(scale, false);
  out += L"]";
  return out;
}
} // namespace

// Works on the printed text rather than on the value: -0.25 prints as "-0.250000", loses its sign
// and leading zero to become ".250000", then its trailing zeros, and gets the sign back as "-.25".
KaString kaDbLineTypeFileNumber(double value, bool isAngle)
{
  KaString fixed;
  fixed.format(L"%.6f", value);
  std::wstring s = fixed.str();
  std::wstring sign;
  // The sign is set aside because it would hide the leading zeros from the loop below.
  if (!s.empty() && s[0] == L'-')
  {
    sign = L"-";
    s.erase(0, 1);
  }
  std::size_t lead = 0;
  while (lead < s.size() && s[lead] == L'0')
    ++lead;
  s.erase(0, lead);
  // The printed point stops this loop before the whole part, so 100 becomes "100." and keeps its
  // own zeros.
  while (!s.empty() && s.back() == L'0')
    s.pop_back();
  // A lone point is what remains of zero; dropping it leaves the empty text that is written as
  // "0".
  if (!s.empty() && s.back() == L'.' && (isAngle || s.size() == 1))
    s.pop_back();
  // A value that rounds to zero is written as zero, without a sign.
  if (s.empty())
    return KaString(L"0");
  return KaString(sign + s);
}

void kaDbSaveLineTypeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, int encoding)
{
  if (!pDb || !pStream)
    throw KaError(eInvalidInput);
  KaDbLinetypeTablePtr pTable = KaDbLinetypeTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    throw KaError(eMissingSymbolTable, KaString(L"LTYPE"));
  // The three built-in linetypes are recognised by id, so the spelling of their names does not
  // matter.
  const KaDbObjectId byLayer = pTable->getLinetypeByLayerId();
  const KaDbObjectId byBlock = pTable->getLinetypeByBlockId();
  const KaDbObjectId continuous = pDb->getLinetypeContinuousId();
  const KaTextFileCodec::Format format = KaTextFileCodec::formatOf(encoding);
  // Every line is made before the first byte is written, so a linetype that cannot be written leaves the
  // stream untouched.
  KaString text;

  for (KaDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
  {
    const KaDbObjectId id = pIt->getRecordId();
    if (id.isNull() || id == byLayer || id == byBlock || id == continuous)
      continue;
    KaDbLinetypeTableRecordPtr pRecord = KaDbLinetypeTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pRecord.isNull())
      continue;
    KaString line(L"*");
    line += pRecord->getName();
    line += L",";
    line += pRecord->comments();
    line += L"\r\n";
    // Opens the definition line. Dashes of 0.5 and -0.25 without text or shapes give "A,.5,-.25".
    line += pRecord->isScaledToFit() ? L"S" : L"A";
    for (int i = 0; i < pRecord->numDashes(); ++i)
    {
      line += L",";
      line += kaDbLineTypeFileNumber(pRecord->dashLengthAt(i), false);
      // The style decides whether a dash has an element; text or a shape number without a style is
      // not written.
      if (!pRecord->shapeStyleAt(i).isNull())
        line += dashElement(pRecord.get(), i);
    }
    line += L"\r\n";
    text += line;
  }
  const std::string bom = KaTextFileCodec::byteOrderMark(format);
  if (!bom.empty())
    pStream->putBytes(bom.data(), static_cast<KaUInt32>(bom.size()));
  // With no linetype to write the text is empty, and the stream gets at most the byte order mark.
  put(pStream, text, format);
}
