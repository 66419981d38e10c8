/*
 * Keeps a table as a block reference plus row heights, column widths and a row by row list of
 * cells, and converts it between DXF, the DWG form before 2010, the contents form from 2010 and
 * the form of copy filers. Contents read from a newer DWG file are also kept whole, to be written
 * back as read; changing the cells or the style drops them. Without them a save from 2010 on needs
 * makeContentForm to run before dwgOutContentForm. Losses are gathered while writing and warned of
 * afterwards, once per table.
 */
#include "KaDbTable.h"
#include "KaDbTableImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbTableCellStyle.h"
#include "KaDbTableContentImpl.h"
#include "KaDbTableGeometry.h"
#include "KaDbTableGeometryImpl.h"
#include "KaDbXrecord.h"
#include "KaDwgStream.h"
#include "KaDxfCode.h"
#include "KaResBufFiling.h"

#include <algorithm>
#include <cmath>

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbTable, KaDbBlockReference, L"AcDbTable", L"ACAD_TABLE", KaDb::kDHL_2000, 0, 1025,
                                   L"ObjectDBX Classes", 0)

namespace
{
using Impl = KaDbTableImpl;
using Cell = KaDbTable::Cell;
using S = KaDbTableCellStyle;
constexpr const wchar_t* kName = L"ACAD_TABLE";

// Compares by value and position. Lists of different length differ, and a null entry matches just
// another null, which is settled before x is dereferenced.
bool sameGroups(const std::vector<KaResBufPtr>& a, const std::vector<KaResBufPtr>& b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const KaResBufPtr& x, const KaResBufPtr& y) { return x.isNull() ? y.isNull() : *x == y.get(); });
}

// A cell value of the form of files from 2007, after its "CELL_VALUE" tag up to "ACVALUE_END". Drawings give a
// datum group with an unknown data type too; a group no value has refuses the table.
void dxfInCellValue(KaDbDxfFiler* pFiler, KaDbFieldValue& value)
{
  value = KaDbFieldValue();
  // The flags and the data type come first, in this order; the groups after them are taken in
  // whatever order they come.
  value.flags = S::readInt32(pFiler, 93);
  value.dataType = S::readInt32(pFiler, 90);
  // -1 stands for no group 92, so a stated size of 0 is still checked against the bytes gathered.
  KaInt32 bytes = -1;
  while (true)
  {
    if (pFiler->atEOF() || pFiler->atEndOfObject())
      throw KaError(eInvalidInput, KaString(L"a cell value without its end"));
    const int code = pFiler->nextItem();
    switch (code)
    {
    case 91:
      value.longValue = pFiler->rdInt32();
      break;
    case 140:
      value.doubleValue = pFiler->rdDouble();
      break;
    case 1:
    case 2:
    case 3:
      value.text += pFiler->rdString();
      break;
    case 92:
      bytes = S::checkedCount(pFiler->rdInt32(), L"byte");
      break;
    case 310:
    {
      KaBinaryData chunk;
      pFiler->rdBinaryChunk(chunk);
      value.bytes.insert(value.bytes.end(), chunk.getPtr(), chunk.getPtr() + chunk.length());
      break;
    }
    case 11:
      pFiler->rdPoint3d(value.point);
      break;
    case 330:
      value.id = pFiler->rdObjectId();
      break;
    case 94:
      value.unitType = pFiler->rdInt32();
      break;
    case 300:
      value.format = pFiler->rdString();
      break;
    case 302:
      value.formatted = pFiler->rdString();
      break;
    case 304:
      // The bytes may come in several 310 groups, so their total is known only at the end: pieces
      // of 127 and 73 bytes agree with a group 92 of 200. Without a group 92 there is nothing to
      // compare.
      if (bytes >= 0 && static_cast<KaInt32>(value.bytes.size()) != bytes)
        throw KaError(eInvalidInput, KaString().format(L"cell value of %d bytes where group 92 gave %d",
                                                       int(value.bytes.size()), int(bytes)));
      return;
    default:
      throw KaError(eInvalidInput, KaString().format(L"group %d in a cell value", code));
    }
  }
}

// The text older files give a cell: the string itself, else the value as formatted.
KaString cellText(const KaDbFieldValue& value)
{
  // A real 2.5 formatted as 2.50 gives 2.50. A string gives its own text even when a formatted one
  // exists, and a value with nothing formatted falls back to its text, which may be empty.
  return value.dataType == KaDbFieldValue::kString || value.formatted.isEmpty() ? value.text : value.formatted;
}

// Flags every value of the form from 2007 carries (empty, and two the program always sets): the older forms
// have no place for them and lose nothing without them.
constexpr KaInt32 kValueEmpty = 0x1;
constexpr KaInt32 kValueStateFlags = kValueEmpty | 0x2 | 0x4;
// A cell of the form from 2007 that holds a value; the older forms have no such flag.
constexpr KaInt32 kCellHasValue = 0x40000;
// A cell's override of its contents' alignment (the table's own form, 170 in DXF) and the same override in the
// format of the contents from 2010.
constexpr KaInt32 kCellAlignmentOverride = 0x1;
constexpr KaInt32 kFormatAlignmentOverride = 0x10;
// A block content's flag that it is scaled to fit its cell (the table's own form's auto-fit).
constexpr KaInt32 kContentAutoScale = 0x100;
// The flags the program gives a table; the contents form of 2010 on does not hold them.
constexpr KaInt32 kContentTableFlags = 22;
// The record a DXF file keeps a table's contents of the form from 2010 in, in the table's extension dictionary.
constexpr const wchar_t* kRoundTripRecord = L"ACAD_XREC_ROUNDTRIP";
constexpr const wchar_t* kRoundTripKey = L"ACAD_ROUNDTRIP_2008_TABLE_ENTITY";
// The break settings of the one form files show (70 of the round-trip record): in a DWG file the bits before the
// breaks, as the program writes them.
constexpr KaInt16 kBreakForm = 2;
// dwgOutContentForm writes these bits one by one, so both their order and the length of the array
// are part of the file's layout.
constexpr bool kBreakSettingsBits[] = {0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0};

// Tells whether writing the plain text of a value loses nothing. A string with flags 0x6 passes,
// as both bits are state flags; the same string with flags 0x8, a unit type or a format does not,
// nor does one whose formatted text differs from its text.
bool heldAsText(const KaDbFieldValue& value)
{
  const bool plain = value.dataType == KaDbFieldValue::kUnknown || value.dataType == KaDbFieldValue::kString;
  return plain && (value.flags & ~kValueStateFlags) == 0 && value.unitType == 0 && value.format.isEmpty() &&
         (value.formatted.isEmpty() || value.formatted == value.text);
}

// A number is not empty even when it is 0. Strings and general values are judged by their text,
// and an unknown type counts as empty whatever else the value carries.
bool emptyValue(const KaDbFieldValue& value)
{
  switch (value.dataType)
  {
  case KaDbFieldValue::kUnknown:
    return true;
  case KaDbFieldValue::kString:
  case KaDbFieldValue::kGeneral:
    return value.text.isEmpty();
  default:
    return false;
  }
}

// A cell value of the contents of a DWG file in the form a table's cells give it in DXF: an empty value without
// data type or datum, any other with its state flags and, for a text, the text as formatted.
KaDbFieldValue cellValueOfContent(const KaDbFieldValue& from)
{
  KaDbFieldValue value = from;
  if (emptyValue(from))
  {
    value.dataType = KaDbFieldValue::kUnknown;
    value.text.empty();
    value.flags |= kValueStateFlags;
    return value;
  }
  // The empty bit is taken off and the other two are set: flags 0 become 0x6 here, where an empty
  // value above leaves with 0x7.
  value.flags = (value.flags & ~kValueEmpty) | (kValueStateFlags & ~kValueEmpty);
  if (value.dataType == KaDbFieldValue::kString && value.formatted.isEmpty())
    value.formatted = value.text;
  return value;
}

// Splits a text into pieces of 250 characters in group 2 and ends it with group 1, which
// dxfInTable takes as the end of the text. 600 characters give two groups 2 and a group 1 of 100.
// Exactly 250 characters, or none, give a single group 1, so the end is written in each case.
void wrLongText(KaDbDxfFiler* pFiler, const KaString& text)
{
  int at = 0;
  for (; text.getLength() - at > 250; at += 250)
    pFiler->wrString(2, text.mid(at, 250));
  pFiler->wrString(1, text.mid(at));
}
} // namespace

// The kept groups are compared by value through sameGroups, so cells holding different buffers of
// equal content are equal. makeContentForm uses this comparison to find what a save would lose; a
// member left out here would go unnoticed there.
bool KaDbTable::Cell::operator==(const Cell& o) const
{
  return type == o.type && edgeFlags == o.edgeFlags && merged == o.merged && autoFit == o.autoFit &&
         columnSpan == o.columnSpan && rowSpan == o.rowSpan && overrides == o.overrides &&
         virtualEdge == o.virtualEdge && rotation == o.rotation && field == o.field &&
         extendedFlags == o.extendedFlags && value == o.value && block == o.block && blockScale == o.blockScale &&
         attributes == o.attributes && sameGroups(extra, o.extra) && sameGroups(extraAfterText, o.extraAfterText);
}

