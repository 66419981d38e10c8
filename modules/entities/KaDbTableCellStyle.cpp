/*
 * Reads and writes one table format, and the content format inside it, in DXF and DWG. dxfIn and
 * dwgIn reset the object and fill it in file order; dxfOut and dwgOut walk the same fields in the
 * same order, so a change to a reader needs the same change in its writer. In DXF each group is
 * asked for by its code and a KaError is thrown at the first one out of place, while DWG has no
 * tags and relies on order alone. dataFlags, marginOverrides and a border's edge decide which
 * parts are present at all.
 */
#include "KaDbTableCellStyle.h"

#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityFilingSteps.h"
#include "KaError.h"

namespace
{
// A code of -1 comes from expect when the object or the file ended first, so the message then
// reads "group -1 where group 90 was expected".
KaError sequenceError(int code, const KaString& what)
{
  return KaError(eInvalidInput, KaString().format(L"group %d where %ls was expected", code, what.c_str()));
}

} // namespace

// Every field of c is assigned, so nothing it held before remains and the caller need not reset
// it. Group 300 comes twice, first as the opening tag and later as the format string; only the
// position tells them apart.
void KaDbTableCellStyle::dxfInContent(KaDbDxfFiler* pFiler, ContentFormat& c)
{
  using S = KaDbTableCellStyle;
  S::expectText(pFiler, 300, L"CONTENTFORMAT");
  S::expectText(pFiler, 1, L"CONTENTFORMAT_BEGIN");
  c.overrides = S::readInt32(pFiler, 90);
  c.flags = S::readInt32(pFiler, 91);
  c.dataType = S::readInt32(pFiler, 92);
  c.unitType = S::readInt32(pFiler, 93);
  c.format = S::readText(pFiler, 300);
  c.rotation = S::readDouble(pFiler, 40);
  c.blockScale = S::readDouble(pFiler, 140);
  c.alignment = S::readInt32(pFiler, 94);
  // A colour may take more groups than its 62. readColor puts back the first one that is not its
  // own, here the 340 of the text style, which is expected next.
  S::readColor(pFiler, 62, c.color);
  S::expect(pFiler, 340);
  c.textStyle = pFiler->rdObjectId();
  c.textHeight = S::readDouble(pFiler, 144);
  S::expectText(pFiler, 309, L"CONTENTFORMAT_END");
}

void KaDbTableCellStyle::dxfOutContent(KaDbDxfFiler* pFiler, const ContentFormat& c)
{
  pFiler->wrString(300, L"CONTENTFORMAT");
  pFiler->wrString(1, L"CONTENTFORMAT_BEGIN");
  pFiler->wrInt32(90, c.overrides);
  pFiler->wrInt32(91, c.flags);
  pFiler->wrInt32(92, c.dataType);
  pFiler->wrInt32(93, c.unitType);
  pFiler->wrString(300, c.format);
  pFiler->wrDouble(40, c.rotation);
  pFiler->wrDouble(140, c.blockScale);
  pFiler->wrInt32(94, c.alignment);
  KaDbTableCellStyle::writeColor(pFiler, 62, c.color);
  pFiler->wrObjectId(340, c.textStyle);
  pFiler->wrDouble(144, c.textHeight);
  pFiler->wrString(309, L"CONTENTFORMAT_END");
}

// nextItem moves on to the next group and gives its code; the value is still to be read, so the
// caller's rd call has to follow at once. The end is tested first so that nothing past this object
// is taken.
int KaDbTableCellStyle::expect(KaDbDxfFiler* pFiler, int code)
{
  const int got = pFiler->atEOF() || pFiler->atEndOfObject() ? -1 : pFiler->nextItem();
  if (got != code)
    throw sequenceError(got, KaString().format(L"group %d", code));
  return got;
}

// Begin and end tags come through here, so a file with the right codes but the wrong nesting stops
// at the first wrong tag.
void KaDbTableCellStyle::expectText(KaDbDxfFiler* pFiler, int code, const wchar_t* text)
{
  const KaString got = readText(pFiler, code);
  if (got != KaString(text))
    throw KaError(eInvalidInput, KaString().format(L"group %d \"%ls\" where \"%ls\" was expected", code, got.c_str(), text));
}

