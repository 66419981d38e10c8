/*
 * Keeps a table style as three rows (data, title, header) with an optional set of cell styles
 * beside them, and files it to DWG and DXF. The class description sends filing to the body
 * functions: DWG files from 2010 hold cell styles, older ones hold the rows, and other DWG filers
 * carry both. Reading cell styles also fills the rows, while writing them for a style that has
 * none builds them from its cell style map or else from the rows. DXF groups are taken in
 * dxfReadOwn, whose row counter and head flag dxfInFields must reset first. The public getters and
 * setters work on the same rows.
 */
#include "KaDbTableStyle.h"
#include "KaDbTableStyleImpl.h"

#include "KaDbCellStyleMap.h"
#include "KaDbDictionary.h"

#include "KaDbAuditInfo.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"

#include <algorithm>
#include <cmath>

namespace
{
using Impl = KaDbTableStyleImpl;
// Names the object in warnings and audit findings.
constexpr const wchar_t* kName = L"TABLESTYLE";
// In the order of m_rows, so a row's index gives its name: 0 is the data row, 1 the title, 2 the
// header.
constexpr const wchar_t* kRowNames[] = {L"data row", L"title row", L"header row"};

// Declared ahead because the class description below takes their addresses before their bodies
// come.
KaResult dwgInBody(KaDbTableStyle* pStyle, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbTableStyle* pStyle, KaDbDwgFiler* pFiler);
void dxfOutBody(const KaDbTableStyle* pStyle, KaDbDxfFiler* pFiler);
} // namespace

// DXF: version, description, flow, flags, margins, title and header shown (280 twice: by place), then per
// row (data, title, header) its text style by name, height, alignment, colours, fill, value format and six
// borders; DWG: the same values in the order of 2004 and 2007 files, colours in full, the text style by
// reference.
template <>
struct KaDbClassDescription<KaDbTableStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbTableStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The DXF read handler is null because the groups depend on what came before them; dxfReadOwn
  // takes them one by one with that state.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbTableStyle"), kaCustom<KaDbTableStyle>("body", dwgInBody, dwgOutBody, nullptr, dxfOutBody));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbTableStyle, KaDbObject, L"AcDbTableStyle", L"TABLESTYLE", KaDb::kDHL_2004, 0, 4095,
                             L"ObjectDBX Classes")

namespace
{
// Gives a null pointer when there is no database, when opening the table fails or when it is of
// another class, so callers test the result and go on with a null text style.
KaDbSymbolTablePtr textStyles(KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbSymbolTablePtr();
  try
  {
    return KaDbSymbolTable::cast(pDb->getTextStyleTableId().openObject(KaDb::kForRead).get());
  }
  catch (const KaError&)
  {
    return KaDbSymbolTablePtr();
  }
}

// The name of the live record comes first, so a renamed text style is written under its present
// name. Without a usable record the name kept from DXF serves, and with neither the answer is
// Standard.
KaString textStyleNameOf(const Impl::Row& row)
{
  if (!row.textStyle.isNull() && !row.textStyle.isErased())
  {
    KaDbObjectPtr p = row.textStyle.openObject(KaDb::kForRead);
    if (KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(p.get()); !pRecord.isNull())
      return pRecord->getName();
  }
  return row.textStyleName.isEmpty() ? KaString(L"Standard") : row.textStyleName;
}

// DXF holds colour numbers only: a true colour goes as its nearest number, named.
KaInt16 dxfColorIndex(const KaDbTableStyle* pStyle, const KaCmColor& color, int row, const wchar_t* what)
{
  const KaInt16 index = static_cast<KaInt16>(color.colorIndex());
  // The warning names the row and the part, so one style can give several: text, fill and each of
  // the six borders are passed here separately.
  if (color.isByColor())
    kaEntityWarn(pStyle, kName,
                 KaString().format(L"the true colour of the %ls %ls written as colour %d, DXF holds colour numbers only",
                                   kRowNames[row], what, int(index)));
  return index;
}

// Declared ahead because dxfOutBody asks for the map before the function's body comes.
KaDbCellStyleMapPtr roundTripMap(const KaDbTableStyle* pStyle);
// The names under which the three rows appear among cell styles, again in the order of m_rows;
// reading matches on them and writing gives them out.
constexpr const wchar_t* kRowStyleNames[] = {L"_DATA", L"_TITLE", L"_HEADER"};

void dxfOutBody(const KaDbTableStyle* pStyle, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pStyle);
  // Cell styles have no groups of their own in this output. The three named after rows are written
  // from m_rows below, so a warning is due just for the others, and for those only when no cell
  // style map is attached to the style.
  if (p->m_hasCellStyles && roundTripMap(pStyle).isNull())
    for (const auto& entry : p->m_cellStyles)
    {
      const auto& style = entry.second;
      if (std::none_of(std::begin(kRowStyleNames), std::end(kRowStyleNames),
                       [&](const wchar_t* name) { return style.name.iCompare(name) == 0; }))
        kaEntityWarn(pStyle, kName,
                     L"cell style \"" + style.name + L"\" left out, DXF keeps only the data, title and header rows");
    }
  // The version must go before the description: the reader tells this 280 from the title flag's
  // 280 by whether a head value has come yet.
  if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    pFiler->wrInt8(280, static_cast<KaInt8>(p->m_version));
  pFiler->wrString(3, p->m_description);
  pFiler->wrInt16(70, p->m_flowDirection);
  pFiler->wrInt16(71, p->m_flags);
  pFiler->wrDouble(40, p->m_horzMargin);
  pFiler->wrDouble(41, p->m_vertMargin);
  pFiler->wrInt8(280, p->m_titleSuppressed ? 1 : 0);
  pFiler->wrInt8(281, p->m_headerSuppressed ? 1 : 0);
  // The text style name has to lead each row, since the reader moves on to the next row at group
  // 7.
  for (int r = 0; r < 3; ++r)
  {
    const Impl::Row& row = p->m_rows[r];
    pFiler->wrName(7, textStyleNameOf(row));
    pFiler->wrDouble(140, row.textHeight);
    pFiler->wrInt16(170, row.alignment);
    pFiler->wrInt16(62, dxfColorIndex(pStyle, row.textColor, r, L"text"));
    pFiler->wrInt16(63, dxfColorIndex(pStyle, row.fillColor, r, L"fill"));
    pFiler->wrInt8(283, row.fillOn ? 1 : 0);
    // The same limit as rowFormats sets for DWG, so both formats drop the value format for
    // versions before 2007.
    if (pFiler->dwgVersion() >= KaDb::kDHL_2007)
    {
      pFiler->wrInt32(90, row.dataType);
      pFiler->wrInt32(91, row.unitType);
      pFiler->wrString(1, row.format);
    }
    // A border's index is added to three base codes: border 2 goes out as 276, 286 and 66, and the
    // last, border 5, as 279, 289 and 69.
    for (int b = 0; b < 6; ++b)
    {
      pFiler->wrInt16(274 + b, row.borders[b].lineWeight);
      pFiler->wrInt8(284 + b, row.borders[b].visible ? 1 : 0);
      pFiler->wrInt16(64 + b, dxfColorIndex(pStyle, row.borders[b].color, r, L"border"));
    }
  }
}