// The cast is unchecked. It rests on the constructor, which gives a table a KaDbTableImpl as its
// record.
KaDbTableImpl* KaDbTableImpl::getImpl(const KaDbTable* pTable)
{
  return static_cast<KaDbTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

// Takes over at the marker AcDbTable: that one call reads the table's groups to their end through
// dxfInTable and answers 0. Other markers and groups other than 100 belong to the block reference
// and are passed on to it.
int KaDbTableImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
  if (groupCode != 100)
    return KaDbBlockReferenceImpl::dxfReadData(pFiler, groupCode, pData);
  KaString read;
  const KaString* pMarker = &pDxf->rdMarker(pData, read);
  if (*pMarker == L"AcDbTable")
  {
    m_inOwnData = false;
    dxfInTable(pDxf);
    return 0;
  }
  // The block reference's marker, and the entity's that starts the common groups, go below.
  return KaDbBlockReferenceImpl::dxfReadData(pFiler, groupCode, const_cast<KaString*>(pMarker));
}

// In file order: the head (style, block record, direction, flags, counts, override flags), row heights, column
// widths, then each cell from its type (171) on, and what follows the last cell. A cell of files from 2007
// ends with its value; an older file's with its text.
void KaDbTableImpl::dxfInTable(KaDbDxfFiler* pFiler)
{
  // A group missing from the file sets nothing, so the fields are put back to their defaults
  // before reading; otherwise values held earlier would show through.
  m_tableStyle.setNull();
  m_blockRecord.setNull();
  m_direction = KaGeVector3d(1.0, 0.0, 0.0);
  m_flags = 0;
  std::fill(std::begin(m_overrides), std::end(m_overrides), 0);
  m_dataVersion = 0;
  m_rowHeights.clear();
  m_columnWidths.clear();
  m_cells.clear();
  m_headExtra.clear();
  m_tail.clear();
  KaInt32 rows = 0, columns = 0;
  enum
  {
    kHead,
    kCell,
    kTail
  } state = kHead;
  bool textRead = false;
  // The product is taken in 64 bits, since two 32-bit counts can exceed that range: 70000 rows by
  // 70000 columns are 4900000000 cells. Before the counts are read both are 0 and the cells count
  // as done.
  const auto cellsDone = [&] {
    return static_cast<KaInt64>(m_cells.size()) >= static_cast<KaInt64>(rows) * columns;
  };
  // nextItem has already taken the group's code, so the item is pushed back first for nextRb to
  // give code and value together.
  const auto keep = [&](std::vector<KaResBufPtr>& list) {
    pFiler->pushBackItem();
    list.push_back(pFiler->nextRb());
  };
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    // These codes start something that is no longer the table's own data. The item is pushed back
    // so that whoever reads on finds it untouched.
    if (code == 100 || code == 1001 || code == 102)
    {
      pFiler->pushBackItem();
      break;
    }
    // Behind the end of the last cell a group has no cell to belong to and is kept for the end of
    // the table. A 171 is let through, so that the check below refuses it as one cell too many.
    if (state == kTail && code != 171)
    {
      keep(m_tail);
      continue;
    }
    if (code == 171)
    {
      // This also demands the counts before the first cell: without them rows and columns are 0,
      // cellsDone holds at once and the cell is refused.
      if (cellsDone())
        throw KaError(eInvalidInput, KaString().format(L"more cells than its %d rows and %d columns", int(rows),
                                                       int(columns)));
      state = kCell;
      m_cells.emplace_back();
      m_cells.back().type = pFiler->rdInt16();
      textRead = false;
      continue;
    }
    if (state == kHead)
    {
      // The state decides what a code means: 91 and 92 are the numbers of rows and columns here,
      // but override flags and extended flags once a 171 has begun a cell.
      switch (code)
      {
      case 280:
        m_dataVersion = pFiler->rdInt16();
        break;
      case 342:
        m_tableStyle = pFiler->rdObjectId();
        break;
      case 343:
        m_blockRecord = pFiler->rdObjectId();
        break;
      case 11:
        pFiler->rdVector3d(m_direction);
        break;
      case 21:
        m_direction.y = pFiler->rdDouble();
        break;
      case 31:
        m_direction.z = pFiler->rdDouble();
        break;
      case 90:
        m_flags = pFiler->rdInt32();
        break;
      case 91:
        rows = S::checkedCount(pFiler->rdInt32(), L"row");
        break;
      case 92:
        columns = S::checkedCount(pFiler->rdInt32(), L"column");
        break;
      case 93:
      case 94:
      case 95:
      case 96:
        // Codes 93 to 96 fill entries 0 to 3; dxfOutTable writes them back as 93 + i.
        m_overrides[code - 93] = pFiler->rdInt32();
        break;
      case 141:
        m_rowHeights.push_back(pFiler->rdDouble());
        break;
      case 142:
        m_columnWidths.push_back(pFiler->rdDouble());
        break;
      default:
        keep(m_headExtra);
      }
      continue;
    }
    Cell& cell = m_cells.back();
    switch (code)
    {
    case 172:
      cell.edgeFlags = pFiler->rdInt16();
      break;
    case 173:
      cell.merged = pFiler->rdInt16();
      break;
    case 174:
      cell.autoFit = pFiler->rdInt16();
      break;
    case 175:
      cell.columnSpan = pFiler->rdInt32();
      break;
    case 176:
      cell.rowSpan = pFiler->rdInt32();
      break;
    // 177 is the group of the older form and 91 that from 2007. Both end in the same field, and
    // dxfOutTable picks the code by the version it writes.
    case 177:
    case 91:
      cell.overrides = pFiler->rdInt32();
      break;
    case 178:
      cell.virtualEdge = pFiler->rdInt16();
      break;
    case 145:
      cell.rotation = pFiler->rdDouble();
      break;
    case 344:
      cell.field = pFiler->rdObjectId();
      break;
    case 340:
      cell.block = pFiler->rdObjectId();
      break;
    case 144:
      cell.blockScale = pFiler->rdDouble();
      break;
    case 179:
      // The count just reserves room. The attributes held are those the 331 groups add, each
      // followed by its text in a group 300.
      cell.attributes.reserve(static_cast<size_t>(S::checkedCount(pFiler->rdInt16(), L"attribute")));
      break;
    case 331:
      cell.attributes.push_back({pFiler->rdObjectId(), KaString()});
      break;
    case 300:
      if (cell.attributes.empty())
        throw KaError(eInvalidInput, KaString(L"an attribute text without its definition"));
      // The text belongs to the attribute the last 331 began, which is why a 300 ahead of the
      // first 331 is refused.
      cell.attributes.back().text = pFiler->rdString();
      break;
    case 2:
      cell.value.text += pFiler->rdString();
      break;
    case 1:
      // Group 1 is the last piece, after those in group 2, so the type can be settled here on the
      // joined text: with no characters the cell stays of unknown type, which emptyValue counts as
      // empty.
      cell.value.text += pFiler->rdString();
      cell.value.dataType = cell.value.text.isEmpty() ? KaDbFieldValue::kUnknown : KaDbFieldValue::kString;
      // From now on unknown groups of this cell go to extraAfterText, so that the older DXF form
      // can give them back on the same side of the text.
      textRead = true;
      if (cellsDone())
        state = kTail;
      break;
    case 92:
      cell.extendedFlags = pFiler->rdInt32();
      break;
    case 301:
      if (pFiler->rdString() != L"CELL_VALUE")
        throw KaError(eInvalidInput, KaString(L"group 301 that is no cell value"));
      dxfInCellValue(pFiler, cell.value);
      if (cellsDone())
        state = kTail;
      break;
    default:
      keep(textRead ? cell.extraAfterText : cell.extra);
    }
  }
  // The rest of the code finds a cell at row * columns + column and expects one height per row and
  // one width per column. A table that breaks this is refused here as a whole.
  if (!cellsDone())
    throw KaError(eInvalidInput, KaString().format(L"%d cells where its %d rows and %d columns need %d",
                                                   int(m_cells.size()), int(rows), int(columns), int(rows * columns)));
  if (m_rowHeights.size() != static_cast<size_t>(rows) || m_columnWidths.size() != static_cast<size_t>(columns))
    throw KaError(eInvalidInput, KaString().format(L"%d row heights and %d column widths for %d rows and %d columns",
                                                   int(m_rowHeights.size()), int(m_columnWidths.size()), int(rows),
                                                   int(columns)));
}