KaString KaDbTableCellStyle::readText(KaDbDxfFiler* pFiler, int code)
{
  expect(pFiler, code);
  return pFiler->rdString();
}

KaInt32 KaDbTableCellStyle::readInt32(KaDbDxfFiler* pFiler, int code)
{
  expect(pFiler, code);
  return pFiler->rdInt32();
}

KaInt16 KaDbTableCellStyle::readInt16(KaDbDxfFiler* pFiler, int code)
{
  expect(pFiler, code);
  return pFiler->rdInt16();
}

double KaDbTableCellStyle::readDouble(KaDbDxfFiler* pFiler, int code)
{
  expect(pFiler, code);
  return pFiler->rdDouble();
}

// The number, then a true colour (code + 358) and its name (code + 368) when given.
void KaDbTableCellStyle::readColor(KaDbDxfFiler* pFiler, int code, KaCmColor& color)
{
  // Starting from a new colour keeps an earlier true colour or name from surviving when the file
  // gives an index only.
  color = KaCmColor();
  color.setColorIndex(static_cast<KaUInt16>(readInt16(pFiler, code)));
  // Both further groups are optional and may come in either order. For code 62 they are 62 + 358 =
  // 420 and 62 + 368 = 430.
  while (!pFiler->atEOF() && !pFiler->atEndOfObject())
  {
    const int next = pFiler->nextItem();
    // The group's low 24 bits are the colour itself; the top byte is replaced by the kByColor
    // method, which writeColor masks off again.
    if (next == code + 358)
      color.setColor((KaUInt32(KaCmEntityColor::kByColor) << 24) | (KaUInt32(pFiler->rdInt32()) & 0xFFFFFF));
    else if (next == code + 368)
      color.setNamesFromDictionaryKey(pFiler->rdString());
    else
    {
      // This group belongs to the next field; if it were not put back, the next expect would miss
      // it.
      pFiler->pushBackItem();
      break;
    }
  }
}

// The index is written for any colour, as readColor demands it first. The true colour follows only
// for a colour by value, and a name only together with a true colour.
void KaDbTableCellStyle::writeColor(KaDbDxfFiler* pFiler, int code, const KaCmColor& color)
{
  pFiler->wrInt16(code, static_cast<KaInt16>(color.colorIndex()));
  if (color.isByColor())
  {
    pFiler->wrInt32(code + 358, static_cast<KaInt32>(color.color() & 0xFFFFFF));
    if (!color.colorName().isEmpty())
      pFiler->wrString(code + 368, color.getDictionaryKey());
  }
}

// With the default limit 65535 passes, while 65536 and -1 throw. As negative counts are refused,
// callers can cast the result to size_t without getting a huge size.
KaInt32 KaDbTableCellStyle::checkedCount(KaInt32 count, const wchar_t* what, KaInt32 limit)
{
  if (count < 0 || count > limit)
    throw KaError(eInvalidInput, KaString().format(L"%ls count %d out of range", what, int(count)));
  return count;
}