// DWG files from 2010 give the style as cell styles; the other filers keep the rows and the cell styles.
bool cellStyleForm(const KaDbDwgFiler* pFiler)
{
  return pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() >= KaDb::kDHL_2010;
}

// Colours of the rows: the file's own form in 2004 and 2007 files; those older files that newer programs
// save hold them in full, as every other filer does.
void dwgInRowColor(KaCmColor& color, KaDbDwgFiler* pFiler)
{
  // Both conditions are needed: a filer that is not a file takes the other branch whatever version
  // it reports.
  if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() < KaDb::kDHL_2004)
    color.dwgInAsTrueColor(pFiler);
  else
    kaEntityDwgInStyleColor(color, pFiler);
}

void dwgOutRowColor(const KaCmColor& color, KaDbDwgFiler* pFiler)
{
  // The same test as in dwgInRowColor, so a colour is read back in the form it was written.
  if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() < KaDb::kDHL_2004)
    color.dwgOutAsTrueColor(pFiler);
  else
    kaEntityDwgOutStyleColor(color, pFiler);
}

// The value format of rows: 2007 files on.
bool rowFormats(const KaDbDwgFiler* pFiler)
{
  // The filer type is not asked, so copies and undo also follow the version their filer reports.
  return pFiler->dwgVersion() >= KaDb::kDHL_2007;
}

// Reads by position, so the order and the version conditions must stay those of dwgOutRows; a
// value added to one needs its counterpart in the other.
KaResult dwgInRows(Impl* p, KaDbDwgFiler* pFiler)
{
  p->m_description = pFiler->rdString();
  p->m_flowDirection = pFiler->rdInt16();
  p->m_flags = pFiler->rdInt16();
  p->m_horzMargin = pFiler->rdDouble();
  p->m_vertMargin = pFiler->rdDouble();
  p->m_titleSuppressed = pFiler->rdBool();
  p->m_headerSuppressed = pFiler->rdBool();
  for (Impl::Row& row : p->m_rows)
  {
    row.textStyle = pFiler->rdHardPointerId();
    // The reference now decides the text style. A name left from an earlier state would otherwise
    // come back from textStyleNameOf whenever the reference is null.
    row.textStyleName = KaString();
    row.textHeight = pFiler->rdDouble();
    row.alignment = pFiler->rdInt16();
    dwgInRowColor(row.textColor, pFiler);
    dwgInRowColor(row.fillColor, pFiler);
    row.fillOn = pFiler->rdBool();
    for (Impl::Border& border : row.borders)
    {
      border.lineWeight = pFiler->rdInt16();
      border.visible = pFiler->rdBool();
      dwgInRowColor(border.color, pFiler);
    }
    // When the version has no value format these three fields are not touched and keep what the
    // row held before.
    if (rowFormats(pFiler))
    {
      row.dataType = pFiler->rdInt32();
      row.unitType = pFiler->rdInt32();
      row.format = pFiler->rdString();
    }
  }
  return eOk;
}