void KaDbTableImpl::dxfOutTable(const KaDbTable* pTable, KaDbDxfFiler* pFiler) const
{
  const int ver = pFiler->dwgVersion();
  const bool from2007 = ver >= KaDb::kDHL_2007;
  if (ver >= KaDb::kDHL_2010)
    pFiler->wrInt16(280, m_dataVersion);
  pFiler->wrObjectId(342, m_tableStyle);
  // Group 343 is written in either case: without a stored block record, resolveBlock supplies the
  // id.
  pFiler->wrObjectId(343, m_blockRecord.isNull() ? resolveBlock() : m_blockRecord);
  pFiler->wrVector3d(11, m_direction);
  pFiler->wrInt32(90, m_flags);
  pFiler->wrInt32(91, static_cast<KaInt32>(m_rowHeights.size()));
  pFiler->wrInt32(92, static_cast<KaInt32>(m_columnWidths.size()));
  for (int i = 0; i < 4; ++i)
    pFiler->wrInt32(93 + i, m_overrides[i]);
  for (const KaResBufPtr& pRb : m_headExtra)
    pFiler->writeRb(pRb.get());
  for (double h : m_rowHeights)
    pFiler->wrDouble(141, h);
  for (double w : m_columnWidths)
    pFiler->wrDouble(142, w);
  // Gathered over the cells and reported behind the loop, so a table with a thousand such cells
  // still gives one warning for each kind of loss.
  bool valuesHeld = true, flagsHeld = true;
  for (const Cell& cell : m_cells)
  {
    pFiler->wrInt16(171, cell.type);
    pFiler->wrInt16(172, cell.edgeFlags);
    pFiler->wrInt16(173, cell.merged);
    pFiler->wrInt16(174, cell.autoFit);
    pFiler->wrInt32(175, cell.columnSpan);
    pFiler->wrInt32(176, cell.rowSpan);
    // The older form's flags are 16 bits wide; newer flags above them cannot go there.
    if (from2007)
      pFiler->wrInt32(91, cell.overrides);
    else
    {
      // The has-value flag is dropped without counting as a loss. Overrides 0x40001 become 1,
      // which fits. 0x50000 becomes 0x10000, which is 65536 and does not fit: the low 15 bits,
      // here 0, are written and the loss is noted.
      const KaInt32 overrides = cell.overrides & ~kCellHasValue;
      const bool fits = overrides >= -32768 && overrides <= 32767;
      flagsHeld = flagsHeld && fits;
      pFiler->wrInt16(177, static_cast<KaInt16>(fits ? overrides : overrides & 0x7FFF));
    }
    pFiler->wrInt16(178, cell.virtualEdge);
    pFiler->wrDouble(145, cell.rotation);
    if (!cell.field.isNull())
      pFiler->wrObjectId(344, cell.field);
    if (cell.type == KaDbTable::kBlockCell)
    {
      pFiler->wrObjectId(340, cell.block);
      pFiler->wrDouble(144, cell.blockScale);
      if (!cell.attributes.empty())
      {
        pFiler->wrInt16(179, static_cast<KaInt16>(cell.attributes.size()));
        for (const KaDbTable::Attribute& a : cell.attributes)
        {
          pFiler->wrObjectId(331, a.definition);
          pFiler->wrString(300, a.text);
        }
      }
    }
    for (const KaResBufPtr& pRb : cell.extra)
      pFiler->writeRb(pRb.get());
    if (from2007)
    {
      // From 2007 a cell ends with its value, so the groups kept after a text go out before it.
      // Behind the last cell's value they would be read back as the table's tail.
      for (const KaResBufPtr& pRb : cell.extraAfterText)
        pFiler->writeRb(pRb.get());
      pFiler->wrInt32(92, cell.extendedFlags);
      pFiler->wrString(301, L"CELL_VALUE");
      cell.value.dxfOut(pFiler);
      continue;
    }
    valuesHeld = valuesHeld && heldAsText(cell.value) && cell.extendedFlags == 0;
    if (cell.type == KaDbTable::kTextCell)
      wrLongText(pFiler, cellText(cell.value));
    for (const KaResBufPtr& pRb : cell.extraAfterText)
      pFiler->writeRb(pRb.get());
  }
  for (const KaResBufPtr& pRb : m_tail)
    pFiler->writeRb(pRb.get());
  if (!flagsHeld)
    kaEntityWarn(pTable, kName,
                 KaString(L"override flags of its cells above 16 bits left out, DXF files before 2007 hold 16"));
  if (!valuesHeld)
    kaEntityWarn(pTable, kName,
                 KaString(L"its cells' values written as their text (their data types, flags and formats left "
                          L"out), DXF files before 2007 hold a cell's text only"));
}

namespace
{
// The override fields of a cell in files up to 2004, by their flag, with the DXF group each is; colours and the
// text style are not built.
struct CellOverride
{
  KaInt32 bit;
  int code;
  enum Kind
  {
    kShort,
    kBool,
    kReal
  } kind;
};
// The order of the entries is the order in which a DWG file holds the values, not that of the
// bits: 0x4000 stands before 0x800. Reader and writer both walk this list from the front, so
// moving an entry shifts the values of each cell that uses it.
constexpr CellOverride kCellOverrides[] = {
    {0x1, 170, CellOverride::kShort},      {0x2, 283, CellOverride::kBool},       {0x20, 140, CellOverride::kReal},
    {0x400, 279, CellOverride::kShort},    {0x4000, 289, CellOverride::kShort},   {0x800, 275, CellOverride::kShort},
    {0x8000, 285, CellOverride::kShort},   {0x1000, 276, CellOverride::kShort},   {0x10000, 286, CellOverride::kShort},
    {0x2000, 278, CellOverride::kShort},   {0x20000, 288, CellOverride::kShort},
};
// Together 0x3DC. Reading refuses a table with one of these flags in a cell; writing takes the
// flags off and reports them as lost.
constexpr KaInt32 kUnbuiltCellOverrides = 0x4 | 0x8 | 0x10 | 0x40 | 0x80 | 0x100 | 0x200;

// Integers of override groups in the form their code holds them.
KaResBufPtr intGroup(int code, KaInt32 value)
{
  // The buffer's type must suit its code, so the value is stored as the type _getType names, with
  // 16 bits for the remaining types. intOf reads it back by the same choice.
  switch (KaDxfCode::_getType(code))
  {
  case KaDxfCode::kBool:
    return KaResBuf::newRb(code, value != 0);
  case KaDxfCode::kInt8:
    return KaResBuf::newRb(code, static_cast<KaInt8>(value));
  case KaDxfCode::kInt32:
    return KaResBuf::newRb(code, value);
  default:
    return KaResBuf::newRb(code, static_cast<KaInt16>(value));
  }
}

KaInt32 intOf(const KaResBuf* pRb)
{
  switch (KaDxfCode::_getType(pRb->restype()))
  {
  case KaDxfCode::kBool:
    return pRb->getBool() ? 1 : 0;
  case KaDxfCode::kInt8:
    return pRb->getInt8();
  case KaDxfCode::kInt32:
    return pRb->getInt32();
  default:
    return pRb->getInt16();
  }
}

// A value of a DXF file's table contents as DWG files hold it: without the state flags DXF adds, and a text
// without its text once more as formatted.
KaDbFieldValue dwgValueOfDxf(const KaDbFieldValue& from)
{
  // Goes the opposite way to cellValueOfContent: flags 0x6 that it set come back to 0 here, while
  // bits outside the state flags stay.
  KaDbFieldValue value = from;
  value.flags &= ~kValueStateFlags;
  if (value.dataType == KaDbFieldValue::kString && value.formatted == value.text)
    value.formatted.empty();
  return value;
}

// What a DWG file holds for a cell of its own (merged into none) that DXF gives without contents: an empty text
// in the cell's default format.
KaDbTableContent::Content emptyTextContent()
{
  // The value is a string without text, so emptyValue holds for it and a cell given this content
  // still counts as empty in makeContentForm.
  KaDbTableContent::Content content;
  content.type = KaDbTableContent::kValue;
  content.value.flags = 0x2;
  content.value.dataType = KaDbFieldValue::kString;
  content.hasFormat = true;
  content.format.overrides = 3;
  content.format.dataType = KaDbFieldValue::kString;
  content.format.alignment = 1;
  content.format.textHeight = 0.18;
  return content;
}

// The rows, columns and cells DXF files and the older form hold, made of the contents of the form from 2010; why
// not when they cannot be.
KaString cellsOfContent(const KaDbTableContentImpl* c, std::vector<double>& rowHeights, std::vector<double>& columnWidths,
                        std::vector<Cell>& cells)
{
  // An empty string as result means success. When a reason is returned the lists may be filled in
  // part, so a caller has to test the result before relying on them.
  rowHeights.clear();
  columnWidths.clear();
  cells.clear();
  for (const KaDbTableContent::Column& column : c->m_columns)
    columnWidths.push_back(column.width);
  const size_t columns = columnWidths.size();
  for (const KaDbTableContent::Row& row : c->m_rows)
  {
    // The merging below finds a cell at row * columns + column, which needs rows of equal length.
    if (row.cells.size() != columns)
      return L"a row without one cell per column";
    rowHeights.push_back(row.height);
    for (const KaDbTableContent::Cell& from : row.cells)
    {
      Cell cell;
      // A cell of the table's own form has room for a single value, field or block, so a second
      // content cannot be carried over.
      if (from.contents.size() > 1)
        return L"cells of more than one content";
      if (!from.contents.empty())
      {
        const KaDbTableContent::Content& content = from.contents.front();
        if (content.type == KaDbTableContent::kBlock)
        {
          cell.type = KaDbTable::kBlockCell;
          cell.block = content.object;
          if (content.hasFormat)
          {
            // Scale and auto-fit come from the content's format; without one the cell keeps its
            // default values for both.
            cell.blockScale = content.format.blockScale;
            cell.autoFit = (content.format.flags & kContentAutoScale) != 0 ? 1 : 0;
          }
        }
        else if (content.type == KaDbTableContent::kField)
          cell.field = content.object;
        else
          cell.value = cellValueOfContent(content.value);
      }
      else
        cell.value = cellValueOfContent(KaDbFieldValue());
      // Says that the cell holds a value, in the terms of the form from 2007. The older writers
      // mask the bit out, and so does the comparison in makeContentForm.
      if (cell.type != KaDbTable::kBlockCell && !emptyValue(cell.value))
        cell.overrides |= kCellHasValue;
      if (from.format.dataFlags != 0 && (from.format.content.overrides & kFormatAlignmentOverride) != 0)
      {
        cell.overrides |= kCellAlignmentOverride;
        // The flag and its value travel together: group 170 among the extra groups is where
        // dwgOutFileForm looks for the value of flag 0x1, and a flag without its value would be
        // dropped there.
        cell.extra.push_back(intGroup(170, from.format.content.alignment));
      }
      cells.push_back(cell);
    }
  }
  // Merged ranges: the first cell spans them, the others are merged into it.
  for (const KaDbTableContent::Range& r : c->m_merged)
  {
    if (r.topRow < 0 || r.leftColumn < 0 || r.bottomRow < r.topRow || r.rightColumn < r.leftColumn ||
        static_cast<size_t>(r.bottomRow) >= rowHeights.size() || static_cast<size_t>(r.rightColumn) >= columns)
      continue; // the audit of the contents names it
    // The whole range is marked first and its first cell put right afterwards. With 3 columns,
    // rows 1 to 2 and columns 0 to 1 mark the cells 3, 4, 6 and 7; cell 3 is then unmarked and
    // spans 2 rows and 2 columns.
    for (KaInt32 row = r.topRow; row <= r.bottomRow; ++row)
      for (KaInt32 column = r.leftColumn; column <= r.rightColumn; ++column)
        cells[static_cast<size_t>(row) * columns + static_cast<size_t>(column)].merged = 1;
    Cell& first = cells[static_cast<size_t>(r.topRow) * columns + static_cast<size_t>(r.leftColumn)];
    first.merged = 0;
    first.columnSpan = r.rightColumn - r.leftColumn + 1;
    first.rowSpan = r.bottomRow - r.topRow + 1;
  }
  return KaString();
}

const CellOverride* cellOverrideOfCode(int code)
{
  for (const CellOverride& o : kCellOverrides)
    if (o.code == code)
      return &o;
  return nullptr;
}
} // namespace