// withIdentity must match what the file holds at this place, since it decides whether a CELLSTYLE
// block is demanded after the format. With data flags of 0 only kind and the flags come from the
// file, and the rest keeps its defaults.
void KaDbTableCellStyle::dxfIn(KaDbDxfFiler* pFiler, bool withIdentity)
{
  *this = KaDbTableCellStyle();
  expectText(pFiler, 1, L"TABLEFORMAT_BEGIN");
  kind = readInt32(pFiler, 90);
  dataFlags = readInt16(pFiler, 170);
  if (dataFlags != 0)
  {
    overrides = readInt32(pFiler, 91);
    mergeFlags = readInt32(pFiler, 92);
    readColor(pFiler, 62, background);
    contentLayout = readInt32(pFiler, 93);
    dxfInContent(pFiler, content);
    marginOverrides = readInt16(pFiler, 171);
    if (marginOverrides != 0)
    {
      expectText(pFiler, 301, L"MARGIN");
      expectText(pFiler, 1, L"CELLMARGIN_BEGIN");
      // Six groups of the same code follow; a margin is known only by its place in the array.
      for (double& margin : margins)
        margin = readDouble(pFiler, 40);
      expectText(pFiler, 309, L"CELLMARGIN_END");
    }
    const KaInt32 count = checkedCount(readInt32(pFiler, 94), L"border");
    for (KaInt32 i = 0; i < count; ++i)
    {
      Border border;
      border.edge = readInt32(pFiler, 95);
      // A border with edge 0 has no GRIDFORMAT block. It still joins the list, so the count and
      // the positions are the same when written back.
      if (border.edge != 0)
      {
        expectText(pFiler, 302, L"GRIDFORMAT");
        expectText(pFiler, 1, L"GRIDFORMAT_BEGIN");
        border.overrides = readInt32(pFiler, 90);
        border.type = readInt32(pFiler, 91);
        readColor(pFiler, 62, border.color);
        border.lineWeight = readInt32(pFiler, 92);
        expect(pFiler, 340);
        border.linetype = pFiler->rdObjectId();
        border.invisible = readInt32(pFiler, 93);
        border.spacing = readDouble(pFiler, 40);
        expectText(pFiler, 309, L"GRIDFORMAT_END");
      }
      borders.push_back(border);
    }
  }
  expectText(pFiler, 309, L"TABLEFORMAT_END");
  named = withIdentity;
  if (withIdentity)
  {
    expectText(pFiler, 1, L"CELLSTYLE_BEGIN");
    id = readInt32(pFiler, 90);
    styleClass = readInt32(pFiler, 91);
    name = readText(pFiler, 300);
    expectText(pFiler, 309, L"CELLSTYLE_END");
  }
}

// Values behind a flag of 0 are not written even when set: margins filled in while marginOverrides
// is 0 do not reach the file.
void KaDbTableCellStyle::dxfOut(KaDbDxfFiler* pFiler, bool withIdentity) const
{
  pFiler->wrString(1, L"TABLEFORMAT_BEGIN");
  pFiler->wrInt32(90, kind);
  pFiler->wrInt16(170, dataFlags);
  if (dataFlags != 0)
  {
    pFiler->wrInt32(91, overrides);
    pFiler->wrInt32(92, mergeFlags);
    writeColor(pFiler, 62, background);
    pFiler->wrInt32(93, contentLayout);
    dxfOutContent(pFiler, content);
    pFiler->wrInt16(171, marginOverrides);
    if (marginOverrides != 0)
    {
      pFiler->wrString(301, L"MARGIN");
      pFiler->wrString(1, L"CELLMARGIN_BEGIN");
      for (double margin : margins)
        pFiler->wrDouble(40, margin);
      pFiler->wrString(309, L"CELLMARGIN_END");
    }
    pFiler->wrInt32(94, static_cast<KaInt32>(borders.size()));
    for (const Border& border : borders)
    {
      pFiler->wrInt32(95, border.edge);
      // The reader takes no block after an edge of 0, so none may be written.
      if (border.edge == 0)
        continue;
      pFiler->wrString(302, L"GRIDFORMAT");
      pFiler->wrString(1, L"GRIDFORMAT_BEGIN");
      pFiler->wrInt32(90, border.overrides);
      pFiler->wrInt32(91, border.type);
      writeColor(pFiler, 62, border.color);
      pFiler->wrInt32(92, border.lineWeight);
      pFiler->wrObjectId(340, border.linetype);
      pFiler->wrInt32(93, border.invisible);
      pFiler->wrDouble(40, border.spacing);
      pFiler->wrString(309, L"GRIDFORMAT_END");
    }
  }
  pFiler->wrString(309, L"TABLEFORMAT_END");
  if (withIdentity)
  {
    pFiler->wrString(1, L"CELLSTYLE_BEGIN");
    pFiler->wrInt32(90, id);
    pFiler->wrInt32(91, styleClass);
    pFiler->wrString(300, name);
    pFiler->wrString(309, L"CELLSTYLE_END");
  }
}