// The counterpart of dwgInRows, value for value: the head, then for each row its own values, its
// six borders and last the value format where the version has one.
void dwgOutRows(const Impl* p, KaDbDwgFiler* pFiler)
{
  pFiler->wrString(p->m_description);
  pFiler->wrInt16(p->m_flowDirection);
  pFiler->wrInt16(p->m_flags);
  pFiler->wrDouble(p->m_horzMargin);
  pFiler->wrDouble(p->m_vertMargin);
  pFiler->wrBool(p->m_titleSuppressed);
  pFiler->wrBool(p->m_headerSuppressed);
  for (const Impl::Row& row : p->m_rows)
  {
    pFiler->wrHardPointerId(row.textStyle);
    pFiler->wrDouble(row.textHeight);
    pFiler->wrInt16(row.alignment);
    dwgOutRowColor(row.textColor, pFiler);
    dwgOutRowColor(row.fillColor, pFiler);
    pFiler->wrBool(row.fillOn);
    for (const Impl::Border& border : row.borders)
    {
      pFiler->wrInt16(border.lineWeight);
      pFiler->wrBool(border.visible);
      dwgOutRowColor(border.color, pFiler);
    }
    if (rowFormats(pFiler))
    {
      pFiler->wrInt32(row.dataType);
      pFiler->wrInt32(row.unitType);
      pFiler->wrString(row.format);
    }
  }
}

// Builds the cell style that stands for row r when a style without cell styles goes to a DWG file
// from 2010. rowOfCellStyle is the way back, so the meaning of edges, margins and fill has to
// agree between the two.
KaDbTableCellStyle cellStyleOfRow(const Impl* p, int r)
{
  const Impl::Row& row = p->m_rows[r];
  KaDbTableCellStyle style;
  style.kind = 5;
  style.mergeFlags = r == 1 ? 32768 : 0;
  // A row without fill is told by the colour none, which rowOfCellStyle turns back into fillOn
  // being false; the fill colour such a row still holds is not carried over.
  style.background = row.fillOn ? row.fillColor : KaCmColor(KaCmEntityColor::kNone);
  style.content.dataType = row.dataType;
  style.content.unitType = row.unitType;
  style.content.format = row.format;
  style.content.alignment = row.alignment;
  style.content.color = row.textColor;
  style.content.textStyle = row.textStyle;
  style.content.textHeight = row.textHeight;
  style.marginOverrides = 1;
  // The first two places are what rowOfCellStyle reads back, vertical before horizontal. The last
  // two are three times a margin: with both margins at 0.06 the list is 0.06 four times and then
  // 0.18 twice.
  style.margins = {p->m_vertMargin, p->m_horzMargin, p->m_vertMargin, p->m_horzMargin, 3.0 * p->m_horzMargin,
                   3.0 * p->m_vertMargin};
  for (int b = 0; b < 6; ++b)
  {
    KaDbTableCellStyle::Border border;
    // One bit for each border, from 1 for border 0 to 32 for border 5.
    border.edge = 1 << b;
    border.color = row.borders[b].color;
    border.lineWeight = row.borders[b].lineWeight;
    // The row stores whether a border shows, the cell style whether it is hidden, so the value is
    // turned round here and again on reading.
    border.invisible = row.borders[b].visible ? 0 : 1;
    style.borders.push_back(border);
  }
  style.named = true;
  // Title is 1, header is 2 and data is 3, the same numbers dwgOutCellStyles gives as keys when it
  // lists the rows in that order.
  style.id = r == 0 ? 3 : r;
  style.styleClass = 1;
  style.name = kRowStyleNames[r];
  return style;
}

// Copies into row r what a row can hold of a cell style, so that the getters, DXF and older DWG
// files have values to work with. Borders the style does not list keep their present values.
void rowOfCellStyle(Impl* p, int r, const KaDbTableCellStyle& style)
{
  Impl::Row& row = p->m_rows[r];
  row.fillOn = !style.background.isNone();
  // With no fill the row keeps its former fill colour instead of taking the colour none.
  if (row.fillOn)
    row.fillColor = style.background;
  row.dataType = style.content.dataType;
  row.unitType = style.content.unitType;
  row.format = style.content.format;
  row.alignment = static_cast<KaInt16>(style.content.alignment);
  row.textColor = style.content.color;
  row.textStyle = style.content.textStyle;
  row.textStyleName = KaString();
  row.textHeight = style.content.textHeight;
  for (const KaDbTableCellStyle::Border& border : style.borders)
    for (int b = 0; b < 6; ++b)
      if (border.edge == (1 << b))
      {
        row.borders[b].color = border.color;
        row.borders[b].lineWeight = static_cast<KaInt16>(border.lineWeight);
        row.borders[b].visible = border.invisible == 0;
      }
  // The margins belong to the whole table style and not to a row, so one row has to supply them:
  // the data row, and only if its cell style states margins of its own.
  if (r == 0 && style.marginOverrides != 0)
  {
    p->m_vertMargin = style.margins[0];
    p->m_horzMargin = style.margins[1];
  }
}