void KaDbTableImpl::dwgInFileForm(KaDbDwgFiler* pFiler)
{
  // An empty reason means that the table could be read. KaDbTable::dwgInFields tests it when the
  // base class is done and turns a reason into eMakeMeProxy.
  m_fileFormRefused = KaString();
  if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
  {
    dwgInContentForm(pFiler);
    return;
  }
  // 2007 gives each cell its value (and extended flags) after its overrides, a text cell no text of its own.
  const bool from2007 = pFiler->dwgVersion() >= KaDb::kDHL_2007;
  // From here the sequence of reads is the layout of the file, which has no tags: style, flags,
  // direction, columns before rows, widths before heights. dwgOutFileForm writes the same
  // sequence, so the two have to change together.
  m_tableStyle = pFiler->rdHardPointerId();
  // This form gives no block record in the table's own data, so the id is asked of resolveBlock.
  m_blockRecord = resolveBlock();
  m_dataVersion = 0;
  m_headExtra.clear();
  m_tail.clear();
  std::fill(std::begin(m_overrides), std::end(m_overrides), 0);
  m_flags = pFiler->rdInt16();
  m_direction = pFiler->rdVector3d();
  const KaInt32 columns = S::checkedCount(pFiler->rdInt32(), L"column");
  const KaInt32 rows = S::checkedCount(pFiler->rdInt32(), L"row");
  m_columnWidths.assign(static_cast<size_t>(columns), 0.0);
  for (double& w : m_columnWidths)
    w = pFiler->rdDouble();
  m_rowHeights.assign(static_cast<size_t>(rows), 0.0);
  for (double& h : m_rowHeights)
    h = pFiler->rdDouble();
  // Cell by cell: counts a damaged file gives run into its end before they take memory.
  m_cells.clear();
  const size_t cellCount = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  while (m_cells.size() < cellCount)
  {
    Cell& cell = m_cells.emplace_back();
    cell.type = pFiler->rdInt16();
    cell.edgeFlags = pFiler->rdUInt8();
    cell.merged = pFiler->rdBool() ? 1 : 0;
    cell.autoFit = pFiler->rdBool() ? 1 : 0;
    cell.columnSpan = pFiler->rdInt32();
    cell.rowSpan = pFiler->rdInt32();
    cell.rotation = pFiler->rdDouble();
    if (cell.type == KaDbTable::kBlockCell)
    {
      cell.block = pFiler->rdHardPointerId();
      cell.blockScale = pFiler->rdDouble();
      if (pFiler->rdBool())
      {
        // The attribute data behind this bit is not read, so where the next cell starts is unknown
        // and reading has to stop. The half-filled table is then given up by way of the reason.
        m_fileFormRefused = L"attributes of a block cell";
        return;
      }
    }
    else
    {
      cell.field = pFiler->rdHardPointerId();
      // From 2007 no text stands at this place; the value read after the overrides brings it.
      if (!from2007)
      {
        cell.value.text = pFiler->rdString();
        cell.value.dataType = cell.value.text.isEmpty() ? KaDbFieldValue::kUnknown : KaDbFieldValue::kString;
      }
    }
    if (pFiler->rdBool())
    {
      cell.overrides = pFiler->rdInt32();
      cell.virtualEdge = pFiler->rdUInt8();
      // The values of these flags would stand among those read below. Going on without reading
      // them would shift each later read.
      if (cell.overrides & kUnbuiltCellOverrides)
      {
        m_fileFormRefused = L"colour or text style overrides of a cell";
        return;
      }
      // One value follows for each set flag, in the order of the list. Flags 0x21 bring a 16-bit
      // integer, kept as group 170, then a real, kept as group 140.
      for (const CellOverride& o : kCellOverrides)
      {
        if (!(cell.overrides & o.bit))
          continue;
        if (o.kind == CellOverride::kReal)
          cell.extra.push_back(KaResBuf::newRb(o.code, pFiler->rdDouble()));
        else if (o.kind == CellOverride::kBool)
          cell.extra.push_back(intGroup(o.code, pFiler->rdBool() ? 1 : 0));
        else
          cell.extra.push_back(intGroup(o.code, pFiler->rdInt16()));
      }
    }
    if (from2007)
    {
      cell.extendedFlags = pFiler->rdInt32();
      cell.value.dwgIn(pFiler);
    }
  }
  // Four optional flag words, each behind a bit. A word of 0 has nothing to follow it and is
  // accepted; another value announces overrides that are not read here, so the table is refused.
  for (int i = 0; i < 4; ++i)
  {
    if (!pFiler->rdBool())
      continue;
    m_overrides[i] = pFiler->rdInt32();
    if (m_overrides[i] != 0)
    {
      m_fileFormRefused = L"overrides of the table or its borders";
      return;
    }
  }
}

// From 2010 a file holds the table as its contents, laid out, between a few values of the table's own; the rows,
// columns and cells DXF files and the older form hold are made of them.
void KaDbTableImpl::dwgInContentForm(KaDbDwgFiler* pFiler)
{
  m_content = KaDbTableContent::createObject();
  m_contentVersion = pFiler->dwgVersion();
  // Nothing here interprets the head byte, reference and two integers. They are kept so that
  // dwgOutContentForm can write them back unchanged.
  m_headByte = pFiler->rdUInt8();
  m_headRef = pFiler->rdHardPointerId();
  m_headValues[0] = pFiler->rdInt32();
  m_headValues[1] = pFiler->rdInt32();
  // The contents have to be read before the end bits, because the tail starts where they stop.
  // When they cannot be read there is no such place, so the tail is not attempted.
  if (KaDbTableContentImpl::dwgInContents(m_content.get(), pFiler) != eOk)
  {
    m_content = nullptr;
    m_fileFormRefused = L"cells linked to outside data or blocks with attributes";
    return;
  }
  // What follows (the table's breaks into parts) is kept as read.
  kaDwgReadEndBits(pFiler, m_tailBits);

  const KaDbTableContentImpl* c = KaDbTableContentImpl::getImpl(m_content.get());
  m_tableStyle = c->m_tableStyle;
  m_blockRecord = resolveBlock();
  // makeContentForm compares with the same constant: a table with other flags counts as losing
  // them in a file of 2010 on.
  m_flags = kContentTableFlags;
  m_dataVersion = 0;
  m_headExtra.clear();
  m_tail.clear();
  std::fill(std::begin(m_overrides), std::end(m_overrides), 0);
  // Contents that do not fit the table's own form, such as a cell with two contents, are dropped
  // again and the reason makes the table a proxy. So m_content, where it is kept, agrees with the
  // rows and cells made here.
  m_fileFormRefused = cellsOfContent(c, m_rowHeights, m_columnWidths, m_cells);
  if (!m_fileFormRefused.isEmpty())
    m_content = nullptr;
}

void KaDbTableImpl::dwgOutContentForm(KaDbDwgFiler* pFiler) const
{
  // Contents as read come first. Without them those of makeContentForm are used, which
  // KaDbTable::dwgOutFields has called beforehand; with neither there is nothing to write and the
  // save is refused.
  if (m_content.isNull())
  {
    if (m_madeContent.isNull())
      throw KaError(eNotImplementedYet, KaString(L"ACAD_TABLE: its contents of the form of DWG files from 2010"));
    // Made of what a DXF file keeps: the head as the program writes it, then the break settings.
    pFiler->wrUInt8(0);
    pFiler->wrHardPointerId(KaDbObjectId());
    pFiler->wrInt32(0);
    pFiler->wrInt32(0);
    KaDbTableContentImpl::dwgOutContents(m_madeContent.get(), pFiler);
    for (bool bit : kBreakSettingsBits)
      pFiler->wrBool(bit);
    pFiler->wrInt32(static_cast<KaInt32>(m_madeBreaks.size()));
    for (const Break& b : m_madeBreaks)
    {
      pFiler->wrPoint3d(b.offset);
      pFiler->wrInt32(b.firstRow);
      pFiler->wrInt32(b.lastRow);
    }
    return;
  }
  // Head, contents and tail go back in the order in which dwgInContentForm took them. The tail is
  // a run of raw bits, so nothing may come between it and the contents.
  pFiler->wrUInt8(m_headByte);
  pFiler->wrHardPointerId(m_headRef);
  pFiler->wrInt32(m_headValues[0]);
  pFiler->wrInt32(m_headValues[1]);
  KaDbTableContentImpl::dwgOutContents(m_content.get(), pFiler);
  kaDwgWriteEndBits(pFiler, m_tailBits);
}