// The fields and conditions are those of dxfIn. Without tags, one value too many or too few shifts
// everything read after it.
void KaDbTableCellStyle::dwgIn(KaDbDwgFiler* pFiler, bool withIdentity)
{
  *this = KaDbTableCellStyle();
  kind = pFiler->rdInt32();
  dataFlags = pFiler->rdInt16();
  if (dataFlags != 0)
  {
    overrides = pFiler->rdInt32();
    mergeFlags = pFiler->rdInt32();
    background.dwgInAsTrueColor(pFiler);
    contentLayout = pFiler->rdInt32();
    dwgInContent(pFiler, content);
    marginOverrides = pFiler->rdInt16();
    if (marginOverrides != 0)
      for (double& margin : margins)
        margin = pFiler->rdDouble();
    const KaInt32 count = checkedCount(pFiler->rdInt32(), L"border");
    for (KaInt32 i = 0; i < count; ++i)
    {
      Border border;
      border.edge = pFiler->rdInt32();
      if (border.edge != 0)
      {
        border.overrides = pFiler->rdInt32();
        border.type = pFiler->rdInt32();
        border.color.dwgInAsTrueColor(pFiler);
        border.lineWeight = pFiler->rdInt32();
        // Read as a hard pointer because dwgOut writes it as one; the two must change together.
        border.linetype = pFiler->rdHardPointerId();
        border.invisible = pFiler->rdInt32();
        border.spacing = pFiler->rdDouble();
      }
      borders.push_back(border);
    }
  }
  named = withIdentity;
  if (withIdentity)
  {
    id = pFiler->rdInt32();
    styleClass = pFiler->rdInt32();
    name = pFiler->rdString();
  }
}

// The named member is not consulted here or in dxfOut: only withIdentity decides whether id, class
// and name are written.
void KaDbTableCellStyle::dwgOut(KaDbDwgFiler* pFiler, bool withIdentity) const
{
  pFiler->wrInt32(kind);
  pFiler->wrInt16(dataFlags);
  if (dataFlags != 0)
  {
    pFiler->wrInt32(overrides);
    pFiler->wrInt32(mergeFlags);
    background.dwgOutAsTrueColor(pFiler);
    pFiler->wrInt32(contentLayout);
    dwgOutContent(pFiler, content);
    pFiler->wrInt16(marginOverrides);
    if (marginOverrides != 0)
      for (double margin : margins)
        pFiler->wrDouble(margin);
    pFiler->wrInt32(static_cast<KaInt32>(borders.size()));
    for (const Border& border : borders)
    {
      pFiler->wrInt32(border.edge);
      if (border.edge == 0)
        continue;
      pFiler->wrInt32(border.overrides);
      pFiler->wrInt32(border.type);
      border.color.dwgOutAsTrueColor(pFiler);
      pFiler->wrInt32(border.lineWeight);
      pFiler->wrHardPointerId(border.linetype);
      pFiler->wrInt32(border.invisible);
      pFiler->wrDouble(border.spacing);
    }
  }
  if (withIdentity)
  {
    pFiler->wrInt32(id);
    pFiler->wrInt32(styleClass);
    pFiler->wrString(name);
  }
}

// Sets all fields of c, as the DXF reader does, and takes no count or flag into account: the
// length is the same for every content format apart from its string and colour.
void KaDbTableCellStyle::dwgInContent(KaDbDwgFiler* pFiler, ContentFormat& c)
{
  c.overrides = pFiler->rdInt32();
  c.flags = pFiler->rdInt32();
  c.dataType = pFiler->rdInt32();
  c.unitType = pFiler->rdInt32();
  c.format = pFiler->rdString();
  c.rotation = pFiler->rdDouble();
  c.blockScale = pFiler->rdDouble();
  c.alignment = pFiler->rdInt32();
  c.color.dwgInAsTrueColor(pFiler);
  c.textStyle = pFiler->rdHardPointerId();
  c.textHeight = pFiler->rdDouble();
}

void KaDbTableCellStyle::dwgOutContent(KaDbDwgFiler* pFiler, const ContentFormat& c)
{
  pFiler->wrInt32(c.overrides);
  pFiler->wrInt32(c.flags);
  pFiler->wrInt32(c.dataType);
  pFiler->wrInt32(c.unitType);
  pFiler->wrString(c.format);
  pFiler->wrDouble(c.rotation);
  pFiler->wrDouble(c.blockScale);
  pFiler->wrInt32(c.alignment);
  c.color.dwgOutAsTrueColor(pFiler);
  pFiler->wrHardPointerId(c.textStyle);
  pFiler->wrDouble(c.textHeight);
}