// The style's cell style map (what DXF files keep of the form of 2010), when it has one.
KaDbCellStyleMapPtr roundTripMap(const KaDbTableStyle* pStyle)
{
  // Every way of not finding the map ends in a null pointer: no extension dictionary, an erased
  // object, an object of another class, no entry under the key, or an error while opening. Callers
  // then go by the rows.
  const KaDbObjectId dictId = pStyle->extensionDictionary();
  if (dictId.isNull() || dictId.isErased())
    return KaDbCellStyleMapPtr();
  try
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForRead).get());
    if (pDict.isNull())
      return KaDbCellStyleMapPtr();
    const KaDbObjectId mapId = pDict->getAt(KaDbCellStyleMap::kRoundTripKey);
    if (mapId.isNull() || mapId.isErased())
      return KaDbCellStyleMapPtr();
    return KaDbCellStyleMap::cast(mapId.openObject(KaDb::kForRead).get());
  }
  catch (const KaError&)
  {
    return KaDbCellStyleMapPtr();
  }
}

// The cell style of the whole table, for a style that has neither read one nor keeps one in its
// map. Its id 4 follows the 1 to 3 of the rows, and its name is the one looked for in the map.
KaDbTableCellStyle defaultTableCellStyle()
{
  KaDbTableCellStyle style;
  style.background = KaCmColor(KaCmEntityColor::kNone);
  style.named = true;
  style.id = 4;
  style.styleClass = 2;
  style.name = L"Table";
  return style;
}

// The form of 2010: version, description, two flags, the whole table's cell style, then the cell styles
// by key; each cell style with its id, class and name.
KaResult dwgInCellStyles(Impl* p, KaDbDwgFiler* pFiler)
{
  // The values are read by position in the order dwgOutCellStyles writes them. Flow direction,
  // flags and the two suppressed rows are not in this form and keep the values they had.
  p->m_version = pFiler->rdUInt8();
  p->m_description = pFiler->rdString();
  p->m_cellFlowFlags = pFiler->rdInt32();
  p->m_cellFlags = pFiler->rdInt32();
  p->m_tableCellStyle.dwgIn(pFiler, true);
  const KaInt32 count = pFiler->rdInt32();
  // Checked before the list is sized by it, so a negative or huge count from a damaged file does
  // not become an allocation.
  if (count < 0 || count > 0xFFFF)
    return eMakeMeProxy;
  p->m_cellStyles.assign(static_cast<size_t>(count), {});
  for (auto& [key, style] : p->m_cellStyles)
  {
    key = pFiler->rdInt32();
    style.dwgIn(pFiler, true);
  }
  p->m_template = pFiler->rdHardPointerId();
  // From here on the style is written from these cell styles and no longer from ones made of the
  // rows.
  p->m_hasCellStyles = true;
  // Fills the rows from the cell styles of the matching names. A row whose name is not found stays
  // as it was, and if a name occurs twice the later style is applied over the earlier one.
  for (int r = 0; r < 3; ++r)
    for (const auto& [key, style] : p->m_cellStyles)
      if (style.name.iCompare(kRowStyleNames[r]) == 0)
        rowOfCellStyle(p, r, style);
  return eOk;
}

// Cell styles the style holds are written as they are. Otherwise they are made for this write
// alone, in local copies, and the style itself is not changed by being saved.
void dwgOutCellStyles(const KaDbTableStyle* pStyle, const Impl* p, KaDbDwgFiler* pFiler)
{
  KaDbTableCellStyle table = p->m_tableCellStyle;
  std::vector<std::pair<KaInt32, KaDbTableCellStyle>> styles = p->m_cellStyles;
  if (!p->m_hasCellStyles)
  {
    // These values have no place in this form, so they are named when they differ from the
    // defaults; a style that uses none of them is written without a warning.
    if (p->m_flowDirection != 0 || p->m_flags != 0 || p->m_titleSuppressed || p->m_headerSuppressed)
      kaEntityWarn(pStyle, kName,
                   KaString().format(L"flow direction %d, flags %d and suppressed title and header rows (%d, %d) left "
                                     L"out, the cell styles of DWG files from 2010 hold none of them",
                                     int(p->m_flowDirection), int(p->m_flags), int(p->m_titleSuppressed),
                                     int(p->m_headerSuppressed)));
    table = defaultTableCellStyle();
    styles.clear();
    // The map is preferred to the rows because it can hold more than three cell styles.
    if (KaDbCellStyleMapPtr pMap = roundTripMap(pStyle); !pMap.isNull())
    {
      for (const KaDbTableCellStyle& style : pMap->cellStyles())
        if (style.name.iCompare(L"Table") == 0)
          table = style;
        else
          styles.emplace_back(style.id, style);
    }
    else
    {
      const int order[] = {1, 2, 0}; // title, header, data: their keys 1 to 3
      for (int r : order)
        styles.emplace_back(static_cast<KaInt32>(styles.size() + 1), cellStyleOfRow(p, r));
    }
  }
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_version));
  pFiler->wrString(p->m_description);
  pFiler->wrInt32(p->m_cellFlowFlags);
  pFiler->wrInt32(p->m_cellFlags);
  table.dwgOut(pFiler, true);
  pFiler->wrInt32(static_cast<KaInt32>(styles.size()));
  for (const auto& [key, style] : styles)
  {
    pFiler->wrInt32(key);
    style.dwgOut(pFiler, true);
  }
  pFiler->wrHardPointerId(p->m_template);
}