// A DXF file keeps a table's contents of the form from 2010 as objects its round-trip record names, with the
// table's breaks between them: "ACAD_ROUNDTRIP_2008_TABLE_ENTITY", the contents (360), the break form (70), the
// breaks (90, then each with its offset 10 and rows 90, 90) and the laid-out cells (361). They are taken while
// they say what the table's own groups say.
KaString KaDbTableImpl::makeContentForm(const KaDbTable* pTable) const
{
  // The results go into members although the method is const. An empty string means that the made
  // contents, the breaks and m_madeLoses are filled. After a refusal m_madeContent is null, but
  // the breaks may be filled in part, so m_madeContent is the one to test.
  m_madeContent = nullptr;
  m_madeBreaks.clear();
  m_madeLoses = false;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pTable->extensionDictionary().openObject(KaDb::kForRead).get());
  KaSmartPtr<KaDbXrecord> pRecord;
  if (!pDict.isNull())
    pRecord = KaDbXrecord::cast(pDict->getAt(KaString(kRoundTripRecord), KaDb::kForRead).get());
  KaResBufPtr pRb = pRecord.isNull() ? KaResBufPtr() : pRecord->rbChain();
  // The record may hold other data ahead of the key, so the chain is searched for a group 102 with
  // that very string. Without one the search ends at null.
  while (!pRb.isNull() && !(pRb->restype() == 102 && pRb->getString() == kRoundTripKey))
    pRb = pRb->next();
  if (pRb.isNull())
    return L"no contents of that form kept with it";
  // Steps to the following group and tests its code. Once the chain has ended pRb stays null and a
  // further call answers false, so a record that is too short is refused with a reason.
  const auto next = [&](int code) {
    pRb = pRb.isNull() ? pRb : pRb->next();
    return !pRb.isNull() && pRb->restype() == code;
  };
  if (!next(360))
    return L"its round-trip record without its contents";
  const KaDbObjectId contentId = pRb->getObjectId(pTable->database());
  if (!next(70))
    return L"its round-trip record without its break settings";
  const KaInt32 breakForm = pRb->getInt16();
  // The only form files show; what another would hold in the file is not known.
  if (breakForm != kBreakForm)
    return KaString().format(L"break settings of form %d", int(breakForm));
  if (!next(90))
    return L"its round-trip record without its breaks";
  const KaInt32 breaks = pRb->getInt32();
  // The count is checked before the loop relies on it. 0 breaks are valid and lead straight to
  // group 361.
  if (breaks < 0 || breaks > 0xFFFF)
    return KaString().format(L"%d breaks", int(breaks));
  for (KaInt32 i = 0; i < breaks; ++i)
  {
    Break b;
    // A break of the rows 2 to 9 stands in the chain as a 10 with its offset, a 90 with 2 and a 90
    // with 9; a group of another code in between refuses the record.
    if (!next(10))
      return L"a break without its offset";
    b.offset = pRb->getPoint3d();
    if (!next(90))
      return L"a break without its rows";
    b.firstRow = pRb->getInt32();
    if (!next(90))
      return L"a break without its rows";
    b.lastRow = pRb->getInt32();
    m_madeBreaks.push_back(b);
  }
  if (!next(361))
    return L"its round-trip record without its laid-out cells";
  const KaDbObjectId geometryId = pRb->getObjectId(pTable->database());

  KaDbTableContentPtr pKept = KaDbTableContent::cast(contentId.openObject(KaDb::kForRead).get());
  KaDbTableGeometryPtr pLaid = KaDbTableGeometry::cast(geometryId.openObject(KaDb::kForRead).get());
  if (pKept.isNull() || pLaid.isNull())
    return L"the contents or laid-out cells its round-trip record names are not in the drawing";
  const KaDbTableContentImpl* kept = KaDbTableContentImpl::getImpl(pKept.get());
  const KaDbTableGeometryImpl* laid = KaDbTableGeometryImpl::getImpl(pLaid.get());
  const size_t rows = kept->m_rows.size(), columns = kept->m_columns.size();
  // Negative counts are ruled out before the cast, as -1 would become a huge size_t. Equal counts
  // matter because the laid-out cells are later taken one by one alongside the cells of the
  // contents.
  if (laid->m_rows < 0 || laid->m_columns < 0 || static_cast<size_t>(laid->m_rows) != rows ||
      static_cast<size_t>(laid->m_columns) != columns || laid->m_cells.size() != rows * columns)
    return L"laid-out cells that are not those of its contents";

  // The table as the contents would give it back must be the table its own groups give.
  std::vector<double> rowHeights, columnWidths;
  std::vector<Cell> cells;
  // Passing this also proves that a row has one cell per column and a cell at most one content, on
  // which the walk over the laid-out cells further down depends.
  KaString why = cellsOfContent(kept, rowHeights, columnWidths, cells);
  if (!why.isEmpty())
    return L"its kept contents hold " + why;
  // The sizes are compared exactly, without a tolerance. A table given other sizes through
  // setCells no longer matches its record and is refused here.
  if (rowHeights != m_rowHeights || columnWidths != m_columnWidths || cells.size() != m_cells.size())
    return L"its kept contents with other rows or columns than the table's";
  for (size_t i = 0; i < cells.size(); ++i)
  {
    const Cell& a = cells[i];
    const Cell& b = m_cells[i];
    // Values are compared by the text they show, because cells read from an older DXF file have
    // nothing more. Differences in scale, edges or overrides do not refuse the contents; they are
    // looked for at the end and set m_madeLoses.
    if (a.type != b.type || a.block != b.block || a.field != b.field || a.columnSpan != b.columnSpan ||
        a.rowSpan != b.rowSpan || (a.merged != 0) != (b.merged != 0) || !(cellText(a.value) == cellText(b.value)))
      return KaString().format(L"its kept contents with another cell %d,%d than the table's", int(i / columns),
                               int(i % columns));
  }

  // The kept contents are open for reading and stay as they are. The changes to the DWG form are
  // made on a new object.
  KaDbTableContentPtr pMade = KaDbTableContent::createObject();
  KaDbTableContentImpl* made = KaDbTableContentImpl::getImpl(pMade.get());
  made->m_name = kept->m_name;
  made->m_description = kept->m_description;
  made->m_columns = kept->m_columns;
  made->m_rows = kept->m_rows;
  made->m_linkedFlags = kept->m_linkedFlags;
  made->m_tableFormat = kept->m_tableFormat;
  made->m_merged = kept->m_merged;
  made->m_tableStyle = kept->m_tableStyle;
  // Values in the form DWG files hold them, and a cell of its own without contents holding an empty text.
  const auto inDwgForm = [](KaDbTableContent::CustomData& custom) {
    for (auto& entry : custom.map)
      entry.second = dwgValueOfDxf(entry.second);
  };
  for (KaDbTableContent::Column& column : made->m_columns)
    inDwgForm(column.custom);
  // Marks the cells hidden by a merge. In a table of 3 columns a range of rows 0 to 1 and columns
  // 0 to 1 sets the entries 1, 3 and 4, while 0, its first cell, stays false. The bounds are
  // clamped because cellsOfContent skips a range outside the table but leaves it in the list.
  std::vector<bool> covered(rows * columns, false);
  for (const KaDbTableContent::Range& r : made->m_merged)
    for (KaInt32 row = std::max<KaInt32>(r.topRow, 0); row <= r.bottomRow && static_cast<size_t>(row) < rows; ++row)
      for (KaInt32 column = std::max<KaInt32>(r.leftColumn, 0);
           column <= r.rightColumn && static_cast<size_t>(column) < columns; ++column)
        covered[static_cast<size_t>(row) * columns + static_cast<size_t>(column)] =
            row != r.topRow || column != r.leftColumn;
  size_t at = 0;
  for (KaDbTableContent::Row& row : made->m_rows)
  {
    inDwgForm(row.custom);
    for (KaDbTableContent::Cell& cell : row.cells)
    {
      inDwgForm(cell.custom);
      for (KaDbTableContent::Content& content : cell.contents)
        if (content.type == KaDbTableContent::kValue)
          content.value = dwgValueOfDxf(content.value);
      // This must precede the test for empty cells below: the cell then has one empty text and
      // gets sizes of 0. A covered cell without contents is given none, fails that test and keeps
      // its laid-out sizes.
      if (cell.contents.empty() && !covered[at])
        cell.contents.push_back(emptyTextContent());
      // The index moves on once per cell, after covered has been asked for the same cell, so both
      // lists stay in step with the contents.
      const KaDbTableGeometry::Cell& from = laid->m_cells[at++];
      // A cell of empty values only is not laid out in the file: its sizes, flags and corners are 0, the centres
      // of its contents kept.
      const bool empty = !cell.contents.empty() &&
                         std::all_of(cell.contents.begin(), cell.contents.end(), [](const KaDbTableContent::Content& c) {
                           return c.type == KaDbTableContent::kValue && emptyValue(c.value);
                         });
      cell.hasGeometry = true;
      cell.geometry.flags = empty ? 0 : from.flags;
      cell.geometry.width = empty ? 0.0 : from.widthWithGap;
      cell.geometry.height = empty ? 0.0 : from.heightWithGap;
      cell.geometry.unknown = from.reference;
      cell.geometry.parts.clear();
      for (const KaDbTableGeometry::Content& c : from.contents)
        cell.geometry.parts.push_back(
            empty ? KaDbTableContent::Geometry::Part{KaGePoint3d(), c.center, 0.0, 0.0, 0.0, 0.0, 0}
                  : KaDbTableContent::Geometry::Part{c.topLeft, c.center, c.width, c.height, c.widthWithGap,
                                                     c.heightWithGap, c.flags});
    }
  }
  m_madeContent = pMade;
  // What the table's own groups say beyond its contents: a DWG file of 2010 on gives it back as its contents make it.
  std::vector<Cell> given;
  // The result needs no test: the kept contents passed the same conversion above, and the changes
  // since then add at most one content to a cell that had none.
  cellsOfContent(made, rowHeights, columnWidths, given);
  // Flags a file's writer derives (the state of a value, a text again as formatted, that a cell holds a value)
  // say nothing the contents lose.
  const auto said = [](Cell cell) {
    cell.value = dwgValueOfDxf(cell.value);
    cell.overrides &= ~kCellHasValue;
    return cell;
  };
  // True when the save leaves something out: a cell that differs, other table flags, a direction
  // off the x axis, a data version, kept groups or an override flag. It leads to a warning in
  // dwgOutFields and does not stop the save.
  m_madeLoses = !std::equal(given.begin(), given.end(), m_cells.begin(), m_cells.end(),
                            [&](const Cell& a, const Cell& b) { return said(a) == said(b); }) || m_flags != kContentTableFlags || m_direction != KaGeVector3d(1.0, 0.0, 0.0) ||
                m_dataVersion != 0 || !m_headExtra.empty() || !m_tail.empty() ||
                std::any_of(std::begin(m_overrides), std::end(m_overrides), [](KaInt32 o) { return o != 0; });
  return KaString();
}

