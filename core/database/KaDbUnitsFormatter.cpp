/*
 * Turns colours and system variable values into text and reads colours back. KaAutoFormatVariable
 * picks the form by the value's type code, leaving lengths, points and angles to a units formatter
 * and colours to formatColor. unformatColor tries the fixed words first, then red, green and blue,
 * then a colour book if there is a dollar sign, and otherwise a name or number, so the order of
 * its tests decides what a text means.
 */
#include "KaDbUnitsFormatter.h"

#include "KaDbDatabase.h"
#include "KaDbUnitsFormatterImpl.h"
#include "KaError.h"
#include "KaResBuf.h"
#include "KaStaticRxObject.h"
#include "KaUnitsFormatterTool.h"

#include <cwctype>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbUnitsFormatter, KaDbBaseUnitsFormatter, KA_RX_NO_CONSTRUCTOR);

namespace
{
using Tool = KaUnitsFormatterTool;

struct NamedIndex
{
  const wchar_t* name;
  KaUInt16 index;
};
constexpr NamedIndex kColorNames[] = {{L"RED", 1},  {L"YELLOW", 2},  {L"GREEN", 3}, {L"CYAN", 4},
                                      {L"BLUE", 5}, {L"MAGENTA", 6}, {L"WHITE", 7}};

// Strips the given characters from both ends. Text made of them alone ends up empty: the first
// erase takes it all and the second then works on an empty string.
void trim(std::wstring& s, const wchar_t* what)
{
  s.erase(0, s.find_first_not_of(what));
  const std::size_t last = s.find_last_not_of(what);
  s.erase(last == std::wstring::npos ? 0 : last + 1);
}
} // namespace

KaString KaDbUnitsFormatter::formatColor(const KaCmColor& color)
{
  KaString text;
  switch (color.colorMethod())
  {
  case KaCmEntityColor::kByLayer:
    return KaString(L"BYLAYER");
  case KaCmEntityColor::kByBlock:
    return KaString(L"BYBLOCK");
  case KaCmEntityColor::kByColor:
    return text.format(L"RGB:%d,%d,%d", color.red(), color.green(), color.blue());
  case KaCmEntityColor::kByACI:
  // Both are written as the bare index, so a foreground colour read back by unformatColor has the
  // kByACI method.
  case KaCmEntityColor::kForeground:
    return text.format(L"%d", color.colorIndex());
  case KaCmEntityColor::kNone:
    return KaString(L"NONE");
  default:
    return text;
  }
}

KaCmColor KaDbUnitsFormatter::unformatColor(const KaString& text)
{
  KaString work = text;
  // Quotes go too, so "red" with its quotes reads as RED once in upper case.
  trim(work.str(), L"\" \t");
  work.makeUpper();
  KaCmColor color;
  // "NONE" is what formatColor writes for no colour, so it reads back as one.
  if (work == L"." || work == L"NONE")
  {
    color.setColorMethod(KaCmEntityColor::kNone);
    return color;
  }
  if (work == L"BYLAYER")
    return KaCmColor(KaCmEntityColor::kByLayer);
  if (work == L"BYBLOCK")
    return KaCmColor(KaCmEntityColor::kByBlock);
  const bool rgbPrefix = work.left(4) == L"RGB:";
  if (rgbPrefix || Tool::countOccurences(work, L',') > 0)
  {
    if (rgbPrefix)
      work = work.mid(4);
    // RGB:10,20,30 has become 10,20,30 by now; two commas mean three parts, and 10,20 is refused.
    if (Tool::countOccurences(work, L',') != 2)
      throw KaError(eInvalidInput, L"\"" + text + L"\" is not a colour of red, green and blue");
    // Each next takes a part off the front of work, so these must run in this order, and blue is
    // what remains. The limits of 0 and 255 are what the casts to a byte below rely on.
    const int red = Tool::toInt(Tool::next(work, L","), 0, 255);
    const int green = Tool::toInt(Tool::next(work, L","), 0, 255);
    const int blue = Tool::toInt(work, 0, 255);
    color.setRGB(static_cast<KaUInt8>(red), static_cast<KaUInt8>(green), static_cast<KaUInt8>(blue));
    return color;
  }
  const int dollar = work.find(L'$');
  if (dollar < 0)
  {
    color.setColorMethod(KaCmEntityColor::kByACI);
    for (const NamedIndex& entry : kColorNames)
      if (work == entry.name)
      {
        color.setColorIndex(entry.index);
        return color;
      }
    color.setColorIndex(static_cast<KaUInt16>(Tool::toInt(Tool::next(work, L","), 0, 256)));
    return color;
  }
  // ABC$12 is split into ABC and 12; the dollar sign itself is passed in neither half.
  const KaResult result = KaCmColor::kacmGetColorFromColorBookName(color, work.left(dollar), work.mid(dollar + 1));
  if (result != eOk)
    throw KaError(result, text);
  return color;
}

KaString KaAutoFormatVariable(KaDbDatabase* pDb, const KaResBuf* pRb)
{
  KaString text;
  if (!pRb)
    return text;
  // A formatter of its own when there is no database: decimal units, as a new formatter has them.
  KaStaticRxObject<KaDbUnitsFormatterImpl> standalone;
  const KaDbUnitsFormatter& formatter = pDb ? pDb->formatter() : standalone;
  switch (pRb->restype())
  {
  case 160:
    return text.format(L"%lld", static_cast<long long>(pRb->getInt64()));
  case 280:
    // Goes through signed char, so a byte of 255 prints as -1.
    return text.format(L"%d", static_cast<int>(static_cast<signed char>(pRb->getInt8())));
  case 290:
    return KaString(pRb->getBool() ? L"ON" : L"OFF");
  case 5001:
    return formatter.formatLinear(pRb->getDouble());
  case 5002:
  {
    const KaGePoint2d p = pRb->getPoint2d();
    return formatter.formatLinear(p.x) + L"," + formatter.formatLinear(p.y);
  }
  case 5003:
    return text.format(L"%d", static_cast<int>(pRb->getInt16()));
  case 5004:
    // Converted to the user's angle only when there is a database; type 5008 below is formatted as
    // it stands.
    return formatter.formatAngle(pDb ? formatter.toUserAngle(pRb->getDouble()) : pRb->getDouble());
  case 5005:
    return pRb->getString();
  case 5008:
    return formatter.formatAngle(pRb->getDouble());
  case 5009:
  {
    const KaGePoint3d& p = pRb->getPoint3d();
    return formatter.formatPoint(p);
  }
  case 5010:
    return text.format(L"%d", static_cast<int>(pRb->getInt32()));
  case 5011:
    return KaDbUnitsFormatter::formatColor(pRb->getColor());
  default:
    return text;
  }
}