// Copies, undo and clones keep the form of 2010 beside the rows.
void dwgOutCopyCellStyles(const Impl* p, KaDbDwgFiler* pFiler)
{
  // This block follows directly on dwgOutRows in the same stream. The flag after the version tells
  // the reader whether more is to come, so a style without cell styles costs just these two
  // values.
  pFiler->wrInt16(p->m_version);
  pFiler->wrBool(p->m_hasCellStyles);
  if (!p->m_hasCellStyles)
    return;
  pFiler->wrInt32(p->m_cellFlowFlags);
  pFiler->wrInt32(p->m_cellFlags);
  p->m_tableCellStyle.dwgOut(pFiler, true);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_cellStyles.size()));
  for (const auto& [key, style] : p->m_cellStyles)
  {
    pFiler->wrInt32(key);
    style.dwgOut(pFiler, true);
  }
  pFiler->wrHardPointerId(p->m_template);
}

// Reads what dwgOutCopyCellStyles wrote and must keep to its order, including the early end when
// the flag is false.
void dwgInCopyCellStyles(Impl* p, KaDbDwgFiler* pFiler)
{
  p->m_version = pFiler->rdInt16();
  p->m_hasCellStyles = pFiler->rdBool();
  // Cleared before the flag is tested, so undoing to a state without cell styles does not leave
  // the later ones in the list.
  p->m_cellStyles.clear();
  if (!p->m_hasCellStyles)
    return;
  p->m_cellFlowFlags = pFiler->rdInt32();
  p->m_cellFlags = pFiler->rdInt32();
  p->m_tableCellStyle.dwgIn(pFiler, true);
  // The count passes through checkedCount before the list is sized by it.
  const KaInt32 count = KaDbTableCellStyle::checkedCount(pFiler->rdInt32(), L"cell style");
  p->m_cellStyles.assign(static_cast<size_t>(count), {});
  for (auto& [key, style] : p->m_cellStyles)
  {
    key = pFiler->rdInt32();
    style.dwgIn(pFiler, true);
  }
  p->m_template = pFiler->rdHardPointerId();
}

KaResult dwgInBody(KaDbTableStyle* pStyle, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pStyle);
  if (cellStyleForm(pFiler))
    return dwgInCellStyles(p, pFiler);
  // The rows come first for every filer that gets here; the cell styles follow only for filers
  // that are not files, in step with dwgOutBody. If the rows fail, nothing more is read.
  const KaResult res = dwgInRows(p, pFiler);
  if (res == eOk && pFiler->filerType() != KaDb::kFileFiler)
    dwgInCopyCellStyles(p, pFiler);
  return res;
}

void dwgOutBody(const KaDbTableStyle* pStyle, KaDbDwgFiler* pFiler)
{
  if (cellStyleForm(pFiler))
    dwgOutCellStyles(pStyle, Impl::getImpl(pStyle), pFiler);
  else
  {
    dwgOutRows(Impl::getImpl(pStyle), pFiler);
    // A file of the older form ends after the rows, so the extra block must not go into it.
    if (pFiler->filerType() != KaDb::kFileFiler)
      dwgOutCopyCellStyles(Impl::getImpl(pStyle), pFiler);
  }
}
} // namespace

KaDbTableStyleImpl* KaDbTableStyleImpl::getImpl(const KaDbTableStyle* pObject)
{
  // The cast holds because the constructor of KaDbTableStyle creates a record of this class.
  return static_cast<KaDbTableStyleImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbTableStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbTableStyle>(this, pFiler, groupCode, pData);
}