// The formats and custom data of the contents a DWG file of 2010 on gave, where only the table's own form is
// written: lost unless the contents its round-trip record names (written as objects of their own) are the same.
bool KaDbTableImpl::contentFormatsLost(const KaDbTable* pTable) const
{
  // Contents are kept only for a table read in the form from 2010 or copied from such a one;
  // without them there are no formats to lose.
  if (m_content.isNull())
    return false;
  const KaDbTableContentImpl* c = KaDbTableContentImpl::getImpl(m_content.get());
  const bool kept = makeContentForm(pTable).isEmpty();
  bool same = false;
  if (kept)
  {
    const KaDbTableContentImpl* made = KaDbTableContentImpl::getImpl(m_madeContent.get());
    same = made->m_name == c->m_name && made->m_description == c->m_description && made->m_columns == c->m_columns &&
           made->m_rows == c->m_rows && made->m_linkedFlags == c->m_linkedFlags &&
           made->m_tableFormat == c->m_tableFormat && made->m_merged == c->m_merged &&
           made->m_tableStyle == c->m_tableStyle;
  }
  // The made contents served the comparison alone. Left in place, they would look to dwgOutFields
  // like contents it had written, and it could warn of their losses.
  m_madeContent = nullptr;
  m_madeBreaks.clear();
  if (same)
    return false;
  // Without an equal copy in the drawing, something is lost as soon as one column, row or cell has
  // format or custom data, or one content a format. The table's format counts when it differs from
  // a default style and has data flags set.
  const KaDbTableCellStyle plain;
  bool lost = !(c->m_tableFormat == plain) && c->m_tableFormat.dataFlags != 0;
  for (const KaDbTableContent::Column& column : c->m_columns)
    lost = lost || column.format.dataFlags != 0 || !column.custom.map.empty() || column.custom.data != 0;
  for (const KaDbTableContent::Row& row : c->m_rows)
  {
    lost = lost || row.format.dataFlags != 0 || !row.custom.map.empty() || row.custom.data != 0;
    for (const KaDbTableContent::Cell& cell : row.cells)
    {
      lost = lost || cell.format.dataFlags != 0 || !cell.custom.map.empty() || cell.custom.data != 0;
      for (const KaDbTableContent::Content& content : cell.contents)
        lost = lost || content.hasFormat;
    }
  }
  return lost;
}

// Up to 2004 a file holds a cell's text, 2007 its value and extended flags; both the cell overrides above and no
// table overrides. What it cannot hold is left out, named once per table.
void KaDbTableImpl::dwgOutFileForm(KaDbDwgFiler* pFiler) const
{
  const bool from2007 = pFiler->dwgVersion() >= KaDb::kDHL_2007;
  // The groups kept from a DXF head or tail have no place in this form, so they count as lost just
  // as the four override words do.
  bool tableOverrides = !m_headExtra.empty() || !m_tail.empty();
  for (KaInt32 o : m_overrides)
    tableOverrides = tableOverrides || o != 0;
  bool attributes = false, cellOverrides = false, values = false;
  pFiler->wrHardPointerId(m_tableStyle);
  pFiler->wrInt16(static_cast<KaInt16>(m_flags));
  pFiler->wrVector3d(m_direction);
  pFiler->wrInt32(static_cast<KaInt32>(m_columnWidths.size()));
  pFiler->wrInt32(static_cast<KaInt32>(m_rowHeights.size()));
  for (double w : m_columnWidths)
    pFiler->wrDouble(w);
  for (double h : m_rowHeights)
    pFiler->wrDouble(h);
  for (const Cell& cell : m_cells)
  {
    pFiler->wrInt16(cell.type);
    pFiler->wrUInt8(static_cast<KaUInt8>(cell.edgeFlags));
    pFiler->wrBool(cell.merged != 0);
    pFiler->wrBool(cell.autoFit != 0);
    pFiler->wrInt32(cell.columnSpan);
    pFiler->wrInt32(cell.rowSpan);
    pFiler->wrDouble(cell.rotation);
    if (cell.type == KaDbTable::kBlockCell)
    {
      pFiler->wrHardPointerId(cell.block);
      pFiler->wrDouble(cell.blockScale);
      // dwgInFileForm reads this bit as attributes following. False keeps the layout consistent
      // with none being written, and the loss is noted in the next line.
      pFiler->wrBool(false);
      attributes = attributes || !cell.attributes.empty();
    }
    else
    {
      pFiler->wrHardPointerId(cell.field);
      if (!from2007)
      {
        pFiler->wrString(cellText(cell.value));
        values = values || !heldAsText(cell.value) || cell.extendedFlags != 0;
      }
    }
    // The first value a cell gives for each override that has a place here.
    const KaResBuf* given[std::size(kCellOverrides)] = {};
    // Before 2007 the has-value flag is taken off first, so that it does not show up as a lost
    // override.
    const KaInt32 overrides = from2007 ? cell.overrides : cell.overrides & ~kCellHasValue;
    KaInt32 flags = overrides & ~kUnbuiltCellOverrides;
    cellOverrides = cellOverrides || flags != overrides || !cell.extraAfterText.empty();
    for (const KaResBufPtr& pRb : cell.extra)
    {
      // The distance from the start of the list is the entry's index: group 170 gives 0, group 283
      // gives 1. A code outside the list, or a second group of the same code, is left out and
      // noted. A group that is taken sets its flag even where the cell lacked it.
      const CellOverride* o = cellOverrideOfCode(pRb->restype());
      const size_t at = o ? static_cast<size_t>(o - kCellOverrides) : 0;
      if (!o || given[at])
      {
        cellOverrides = true;
        continue;
      }
      given[at] = pRb.get();
      flags |= o->bit;
    }
    // A reader takes one value for each set flag, so a flag without a value would shift what comes
    // after it. It is cleared and noted as lost: flags 0x21 with just a group 170 become 0x1.
    for (size_t i = 0; i < std::size(kCellOverrides); ++i)
      if ((flags & kCellOverrides[i].bit) && !given[i])
      {
        flags &= ~kCellOverrides[i].bit;
        cellOverrides = true;
      }
    // A virtual edge value alone is enough to write this part, then with flags 0 and no values
    // behind it.
    const bool hasOverride = flags != 0 || cell.virtualEdge != 0;
    pFiler->wrBool(hasOverride);
    if (hasOverride)
    {
      pFiler->wrInt32(flags);
      pFiler->wrUInt8(static_cast<KaUInt8>(cell.virtualEdge));
      for (size_t i = 0; i < std::size(kCellOverrides); ++i)
      {
        const CellOverride& o = kCellOverrides[i];
        if (!(flags & o.bit))
          continue;
        if (o.kind == CellOverride::kReal)
          pFiler->wrDouble(given[i]->getDouble());
        else if (o.kind == CellOverride::kBool)
          pFiler->wrBool(intOf(given[i]) != 0);
        else
          pFiler->wrInt16(static_cast<KaInt16>(intOf(given[i])));
      }
    }
    if (from2007)
    {
      pFiler->wrInt32(cell.extendedFlags);
      cell.value.dwgOut(pFiler);
    }
  }
  // Four bits for four absent override words, the counterpart of the loop at the end of
  // dwgInFileForm.
  for (int i = 0; i < 4; ++i)
    pFiler->wrBool(false);
  KaString lost;
  // Joins what was left out with commas into one text. It stays empty when nothing was lost, and
  // dwgOutFields then gives no warning.
  const auto add = [&](bool left, const wchar_t* what) {
    if (left)
      lost += (lost.isEmpty() ? KaString() : KaString(L", ")) + what;
  };
  add(values, L"the data types, flags and formats of its cells' values (their text kept)");
  add(attributes, L"the attributes of its block cells");
  add(cellOverrides, L"colour and text style overrides of its cells");
  add(tableOverrides, L"overrides of the table and its borders");
  m_lostInFile = lost;
}