// Groups in file order: a 280 before the style's first value is its version, after them the title's
// flag; each 7 begins the next row (a fourth is read into nothing, named).
bool KaDbTableStyleImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  Row spare;
  // Before the first group 7 the counter is -1 and row values go to the data row. From a fourth
  // row on they go to the spare row, which is dropped on return, so the groups are still consumed
  // and cannot overwrite a real row.
  Row* pRow = m_readRow < 0 ? &m_rows[0] : m_readRow < 3 ? &m_rows[m_readRow] : &spare;
  switch (groupCode)
  {
  case 280:
    // With groups 280, 3, 280 the first sets the version, group 3 marks the head as seen, and the
    // second 280 sets the title flag. A file that has no version before the description gives just
    // the title flag.
    if (m_readHeadSeen)
      m_titleSuppressed = pFiler->rdInt8() != 0;
    else
      m_version = pFiler->rdInt8();
    return true;
  case 281:
    m_headerSuppressed = pFiler->rdInt8() != 0;
    return true;
  case 3:
    // Groups 3, 70, 71, 40, 41 and 7 all set this mark, so a 280 is understood rightly even if the
    // description is missing.
    m_readHeadSeen = true;
    m_description = pFiler->rdString();
    return true;
  case 70:
    m_readHeadSeen = true;
    m_flowDirection = pFiler->rdInt16();
    return true;
  case 71:
    m_readHeadSeen = true;
    m_flags = pFiler->rdInt16();
    return true;
  case 40:
    m_readHeadSeen = true;
    m_horzMargin = pFiler->rdDouble();
    return true;
  case 41:
    m_readHeadSeen = true;
    m_vertMargin = pFiler->rdDouble();
    return true;
  case 7:
  {
    m_readHeadSeen = true;
    // The counter goes from -1 to 0 at the first name, so the values after it belong to the data
    // row.
    ++m_readRow;
    // Read before the row count is tested, because the value has to be taken from the filer even
    // when it is not kept.
    const KaString name = pFiler->rdString();
    if (m_readRow >= 3)
    {
      if (KaDbHostAppServices* pHost = pFiler->database() ? pFiler->database()->appServices() : nullptr)
        pHost->warning(KaString(kName) + L" handle " + m_id.getHandle().ascii() +
                       L": a fourth row's values left out, a table style has three");
      return true;
    }
    Row& row = m_rows[m_readRow];
    // The name is kept beside the reference, so textStyleNameOf can still give it when the text
    // style cannot be found in the drawing.
    row.textStyleName = name;
    // The object may not be in a database yet while it is being read; the filer's database is then
    // asked.
    KaDbSymbolTablePtr pTable = textStyles(database() ? database() : pFiler->database());
    row.textStyle = pTable.isNull() ? KaDbObjectId() : pTable->getAt(name);
    return true;
  }
  case 140:
    pRow->textHeight = pFiler->rdDouble();
    return true;
  case 170:
    pRow->alignment = pFiler->rdInt16();
    return true;
  case 62:
    pRow->textColor.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16()));
    return true;
  case 63:
    pRow->fillColor.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16()));
    return true;
  case 283:
    pRow->fillOn = pFiler->rdInt8() != 0;
    return true;
  case 90:
    pRow->dataType = pFiler->rdInt32();
    return true;
  case 91:
    pRow->unitType = pFiler->rdInt32();
    return true;
  case 1:
    pRow->format = pFiler->rdString();
    return true;
  default:
    break;
  }
  // The border's index is the distance from the base code: 276 sets the lineweight of border 2,
  // 286 its visibility and 66 its colour. A code outside the three ranges is refused without its
  // value being read.
  if (groupCode >= 274 && groupCode <= 279)
    pRow->borders[groupCode - 274].lineWeight = pFiler->rdInt16();
  else if (groupCode >= 284 && groupCode <= 289)
    pRow->borders[groupCode - 284].visible = pFiler->rdInt8() != 0;
  else if (groupCode >= 64 && groupCode <= 69)
    pRow->borders[groupCode - 64].color.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16()));
  else
    return false;
  return true;
}

namespace
{
// Reports a value outside low to high, both included, and replaces it only when the audit is to
// fix errors, so a plain check changes nothing.
void auditChoice(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const KaString& what, KaInt16& value, int low,
                 int high, KaInt16 replacement)
{
  if (value >= low && value <= high)
    return;
  kaEntityAuditFinding(pAudit, id, kName, KaString().format(L"%ls %d", what.c_str(), int(value)),
                       KaString().format(L"not in [%d, %d]", low, high), KaString().format(L"set to %d", int(replacement)));
  if (pAudit->fixErrors())
    value = replacement;
}
} // namespace

void KaDbTableStyleImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  const KaDbObjectId id = m_id;
  // The margins need just a lower limit, so the upper one is set far beyond any usable size.
  constexpr double kBig = 1e300;
  auditChoice(pAudit, id, L"flow direction", m_flowDirection, 0, 1, 0);
  kaEntityAuditReal(pAudit, id, kName, L"horizontal cell margin", m_horzMargin, 0.0, kBig, 0.06);
  kaEntityAuditReal(pAudit, id, kName, L"vertical cell margin", m_vertMargin, 0.0, kBig, 0.06);
  for (int r = 0; r < 3; ++r)
  {
    Row& row = m_rows[r];
    const KaString rowName(kRowNames[r]);
    auditChoice(pAudit, id, rowName + L" alignment", row.alignment, 1, 9, 1);
    // Written as a negation so that NaN, for which every comparison is false, is found as well as
    // zero, negative and infinite heights.
    if (!(std::isfinite(row.textHeight) && row.textHeight > 0.0))
    {
      kaEntityAuditFinding(pAudit, id, kName, rowName + L" text height " + kaEntityText(row.textHeight),
                           KaString(L"not above 0"), KaString(L"set to 0.18"));
      if (pAudit->fixErrors())
        row.textHeight = 0.18;
    }
    // The range is the one isLineWeight applies to the setter, and the replacement is the value
    // gridLineWeight returns for an unknown line.
    for (Border& border : row.borders)
      auditChoice(pAudit, id, rowName + L" border lineweight", border.lineWeight, -3, 211, -2);
  }
}

KaDbTableStyle::KaDbTableStyle() : KaDbObject(new KaDbTableStyleImpl)
{
  // Gives the fill colour the same start as initTableStyle does; whether the fill shows is a
  // separate flag and is not set here.
  for (Impl::Row& row : Impl::getImpl(this)->m_rows)
    row.fillColor.setColorIndex(7);
}