// The copy filers' form: every field in order, override groups as result buffers.
void KaDbTableImpl::dwgInOwn(KaDbDwgFiler* pFiler)
{
  // Files have layouts of their own. The rest of this method reads what dwgOutOwn writes for a
  // copy, field by field in the same order, so a field added to one belongs at the same place in
  // the other.
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    dwgInFileForm(pFiler);
    return;
  }
  const auto rdGroups = [&](std::vector<KaResBufPtr>& list) {
    list.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"group", 0x7FFFFFF)), KaResBufPtr());
    for (KaResBufPtr& pRb : list)
      pRb = readResBuf(pFiler);
  };
  m_tableStyle = pFiler->rdHardPointerId();
  m_blockRecord = pFiler->rdHardPointerId();
  m_direction = pFiler->rdVector3d();
  m_flags = pFiler->rdInt32();
  for (KaInt32& o : m_overrides)
    o = pFiler->rdInt32();
  m_dataVersion = pFiler->rdInt16();
  rdGroups(m_headExtra);
  // Heights come before widths here, the other way round than in the file form.
  m_rowHeights.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"row")), 0.0);
  for (double& h : m_rowHeights)
    h = pFiler->rdDouble();
  m_columnWidths.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"column")), 0.0);
  for (double& w : m_columnWidths)
    w = pFiler->rdDouble();
  // No number of cells is filed: 3 heights and 2 widths mean 6 cells. dwgOutOwn writes the cells
  // it has, so a list of another length would shift the reads that follow.
  m_cells.assign(m_rowHeights.size() * m_columnWidths.size(), Cell());
  for (Cell& cell : m_cells)
  {
    cell.type = pFiler->rdInt16();
    cell.edgeFlags = pFiler->rdInt16();
    cell.merged = pFiler->rdInt16();
    cell.autoFit = pFiler->rdInt16();
    cell.columnSpan = pFiler->rdInt32();
    cell.rowSpan = pFiler->rdInt32();
    cell.overrides = pFiler->rdInt32();
    cell.virtualEdge = pFiler->rdInt16();
    cell.rotation = pFiler->rdDouble();
    cell.field = pFiler->rdSoftPointerId();
    cell.extendedFlags = pFiler->rdInt32();
    cell.value.dwgIn(pFiler);
    cell.block = pFiler->rdSoftPointerId();
    cell.blockScale = pFiler->rdDouble();
    cell.attributes.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"attribute")), {});
    for (KaDbTable::Attribute& a : cell.attributes)
    {
      a.definition = pFiler->rdSoftPointerId();
      a.text = pFiler->rdString();
    }
    rdGroups(cell.extra);
    rdGroups(cell.extraAfterText);
  }
  rdGroups(m_tail);
  // A copy without contents must not keep those the object held before, so they are dropped ahead
  // of the test.
  m_content = nullptr;
  if (pFiler->rdBool())
  {
    m_contentVersion = static_cast<KaDb::DwgVersion>(pFiler->rdInt32());
    m_headByte = pFiler->rdUInt8();
    m_headRef = pFiler->rdHardPointerId();
    m_headValues[0] = pFiler->rdInt32();
    m_headValues[1] = pFiler->rdInt32();
    m_content = KaDbTableContent::createObject();
    if (KaDbTableContentImpl::dwgInContents(m_content.get(), pFiler) != eOk)
      throw KaError(eInvalidInput, KaString(L"ACAD_TABLE: a copy's contents that do not read"));
    // The size is filed in bits, so a tail that ends within a byte keeps its exact length. The
    // range is checked before the memory is taken, and with 0 bits no bytes follow.
    const KaInt64 nBits = pFiler->rdInt64();
    if (nBits < 0 || nBits > 0x7FFFFFFF)
      throw KaError(eInvalidInput, KaString(L"ACAD_TABLE: a copy's tail of a bad size"));
    m_tailBits.setBitSize(static_cast<KaUInt64>(nBits));
    if (!m_tailBits.empty())
      pFiler->rdBytes(m_tailBits.asArrayPtr(), static_cast<KaUInt32>(m_tailBits.size()));
  }
}

void KaDbTableImpl::dwgOutOwn(KaDbDwgFiler* pFiler) const
{
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    // The version chooses the layout: the contents form from 2010, the table's own form before it.
    // dwgInFileForm splits at the same version.
    if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
      dwgOutContentForm(pFiler);
    else
      dwgOutFileForm(pFiler);
    return;
  }
  const auto wrGroups = [&](const std::vector<KaResBufPtr>& list) {
    pFiler->wrInt32(static_cast<KaInt32>(list.size()));
    for (const KaResBufPtr& pRb : list)
      writeResBuf(pFiler, pRb.get());
  };
  pFiler->wrHardPointerId(m_tableStyle);
  pFiler->wrHardPointerId(m_blockRecord);
  pFiler->wrVector3d(m_direction);
  pFiler->wrInt32(m_flags);
  for (KaInt32 o : m_overrides)
    pFiler->wrInt32(o);
  pFiler->wrInt16(m_dataVersion);
  wrGroups(m_headExtra);
  pFiler->wrInt32(static_cast<KaInt32>(m_rowHeights.size()));
  for (double h : m_rowHeights)
    pFiler->wrDouble(h);
  pFiler->wrInt32(static_cast<KaInt32>(m_columnWidths.size()));
  for (double w : m_columnWidths)
    pFiler->wrDouble(w);
  for (const Cell& cell : m_cells)
  {
    pFiler->wrInt16(cell.type);
    pFiler->wrInt16(cell.edgeFlags);
    pFiler->wrInt16(cell.merged);
    pFiler->wrInt16(cell.autoFit);
    pFiler->wrInt32(cell.columnSpan);
    pFiler->wrInt32(cell.rowSpan);
    pFiler->wrInt32(cell.overrides);
    pFiler->wrInt16(cell.virtualEdge);
    pFiler->wrDouble(cell.rotation);
    pFiler->wrSoftPointerId(cell.field);
    pFiler->wrInt32(cell.extendedFlags);
    cell.value.dwgOut(pFiler);
    pFiler->wrSoftPointerId(cell.block);
    pFiler->wrDouble(cell.blockScale);
    pFiler->wrInt32(static_cast<KaInt32>(cell.attributes.size()));
    for (const KaDbTable::Attribute& a : cell.attributes)
    {
      pFiler->wrSoftPointerId(a.definition);
      pFiler->wrString(a.text);
    }
    wrGroups(cell.extra);
    wrGroups(cell.extraAfterText);
  }
  wrGroups(m_tail);
  // The bit tells the reader whether contents follow. Made contents are not part of a copy, since
  // they are built anew for each save that needs them.
  pFiler->wrBool(!m_content.isNull());
  if (m_content.isNull())
    return;
  pFiler->wrInt32(static_cast<KaInt32>(m_contentVersion));
  pFiler->wrUInt8(m_headByte);
  pFiler->wrHardPointerId(m_headRef);
  pFiler->wrInt32(m_headValues[0]);
  pFiler->wrInt32(m_headValues[1]);
  KaDbTableContentImpl::dwgOutContents(m_content.get(), pFiler);
  pFiler->wrInt64(static_cast<KaInt64>(m_tailBits.bitSize()));
  if (!m_tailBits.empty())
    pFiler->wrBytes(m_tailBits.getPtr(), static_cast<KaUInt32>(m_tailBits.size()));
}

// The insert's audit, then a direction that is no direction, sizes below 0 or not finite, and spans reaching
// beyond the table.
void KaDbTableImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbBlockReferenceImpl::audit(pAudit);
  const double len = m_direction.length();
  // Written as a negation so that a NaN length, for which the comparison is false, is caught too;
  // isfinite adds the infinite one.
  if (!(len > 1e-12) || !std::isfinite(len))
  {
    kaEntityAuditFinding(pAudit, m_id, kName,
                         KaString().format(L"direction (%g, %g, %g)", m_direction.x, m_direction.y, m_direction.z),
                         KaString(L"no direction"), KaString(L"set to (1, 0, 0)"));
    if (pAudit->fixErrors())
      m_direction = KaGeVector3d(1.0, 0.0, 0.0);
  }
  for (double& h : m_rowHeights)
    kaEntityAuditReal(pAudit, m_id, kName, L"row height", h, 0.0, 1e300, 0.0);
  for (double& w : m_columnWidths)
    kaEntityAuditReal(pAudit, m_id, kName, L"column width", w, 0.0, 1e300, 0.0);
  const KaInt32 rows = static_cast<KaInt32>(m_rowHeights.size());
  const KaInt32 columns = static_cast<KaInt32>(m_columnWidths.size());
  // Testing the columns keeps the division below from a zero divisor.
  for (size_t i = 0; i < m_cells.size() && columns > 0; ++i)
  {
    Cell& cell = m_cells[i];
    const KaInt32 row = static_cast<KaInt32>(i) / columns, column = static_cast<KaInt32>(i) % columns;
    // With 3 rows and 4 columns, cell 9 lies at row 2, column 1, so it may span at most 1 row and
    // 3 columns; a row span of 5 becomes 1, and a span of 0 is raised to 1. std::clamp needs an
    // upper bound of at least 1, which holds while there are no more cells than rows times
    // columns.
    const KaInt32 rowSpan = std::clamp<KaInt32>(cell.rowSpan, 1, rows - row);
    const KaInt32 columnSpan = std::clamp<KaInt32>(cell.columnSpan, 1, columns - column);
    if (rowSpan == cell.rowSpan && columnSpan == cell.columnSpan)
      continue;
    kaEntityAuditFinding(pAudit, m_id, kName,
                         KaString().format(L"cell %d,%d spanning %d rows and %d columns", int(row), int(column),
                                           int(cell.rowSpan), int(cell.columnSpan)),
                         KaString(L"beyond the table"),
                         KaString().format(L"set to %d rows and %d columns", int(rowSpan), int(columnSpan)));
    if (pAudit->fixErrors())
    {
      cell.rowSpan = rowSpan;
      cell.columnSpan = columnSpan;
    }
  }
}

KaDbTable::KaDbTable() : KaDbBlockReference(new KaDbTableImpl) {}

KaDbObjectId KaDbTable::tableStyle() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_tableStyle;
}

void KaDbTable::setTableStyle(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_tableStyle = id;
  // The contents carry a table style of their own, and a save from 2010 on would write that one.
  // Once they are dropped, such a save depends on the round-trip record.
  Impl::getImpl(this)->m_content = nullptr;
}

KaGeVector3d KaDbTable::direction() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_direction;
}

KaResult KaDbTable::setDirection(const KaGeVector3d& direction)
{
  // Refuses a vector without a usable length, NaN included, before the object is opened for
  // writing. Others are stored with length 1, so (0, 3, 0) becomes (0, 1, 0).
  if (!(direction.length() > 1e-12))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_direction = direction.normal();
  return eOk;
}

KaInt32 KaDbTable::flags() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_flags;
}

void KaDbTable::setFlags(KaInt32 flags)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_flags = flags;
}

std::vector<double> KaDbTable::rowHeights() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_rowHeights;
}

std::vector<double> KaDbTable::columnWidths() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columnWidths;
}

std::vector<KaDbTable::Cell> KaDbTable::cells() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_cells;
}

KaResult KaDbTable::setCells(const std::vector<double>& rowHeights, const std::vector<double>& columnWidths,
                             const std::vector<Cell>& cells)
{
  // The cells go row by row: 2 heights and 3 widths need 6 cells, and cells[4] is row 1, column 1.
  // Sizes and cells are replaced together, so the rule holds afterwards as well; a wrong number
  // changes nothing.
  if (cells.size() != rowHeights.size() * columnWidths.size())
    return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  p->m_rowHeights = rowHeights;
  p->m_columnWidths = columnWidths;
  p->m_cells = cells;
  p->m_content = nullptr; // the DWG contents as read no longer say the same
  return eOk;
}

std::vector<KaInt32> KaDbTable::overrideFlags() const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  return std::vector<KaInt32>(std::begin(p->m_overrides), std::end(p->m_overrides));
}

void KaDbTable::setOverrideFlags(const std::vector<KaInt32>& flags)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Missing entries become 0 and those past the fourth are ignored: a list with just 5 gives 5, 0,
  // 0, 0.
  for (size_t i = 0; i < 4; ++i)
    p->m_overrides[i] = i < flags.size() ? flags[i] : 0;
}

// DWG files up to 2007 hold the table's own form (2007 with cell values), those from 2010 its contents: read, a
// table with parts not built here stays carried; a save to 2010 and later of a table without contents that fit
// waits (left out, named).
KaResult KaDbTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(this);
  // Cleared first because the copy form does not touch it; a reason left by an earlier read would
  // turn a good copy into a proxy.
  p->m_fileFormRefused = KaString();
  const KaResult res = KaDbBlockReference::dwgInFields(pFiler);
  if (res == eOk && !p->m_fileFormRefused.isEmpty())
    return eMakeMeProxy;
  return res;
}

void KaDbTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  const Impl* p = Impl::getImpl(this);
  // A file of 2010 or later gets the contents a DWG file gave, as read, else those a DXF file keeps.
  if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() >= KaDb::kDHL_2010)
  {
    // Done before the base class writes its first field, so a refusal leaves nothing half written.
    // The result waits in the members until dwgOutContentForm takes it.
    if (p->m_content.isNull())
    {
      const KaString why = p->makeContentForm(this);
      if (!why.isEmpty())
        throw KaError(eNotImplementedYet, L"ACAD_TABLE: its contents of the form of DWG files from 2010 made anew (" +
                                              why + L")");
    }
  }
  // Before 2010 the table's own form goes out: the formats of contents a newer file gave stay behind.
  const bool contentsLost = pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() < KaDb::kDHL_2010 &&
                            pFiler->dwgVersion() > KaDb::kDHL_R12 && p->contentFormatsLost(this);
  // Clears the made contents on leaving, also when the writing throws, so that they do not outlast
  // this save.
  struct Made
  {
    const Impl* p;
    ~Made()
    {
      p->m_madeContent = nullptr;
      p->m_madeBreaks.clear();
    }
  } made{p};
  // Reset for each save, as only dwgOutFileForm sets it; a text from an earlier save would
  // otherwise be warned of again.
  p->m_lostInFile = KaString();
  KaDbBlockReference::dwgOutFields(pFiler);
  // The made contents are tested first, because m_madeLoses is not reset along with them and may
  // stem from an earlier call.
  if (!p->m_madeContent.isNull() && p->m_madeLoses)
    kaEntityWarn(this, kName,
                 KaString(L"the flags, sizes and overrides of the table and its cells that its contents do not hold "
                          L"left out, DWG files from 2010 hold the contents"));
  if (contentsLost)
    kaEntityWarn(this, kName, KaString(L"formats and custom data of its cells, rows and columns (the contents of a DWG "
                                       L"file) left out, DWG files before 2010 hold the table's own form"));
  if (!p->m_lostInFile.isEmpty())
    kaEntityWarn(this, kName,
                 p->m_lostInFile + (pFiler->dwgVersion() >= KaDb::kDHL_2007
                                        ? KaString(L" left out, DWG 2007 files are written without them")
                                        : KaString(L" left out, DWG files before 2007 hold none of them")));
}

KaResult KaDbTable::dxfInFields(KaDbDxfFiler* pFiler)
{
  return KaDbBlockReference::dxfInFields(pFiler);
}

void KaDbTable::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  // The block reference's groups come first and the marker after them, since dxfReadData begins
  // the table at that marker.
  KaDbBlockReference::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbTable");
  const Impl* p = Impl::getImpl(this);
  p->dxfOutTable(this, pFiler);
  // The formats and data of a DWG file's contents have no place among the cells DXF holds.
  if (pFiler->filerType() == KaDb::kFileFiler && p->contentFormatsLost(this))
    kaEntityWarn(this, kName, KaString(L"formats and custom data of its cells, rows and columns (the contents of a DWG "
                                       L"file) left out, DXF holds the table's sizes and cell values"));
}

KaSmartPtr<KaDbObject> KaDbTable::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                   bool& exchangeXData)
{
  // Just a table in a database saved to R12 or older is replaced here; in the other cases the base
  // class decides.
  if (version > KaDb::kDHL_R12 || !database())
    return KaDbBlockReference::decomposeForSave(version, replacementId, exchangeXData);
  const KaString why = KaString(L", DXF ") + kaEntityDxfVersionName(version) + L" cannot hold it";
  const Impl* p = Impl::getImpl(this);
  const KaDbObjectId blockId = p->resolveBlock();
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  // Without its block there is nothing an INSERT could show, so the method warns and returns a
  // null pointer.
  if (pBlock.isNull())
  {
    kaEntityWarn(this, kName, L"left out, the drawing lacks the block that draws it" + why);
    return KaSmartPtr<KaDbObject>();
  }
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  // The INSERT takes position, scale, rotation and normal from the table's own block reference, so
  // the block is drawn where the table stood.
  pInsert->setPropertiesFrom(this);
  pInsert->setBlockTableRecord(blockId);
  pInsert->setPosition(p->m_position);
  pInsert->setScaleFactors(p->scale());
  pInsert->setRotation(p->m_rotation);
  pInsert->setNormal(p->planeNormal());
  kaEntityWarn(this, kName,
               L"written as an INSERT of its block \"" + pBlock->getName() + L"\" (its rows, columns and cells left "
               L"out)" + why);
  return KaSmartPtr<KaDbObject>(pInsert);
}

KaResult KaDbTable::subTransformBy(const KaGeMatrix3d& xform)
{
  // The block reference is transformed first. If that fails the direction is left alone, so the
  // two stay in agreement.
  const KaResult res = KaDbBlockReference::subTransformBy(xform);
  if (res != eOk)
    return res;
  Impl* p = Impl::getImpl(this);
  const KaGeVector3d turned = xform * p->m_direction;
  // The direction is brought back to length 1: a scaling by 2 turns (1, 0, 0) into (2, 0, 0),
  // which is stored as (1, 0, 0). A transform that shrinks it to nothing leaves the former
  // direction in place.
  if (turned.length() > 1e-12)
    p->m_direction = turned.normal();
  return eOk;
}