KaResult KaDbTableStyle::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbTableStyle::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbTableStyle::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // The reading state stays in the record between calls. Without this reset a second read would
  // start with the counter at 2 or more, and its first group 7 would already count as a fourth
  // row.
  p->m_readHeadSeen = false;
  p->m_readRow = -1;
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbTableStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

namespace
{
// Turns the public row kind into its place in m_rows. The result -1 for an unknown kind is what
// the setters refuse and what the getters raise to 0.
int rowIndex(KaDbTableStyle::RowType row)
{
  switch (row)
  {
  case KaDbTableStyle::kDataRow:
    return 0;
  case KaDbTableStyle::kTitleRow:
    return 1;
  case KaDbTableStyle::kHeaderRow:
    return 2;
  default:
    return -1;
  }
}

// Tests the range alone, so a number between two standard lineweights passes too.
bool isLineWeight(int weight)
{
  return weight >= -3 && weight <= 211;
}
} // namespace

void KaDbTableStyle::initTableStyle(int measurement)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Only 1 selects the metric sizes; any other value gives the inch sizes.
  const bool metric = measurement == 1;
  p->m_version = 0;
  p->m_description = KaString(L"Standard");
  p->m_flowDirection = kTopToBottom;
  p->m_flags = 0;
  p->m_horzMargin = p->m_vertMargin = metric ? 1.5 : 0.06;
  p->m_titleSuppressed = p->m_headerSuppressed = false;
  // Stays null when there is no database or no text style table; the name stored with each row
  // then still answers for it.
  KaDbObjectId standard;
  if (KaDbSymbolTablePtr pTable = textStyles(database()); !pTable.isNull())
    standard = pTable->getAt(L"Standard");
  // Both lists are in the order of m_rows, so the middle entry is the title's: 6.0 high in metric,
  // 0.25 otherwise.
  const double heights[] = {metric ? 4.5 : 0.18, metric ? 6.0 : 0.25, metric ? 4.5 : 0.18};
  const KaInt16 alignments[] = {kTopCenter, kMiddleCenter, kMiddleCenter};
  for (int r = 0; r < 3; ++r)
  {
    // Starting from a new row returns whatever is not set below, such as borders, text colour and
    // value format, to its defaults.
    Impl::Row row;
    row.textStyle = standard;
    row.textStyleName = KaString(L"Standard");
    row.textHeight = heights[r];
    row.alignment = alignments[r];
    row.fillColor.setColorIndex(7);
    p->m_rows[r] = row;
  }
}

KaString KaDbTableStyle::description() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_description;
}

void KaDbTableStyle::setDescription(const KaString& description)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_description = description;
}

KaDbTableStyle::FlowDirection KaDbTableStyle::flowDirection() const
{
  assertReadEnabled();
  return static_cast<FlowDirection>(Impl::getImpl(this)->m_flowDirection);
}

KaResult KaDbTableStyle::setFlowDirection(FlowDirection direction)
{
  // Tested before the object is marked for writing, so a refused call leaves it untouched.
  if (direction != kTopToBottom && direction != kBottomToTop)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_flowDirection = static_cast<KaInt16>(direction);
  return eOk;
}

int KaDbTableStyle::bitFlags() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_flags;
}

void KaDbTableStyle::setBitFlags(int flags)
{
  assertWriteEnabled();
  // The field has 16 bits, the width both DWG and DXF write, so higher bits of the argument are
  // not kept.
  Impl::getImpl(this)->m_flags = static_cast<KaInt16>(flags);
}

double KaDbTableStyle::horzCellMargin() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_horzMargin;
}

KaResult KaDbTableStyle::setHorzCellMargin(double margin)
{
  // Zero is allowed; the negated form refuses negative values, infinity and NaN alike.
  if (!(std::isfinite(margin) && margin >= 0.0))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_horzMargin = margin;
  return eOk;
}

double KaDbTableStyle::vertCellMargin() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_vertMargin;
}

KaResult KaDbTableStyle::setVertCellMargin(double margin)
{
  if (!(std::isfinite(margin) && margin >= 0.0))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_vertMargin = margin;
  return eOk;
}

bool KaDbTableStyle::isTitleSuppressed() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_titleSuppressed;
}

void KaDbTableStyle::suppressTitleRow(bool suppress)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_titleSuppressed = suppress;
}

bool KaDbTableStyle::isHeaderSuppressed() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_headerSuppressed;
}

void KaDbTableStyle::suppressHeaderRow(bool suppress)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_headerSuppressed = suppress;
}

// The row's record for reading (the data row for an unknown kind) and for writing (null for one).
#define KA_TS_ROW const Impl::Row& row = Impl::getImpl(this)->m_rows[std::max(0, rowIndex(rowType))]
// Valid is tested together with the row kind and before assertWriteEnabled, so a refused call
// changes nothing. The macro returns eInvalidInput itself and leaves index and row declared in the
// setter, so it fits only functions returning KaResult and can stand once in each. The closing
// semicolon comes from the place of use.
#define KA_TS_ROW_FOR_WRITE(Valid)                     \
  const int index = rowIndex(rowType);                 \
  if (index < 0 || !(Valid))                           \
    return eInvalidInput;                              \
  assertWriteEnabled();                                \
  Impl::Row& row = Impl::getImpl(this)->m_rows[index]

KaDbObjectId KaDbTableStyle::textStyle(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return row.textStyle;
}

KaResult KaDbTableStyle::setTextStyle(const KaDbObjectId& id, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(true);
  row.textStyle = id;
  // The reference now says which text style is meant. If the id is null, textStyleNameOf then
  // answers Standard and not the name of the former style.
  row.textStyleName = KaString();
  return eOk;
}

KaString KaDbTableStyle::textStyleName(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return textStyleNameOf(row);
}

double KaDbTableStyle::textHeight(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return row.textHeight;
}

KaResult KaDbTableStyle::setTextHeight(double height, RowType rowType)
{
  // The same condition as in audit, so a height set here is not reported there.
  KA_TS_ROW_FOR_WRITE(std::isfinite(height) && height > 0.0);
  row.textHeight = height;
  return eOk;
}

KaDbTableStyle::CellAlignment KaDbTableStyle::alignment(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return static_cast<CellAlignment>(row.alignment);
}

KaResult KaDbTableStyle::setAlignment(CellAlignment alignment, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(alignment >= kTopLeft && alignment <= kBottomRight);
  row.alignment = static_cast<KaInt16>(alignment);
  return eOk;
}

KaCmColor KaDbTableStyle::color(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return row.textColor;
}

KaResult KaDbTableStyle::setColor(const KaCmColor& color, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(true);
  row.textColor = color;
  return eOk;
}

KaCmColor KaDbTableStyle::backgroundColor(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return row.fillColor;
}

KaResult KaDbTableStyle::setBackgroundColor(const KaCmColor& color, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(true);
  // Sets the colour without switching the fill on; setBackgroundColorNone decides whether it is
  // used.
  row.fillColor = color;
  return eOk;
}

bool KaDbTableStyle::isBackgroundColorNone(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return !row.fillOn;
}

KaResult KaDbTableStyle::setBackgroundColorNone(bool none, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(true);
  // The fill colour is not cleared, so switching the fill off and on again brings back the same
  // colour.
  row.fillOn = !none;
  return eOk;
}

KaResult KaDbTableStyle::getDataType(int& dataType, int& unitType, RowType rowType) const
{
  assertReadEnabled();
  // Tested here because KA_TS_ROW would quietly answer with the data row. On this failure the two
  // output values are not written.
  if (rowIndex(rowType) < 0)
    return eInvalidInput;
  KA_TS_ROW;
  dataType = row.dataType;
  unitType = row.unitType;
  return eOk;
}

KaResult KaDbTableStyle::setDataType(int dataType, int unitType, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(true);
  row.dataType = dataType;
  row.unitType = unitType;
  return eOk;
}

KaString KaDbTableStyle::format(RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  return row.format;
}

KaResult KaDbTableStyle::setFormat(const KaString& format, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(true);
  row.format = format;
  return eOk;
}

int KaDbTableStyle::gridLineWeight(GridLineType line, RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  // The line kind itself is the index into the six borders, so it is checked before use; an
  // unknown one gives -2 and not an error.
  return line < kHorzTop || line > kVertRight ? -2 : row.borders[line].lineWeight;
}

KaResult KaDbTableStyle::setGridLineWeight(int weight, GridLineType line, RowType rowType)
{
  // The line is checked along with the weight because the macro's condition is all that keeps the
  // index below within the six borders.
  KA_TS_ROW_FOR_WRITE(line >= kHorzTop && line <= kVertRight && isLineWeight(weight));
  row.borders[line].lineWeight = static_cast<KaInt16>(weight);
  return eOk;
}

KaCmColor KaDbTableStyle::gridColor(GridLineType line, RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  // An unknown line gives the colour ByBlock, as the return type has no room for an error.
  return line < kHorzTop || line > kVertRight ? KaCmColor(KaCmEntityColor::kByBlock) : row.borders[line].color;
}

KaResult KaDbTableStyle::setGridColor(const KaCmColor& color, GridLineType line, RowType rowType)
{
  KA_TS_ROW_FOR_WRITE(line >= kHorzTop && line <= kVertRight);
  row.borders[line].color = color;
  return eOk;
}

bool KaDbTableStyle::gridVisibility(GridLineType line, RowType rowType) const
{
  assertReadEnabled();
  KA_TS_ROW;
  // An unknown line counts as visible.
  return line < kHorzTop || line > kVertRight ? true : row.borders[line].visible;
}

KaResult KaDbTableStyle::setGridVisibility(bool visible, GridLineType line, RowType rowType)
{
  // The visibility is stored apart from weight and colour, so a hidden border keeps both for when
  // it is shown again.
  KA_TS_ROW_FOR_WRITE(line >= kHorzTop && line <= kVertRight);
  row.borders[line].visible = visible;
  return eOk;
}

#undef KA_TS_ROW
#undef KA_TS_ROW_FOR_WRITE
