/*
 * Files a table's content (columns, rows, cells, formats, merged ranges and style) in DXF and DWG,
 * audits it, and gives access to it. The values live in KaDbTableContentImpl, which the filing
 * functions and the accessors share. The class description lists the filing steps: in DXF each
 * step handles its own section, while in DWG the first step carries everything and the others do
 * nothing. Each list is written as a count and then its items, and is sized before its items are
 * read. Content that cannot be represented here makes the DXF reader throw and the DWG reader
 * return eMakeMeProxy. Readers and writers must keep the same order.
 */
#include "KaDbTableContent.h"
#include "KaDbTableContentImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbTableContentImpl;
using S = KaDbTableCellStyle;
using Content = KaDbTableContent::Content;
using Cell = KaDbTableContent::Cell;
using Column = KaDbTableContent::Column;
using Row = KaDbTableContent::Row;
using Range = KaDbTableContent::Range;
constexpr const wchar_t* kName = L"TABLECONTENT";

// The map is a list sized from the count and filled by position, so the order of the entries and
// any repeated keys are kept as the file has them.
void dxfInCustomData(KaDbDxfFiler* pFiler, KaDbTableContent::CustomData& custom)
{
  custom.data = S::readInt32(pFiler, 91);
  S::expectText(pFiler, 301, L"CUSTOMDATA");
  S::expectText(pFiler, 1, L"DATAMAP_BEGIN");
  custom.map.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 90), L"data map")), {});
  for (auto& [key, value] : custom.map)
  {
    key = S::readText(pFiler, 300);
    S::expectText(pFiler, 301, L"DATAMAP_VALUE");
    value.dxfIn(pFiler);
  }
  S::expectText(pFiler, 309, L"DATAMAP_END");
}

void dxfOutCustomData(KaDbDxfFiler* pFiler, const KaDbTableContent::CustomData& custom)
{
  pFiler->wrInt32(91, custom.data);
  pFiler->wrString(301, L"CUSTOMDATA");
  pFiler->wrString(1, L"DATAMAP_BEGIN");
  pFiler->wrInt32(90, static_cast<KaInt32>(custom.map.size()));
  for (const auto& [key, value] : custom.map)
  {
    pFiler->wrString(300, key);
    pFiler->wrString(301, L"DATAMAP_VALUE");
    value.dxfOut(pFiler);
  }
  pFiler->wrString(309, L"DATAMAP_END");
}

// Reads the tag that names whose format follows, then the format without identity. Cells, columns
// and rows refer to a named style by their own styleId instead.
void dxfInFormat(KaDbDxfFiler* pFiler, int code, const wchar_t* tag, KaDbTableCellStyle& format)
{
  S::expectText(pFiler, code, tag);
  format.dxfIn(pFiler, false);
}

void dxfOutFormat(KaDbDxfFiler* pFiler, int code, const wchar_t* tag, const KaDbTableCellStyle& format)
{
  pFiler->wrString(code, tag);
  format.dxfOut(pFiler, false);
}

// Reads one content in two blocks: what it holds, and then its own format if it has one. The type
// decides which groups follow, so an unknown type has to throw, as there is no telling what to
// read next.
void dxfInContent(KaDbDxfFiler* pFiler, Content& content)
{
  S::expectText(pFiler, 302, L"CONTENT");
  S::expectText(pFiler, 1, L"CELLCONTENT_BEGIN");
  content.type = S::readInt32(pFiler, 90);
  if (content.type == KaDbTableContent::kValue)
  {
    S::expectText(pFiler, 300, L"VALUE");
    content.value.dxfIn(pFiler);
  }
  else if (content.type == KaDbTableContent::kField || content.type == KaDbTableContent::kBlock)
  {
    S::expect(pFiler, 340);
    content.object = pFiler->rdObjectId();
  }
  else
    throw KaError(eInvalidInput, KaString().format(L"cell content of type %d, which is not read", int(content.type)));
  // This is the number of attributes. Only 0 can be read on from, because the groups of an
  // attribute are not known to this reader.
  if (S::readInt32(pFiler, 91) != 0)
    throw KaError(eInvalidInput, KaString(L"attributes of a block content, which are not read"));
  S::expectText(pFiler, 309, L"CELLCONTENT_END");
  S::expectText(pFiler, 1, L"FORMATTEDCELLCONTENT_BEGIN");
  // Any number but 0 counts as having a format and is written back as 1, so a 2 in the file
  // becomes a 1.
  content.hasFormat = S::readInt16(pFiler, 170) != 0;
  if (content.hasFormat)
    S::dxfInContent(pFiler, content.format);
  S::expectText(pFiler, 309, L"FORMATTEDCELLCONTENT_END");
}

// Mirrors dxfInContent. A value goes out in full and any other type as an object id, so the type
// has to be one of the three the reader accepts.
void dxfOutContent(KaDbDxfFiler* pFiler, const Content& content)
{
  pFiler->wrString(302, L"CONTENT");
  pFiler->wrString(1, L"CELLCONTENT_BEGIN");
  pFiler->wrInt32(90, content.type);
  if (content.type == KaDbTableContent::kValue)
  {
    pFiler->wrString(300, L"VALUE");
    content.value.dxfOut(pFiler);
  }
  else
    pFiler->wrObjectId(340, content.object);
  // No attributes are held in Content, so their number is 0, the one number the reader takes.
  pFiler->wrInt32(91, 0);
  pFiler->wrString(309, L"CELLCONTENT_END");
  pFiler->wrString(1, L"FORMATTEDCELLCONTENT_BEGIN");
  pFiler->wrInt16(170, content.hasFormat ? 1 : 0);
  if (content.hasFormat)
    S::dxfOutContent(pFiler, content.format);
  pFiler->wrString(309, L"FORMATTEDCELLCONTENT_END");
}

// A cell comes in three blocks: its data with the contents, its format, and its style id. Codes
// 90, 91 and 300 recur with other meanings from block to block, so the order of the reads is what
// gives them their sense.
void dxfInCell(KaDbDxfFiler* pFiler, Cell& cell)
{
  S::expectText(pFiler, 300, L"CELL");
  S::expectText(pFiler, 1, L"LINKEDTABLEDATACELL_BEGIN");
  cell.flags = S::readInt32(pFiler, 90);
  cell.tooltip = S::readText(pFiler, 300);
  dxfInCustomData(pFiler, cell.custom);
  // A link to outside data would bring further groups here. The cell is refused rather than read
  // without its link.
  if (S::readInt32(pFiler, 92) != 0)
    throw KaError(eInvalidInput, KaString(L"a cell linked to outside data, which is not read"));
  cell.contents.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 95), L"cell content")), Content());
  for (Content& content : cell.contents)
    dxfInContent(pFiler, content);
  S::expectText(pFiler, 309, L"LINKEDTABLEDATACELL_END");
  S::expectText(pFiler, 1, L"FORMATTEDTABLEDATACELL_BEGIN");
  dxfInFormat(pFiler, 300, L"CELLTABLEFORMAT", cell.format);
  S::expectText(pFiler, 309, L"FORMATTEDTABLEDATACELL_END");
  S::expectText(pFiler, 1, L"TABLECELL_BEGIN");
  cell.styleId = S::readInt32(pFiler, 90);
  // The DXF form of a cell's geometry is not read, so only 0 is accepted; the DWG reader does take
  // geometry.
  if (S::readInt32(pFiler, 91) != 0)
    throw KaError(eInvalidInput, KaString(L"a cell's own geometry, which is not read"));
  S::expectText(pFiler, 309, L"TABLECELL_END");
}

// Writes what dxfInCell accepts: 0 for the link and 0 for the geometry. The geometry is left out
// even when hasGeometry is set, as only the DWG form carries it.
void dxfOutCell(KaDbDxfFiler* pFiler, const Cell& cell)
{
  pFiler->wrString(300, L"CELL");
  pFiler->wrString(1, L"LINKEDTABLEDATACELL_BEGIN");
  pFiler->wrInt32(90, cell.flags);
  pFiler->wrString(300, cell.tooltip);
  dxfOutCustomData(pFiler, cell.custom);
  pFiler->wrInt32(92, 0);
  pFiler->wrInt32(95, static_cast<KaInt32>(cell.contents.size()));
  for (const Content& content : cell.contents)
    dxfOutContent(pFiler, content);
  pFiler->wrString(309, L"LINKEDTABLEDATACELL_END");
  pFiler->wrString(1, L"FORMATTEDTABLEDATACELL_BEGIN");
  dxfOutFormat(pFiler, 300, L"CELLTABLEFORMAT", cell.format);
  pFiler->wrString(309, L"FORMATTEDTABLEDATACELL_END");
  pFiler->wrString(1, L"TABLECELL_BEGIN");
  pFiler->wrInt32(90, cell.styleId);
  pFiler->wrInt32(91, 0);
  pFiler->wrString(309, L"TABLECELL_END");
}

// A wrong group throws from the helpers, so reaching the end means success. The KaResult return is
// the form the steps of the description share with dwgIn.
KaResult dxfInHead(KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pContent);
  p->m_name = S::readText(pFiler, 1);
  p->m_description = S::readText(pFiler, 300);
  return eOk;
}

void dxfOutHead(const KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pContent);
  pFiler->wrString(1, p->m_name);
  pFiler->wrString(300, p->m_description);
}

// Reads the columns first, then the rows with their cells, then the linked flags. As in the other
// readers, each list is replaced as a whole, so nothing of an earlier content remains.
KaResult dxfInCells(KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pContent);
  p->m_columns.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 90), L"column")), Column());
  for (Column& column : p->m_columns)
  {
    S::expectText(pFiler, 300, L"COLUMN");
    S::expectText(pFiler, 1, L"LINKEDTABLEDATACOLUMN_BEGIN");
    column.name = S::readText(pFiler, 300);
    dxfInCustomData(pFiler, column.custom);
    S::expectText(pFiler, 309, L"LINKEDTABLEDATACOLUMN_END");
    S::expectText(pFiler, 1, L"FORMATTEDTABLEDATACOLUMN_BEGIN");
    dxfInFormat(pFiler, 300, L"COLUMNTABLEFORMAT", column.format);
    S::expectText(pFiler, 309, L"FORMATTEDTABLEDATACOLUMN_END");
    S::expectText(pFiler, 1, L"TABLECOLUMN_BEGIN");
    column.styleId = S::readInt32(pFiler, 90);
    column.width = S::readDouble(pFiler, 40);
    S::expectText(pFiler, 309, L"TABLECOLUMN_END");
  }
  p->m_rows.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 91), L"row")), Row());
  for (Row& row : p->m_rows)
  {
    S::expectText(pFiler, 301, L"ROW");
    S::expectText(pFiler, 1, L"LINKEDTABLEDATAROW_BEGIN");
    // Each row brings its own cell count, so code that walks the cells goes by row.cells and not
    // by the number of columns.
    row.cells.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 90), L"cell")), Cell());
    for (Cell& cell : row.cells)
      dxfInCell(pFiler, cell);
    // A row's custom data stands after its cells, while a column or a cell has it near the start
    // of its block.
    dxfInCustomData(pFiler, row.custom);
    S::expectText(pFiler, 309, L"LINKEDTABLEDATAROW_END");
    S::expectText(pFiler, 1, L"FORMATTEDTABLEDATAROW_BEGIN");
    dxfInFormat(pFiler, 300, L"ROWTABLEFORMAT", row.format);
    S::expectText(pFiler, 309, L"FORMATTEDTABLEDATAROW_END");
    S::expectText(pFiler, 1, L"TABLEROW_BEGIN");
    row.styleId = S::readInt32(pFiler, 90);
    row.height = S::readDouble(pFiler, 40);
    S::expectText(pFiler, 309, L"TABLEROW_END");
  }
  p->m_linkedFlags = S::readInt32(pFiler, 92);
  return eOk;
}

// Files before 2007 hold a value's data type and datum only; later ones no text of a general value.
void warnValuesNotHeld(const KaDbTableContent* pContent, bool before2007, const wchar_t* form = L"DXF")
{
  // Looks through all values of the content and gives at most one warning, however many of them
  // lose something. It only reports; what is left out is up to the value's own writer.
  const Impl* p = Impl::getImpl(pContent);
  bool all = true;
  // Once one value is not held in full, all stays false and further values are no longer asked.
  const auto held = [&](const KaDbFieldValue& v) {
    all = all && (before2007 ? v.heldBefore2007() : v.heldFrom2007());
  };
  const auto mapHeld = [&](const KaDbTableContent::CustomData& custom) {
    for (const auto& entry : custom.map)
      held(entry.second);
  };
  // Values sit in four places: the data maps of columns, rows and cells, and the cell contents. A
  // new place for values has to be added here too, or its losses go unreported.
  for (const Column& column : p->m_columns)
    mapHeld(column.custom);
  for (const Row& row : p->m_rows)
  {
    mapHeld(row.custom);
    for (const Cell& cell : row.cells)
    {
      mapHeld(cell.custom);
      // Field and block contents hold an object id instead of a value, so there is nothing to lose
      // in them.
      for (const Content& content : cell.contents)
        if (content.type == KaDbTableContent::kValue)
          held(content.value);
    }
  }
  if (!all)
    kaEntityWarn(pContent, kName,
                 before2007 ? L"the flags, unit types and formats of its values left out, " + KaString(form) +
                                  L" files before 2007 hold the data only"
                            : KaString(L"the text of a general value left out, DXF files from 2007 hold it in no place"));
}

// Writes the section dxfInCells reads. The warning is given here because this is the only DXF step
// that writes values, so it comes once for each save.
void dxfOutCells(const KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pContent);
  warnValuesNotHeld(pContent, pFiler->dwgVersion() < KaDb::kDHL_2007);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_columns.size()));
  for (const Column& column : p->m_columns)
  {
    pFiler->wrString(300, L"COLUMN");
    pFiler->wrString(1, L"LINKEDTABLEDATACOLUMN_BEGIN");
    pFiler->wrString(300, column.name);
    dxfOutCustomData(pFiler, column.custom);
    pFiler->wrString(309, L"LINKEDTABLEDATACOLUMN_END");
    pFiler->wrString(1, L"FORMATTEDTABLEDATACOLUMN_BEGIN");
    dxfOutFormat(pFiler, 300, L"COLUMNTABLEFORMAT", column.format);
    pFiler->wrString(309, L"FORMATTEDTABLEDATACOLUMN_END");
    pFiler->wrString(1, L"TABLECOLUMN_BEGIN");
    pFiler->wrInt32(90, column.styleId);
    pFiler->wrDouble(40, column.width);
    pFiler->wrString(309, L"TABLECOLUMN_END");
  }
  pFiler->wrInt32(91, static_cast<KaInt32>(p->m_rows.size()));
  for (const Row& row : p->m_rows)
  {
    pFiler->wrString(301, L"ROW");
    pFiler->wrString(1, L"LINKEDTABLEDATAROW_BEGIN");
    pFiler->wrInt32(90, static_cast<KaInt32>(row.cells.size()));
    for (const Cell& cell : row.cells)
      dxfOutCell(pFiler, cell);
    dxfOutCustomData(pFiler, row.custom);
    pFiler->wrString(309, L"LINKEDTABLEDATAROW_END");
    pFiler->wrString(1, L"FORMATTEDTABLEDATAROW_BEGIN");
    dxfOutFormat(pFiler, 300, L"ROWTABLEFORMAT", row.format);
    pFiler->wrString(309, L"FORMATTEDTABLEDATAROW_END");
    pFiler->wrString(1, L"TABLEROW_BEGIN");
    pFiler->wrInt32(90, row.styleId);
    pFiler->wrDouble(40, row.height);
    pFiler->wrString(309, L"TABLEROW_END");
  }
  pFiler->wrInt32(92, p->m_linkedFlags);
}

// Reads the whole table's format and the merged ranges. The ranges are taken as the file gives
// them; audit is where they are held against the rows and columns.
KaResult dxfInFormatted(KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pContent);
  dxfInFormat(pFiler, 300, L"TABLEFORMAT", p->m_tableFormat);
  p->m_merged.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 90), L"merged range")), Range());
  // Both corners belong to the range: rows 0 to 1 and columns 0 to 2 merge 2 x 3 = 6 cells.
  for (Range& range : p->m_merged)
  {
    range.topRow = S::readInt32(pFiler, 91);
    range.leftColumn = S::readInt32(pFiler, 92);
    range.bottomRow = S::readInt32(pFiler, 93);
    range.rightColumn = S::readInt32(pFiler, 94);
  }
  return eOk;
}

void dxfOutFormatted(const KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pContent);
  dxfOutFormat(pFiler, 300, L"TABLEFORMAT", p->m_tableFormat);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_merged.size()));
  for (const Range& range : p->m_merged)
  {
    pFiler->wrInt32(91, range.topRow);
    pFiler->wrInt32(92, range.leftColumn);
    pFiler->wrInt32(93, range.bottomRow);
    pFiler->wrInt32(94, range.rightColumn);
  }
}

// The table style closes the DXF form, in a section of its own.
KaResult dxfInStyle(KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  S::expect(pFiler, 340);
  Impl::getImpl(pContent)->m_tableStyle = pFiler->rdObjectId();
  return eOk;
}

void dxfOutStyle(const KaDbTableContent* pContent, KaDbDxfFiler* pFiler)
{
  pFiler->wrObjectId(340, Impl::getImpl(pContent)->m_tableStyle);
}

// ---- DWG: the same values in the same order, without the tags ----

void dwgInCustomData(KaDbDwgFiler* pFiler, KaDbTableContent::CustomData& custom)
{
  // The count is checked before the list is made, as in DXF; a negative or too large one throws.
  custom.data = pFiler->rdInt32();
  custom.map.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"data map")), {});
  for (auto& [key, value] : custom.map)
  {
    key = pFiler->rdString();
    value.dwgIn(pFiler);
  }
}

void dwgOutCustomData(KaDbDwgFiler* pFiler, const KaDbTableContent::CustomData& custom)
{
  pFiler->wrInt32(custom.data);
  pFiler->wrInt32(static_cast<KaInt32>(custom.map.size()));
  for (const auto& [key, value] : custom.map)
  {
    pFiler->wrString(key);
    value.dwgOut(pFiler);
  }
}

// Reads in one pass what the four DXF steps read in turn. With no tags to hold on to, each read
// depends on the one before it, so this function and dwgOutAll must change together, value for
// value. A return before the end leaves the object filled only in part.
KaResult dwgInAll(KaDbTableContent* pContent, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pContent);
  p->m_name = pFiler->rdString();
  p->m_description = pFiler->rdString();
  p->m_columns.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"column")), Column());
  for (Column& column : p->m_columns)
  {
    column.name = pFiler->rdString();
    dwgInCustomData(pFiler, column.custom);
    column.format.dwgIn(pFiler, false);
    column.styleId = pFiler->rdInt32();
    column.width = pFiler->rdDouble();
  }
  p->m_rows.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"row")), Row());
  for (Row& row : p->m_rows)
  {
    row.cells.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"cell")), Cell());
    for (Cell& cell : row.cells)
    {
      cell.flags = pFiler->rdInt32();
      cell.tooltip = pFiler->rdString();
      dwgInCustomData(pFiler, cell.custom);
      // What a link adds after this number is not known here, so the values behind it could not be
      // found. The result goes up through dwgIn to the caller.
      if (pFiler->rdInt32() != 0)
        return eMakeMeProxy; // linked data
      cell.contents.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"cell content")), Content());
      for (Content& content : cell.contents)
      {
        // The type tells how to read on: a value in its own form, or a soft pointer to the field
        // or block. Any other type ends the reading, as the length of what follows is unknown.
        content.type = pFiler->rdInt32();
        if (content.type == KaDbTableContent::kValue)
          content.value.dwgIn(pFiler);
        else if (content.type == KaDbTableContent::kField || content.type == KaDbTableContent::kBlock)
          content.object = pFiler->rdSoftPointerId();
        else
          return eMakeMeProxy;
        if (pFiler->rdInt32() != 0)
          return eMakeMeProxy; // attributes
        // Kept as yes or no, as in DXF; when it is 0 no format follows and the content's format
        // keeps its defaults.
        content.hasFormat = pFiler->rdInt16() != 0;
        if (content.hasFormat)
          S::dwgInContent(pFiler, content.format);
      }
      cell.format.dwgIn(pFiler, false);
      cell.styleId = pFiler->rdInt32();
      // Geometry is read in DWG only. The number serves as a flag: when it is 0 the next value
      // read is the following cell's, or the row's custom data after the last cell.
      cell.hasGeometry = pFiler->rdInt32() != 0;
      if (cell.hasGeometry)
      {
        KaDbTableContent::Geometry& g = cell.geometry;
        g.flags = pFiler->rdInt32();
        g.width = pFiler->rdDouble();
        g.height = pFiler->rdDouble();
        // Held and written back as a soft pointer, without any use being made of it.
        g.unknown = pFiler->rdSoftPointerId();
        // One cell can have several parts, so they have a count of their own, checked like the
        // others.
        g.parts.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"cell geometry")), {});
        for (KaDbTableContent::Geometry::Part& part : g.parts)
        {
          part.topLeft = pFiler->rdPoint3d();
          part.center = pFiler->rdPoint3d();
          part.contentWidth = pFiler->rdDouble();
          part.contentHeight = pFiler->rdDouble();
          part.width = pFiler->rdDouble();
          part.height = pFiler->rdDouble();
          part.flags = pFiler->rdInt32();
        }
      }
    }
    dwgInCustomData(pFiler, row.custom);
    row.format.dwgIn(pFiler, false);
    row.styleId = pFiler->rdInt32();
    row.height = pFiler->rdDouble();
  }
  // From here on come the values which DXF places after the last row and in its format and style
  // sections.
  p->m_linkedFlags = pFiler->rdInt32();
  p->m_tableFormat.dwgIn(pFiler, false);
  p->m_merged.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"merged range")), Range());
  for (Range& range : p->m_merged)
  {
    range.topRow = pFiler->rdInt32();
    range.leftColumn = pFiler->rdInt32();
    range.bottomRow = pFiler->rdInt32();
    range.rightColumn = pFiler->rdInt32();
  }
  // The style is a hard pointer, while the contents point softly to their fields and blocks.
  // dwgOutAll keeps the same kinds.
  p->m_tableStyle = pFiler->rdHardPointerId();
  return eOk;
}

// Writes the order dwgInAll expects. Each count is taken from the list itself just before its
// items, so the two cannot differ.
void dwgOutAll(const KaDbTableContent* pContent, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pContent);
  pFiler->wrString(p->m_name);
  pFiler->wrString(p->m_description);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_columns.size()));
  for (const Column& column : p->m_columns)
  {
    pFiler->wrString(column.name);
    dwgOutCustomData(pFiler, column.custom);
    column.format.dwgOut(pFiler, false);
    pFiler->wrInt32(column.styleId);
    pFiler->wrDouble(column.width);
  }
  pFiler->wrInt32(static_cast<KaInt32>(p->m_rows.size()));
  for (const Row& row : p->m_rows)
  {
    pFiler->wrInt32(static_cast<KaInt32>(row.cells.size()));
    for (const Cell& cell : row.cells)
    {
      pFiler->wrInt32(cell.flags);
      pFiler->wrString(cell.tooltip);
      dwgOutCustomData(pFiler, cell.custom);
      // Stands for the link to outside data, which a cell here never has; any other number would
      // make dwgInAll give up.
      pFiler->wrInt32(0);
      pFiler->wrInt32(static_cast<KaInt32>(cell.contents.size()));
      for (const Content& content : cell.contents)
      {
        pFiler->wrInt32(content.type);
        if (content.type == KaDbTableContent::kValue)
          content.value.dwgOut(pFiler);
        else
          pFiler->wrSoftPointerId(content.object);
        // The number of attributes, which Content does not hold.
        pFiler->wrInt32(0);
        pFiler->wrInt16(content.hasFormat ? 1 : 0);
        if (content.hasFormat)
          S::dwgOutContent(pFiler, content.format);
      }
      cell.format.dwgOut(pFiler, false);
      pFiler->wrInt32(cell.styleId);
      // The flag must agree with the block below: a 1 without the block, or the block after a 0,
      // would shift all that follows.
      pFiler->wrInt32(cell.hasGeometry ? 1 : 0);
      if (cell.hasGeometry)
      {
        const KaDbTableContent::Geometry& g = cell.geometry;
        pFiler->wrInt32(g.flags);
        pFiler->wrDouble(g.width);
        pFiler->wrDouble(g.height);
        pFiler->wrSoftPointerId(g.unknown);
        pFiler->wrInt32(static_cast<KaInt32>(g.parts.size()));
        for (const KaDbTableContent::Geometry::Part& part : g.parts)
        {
          pFiler->wrPoint3d(part.topLeft);
          pFiler->wrPoint3d(part.center);
          pFiler->wrDouble(part.contentWidth);
          pFiler->wrDouble(part.contentHeight);
          pFiler->wrDouble(part.width);
          pFiler->wrDouble(part.height);
          pFiler->wrInt32(part.flags);
        }
      }
    }
    dwgOutCustomData(pFiler, row.custom);
    row.format.dwgOut(pFiler, false);
    pFiler->wrInt32(row.styleId);
    pFiler->wrDouble(row.height);
  }
  pFiler->wrInt32(p->m_linkedFlags);
  p->m_tableFormat.dwgOut(pFiler, false);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_merged.size()));
  for (const Range& range : p->m_merged)
  {
    pFiler->wrInt32(range.topRow);
    pFiler->wrInt32(range.leftColumn);
    pFiler->wrInt32(range.bottomRow);
    pFiler->wrInt32(range.rightColumn);
  }
  pFiler->wrHardPointerId(p->m_tableStyle);
}

// Files and copies share one form: the values in file order; a file's general values as counted bytes.
KaResult dwgIn(KaDbTableContent* pContent, KaDbDwgFiler* pFiler)
{
  return dwgInAll(pContent, pFiler);
}

void dwgOut(const KaDbTableContent* pContent, KaDbDwgFiler* pFiler)
{
  // The warnings concern files before 2007 only; copies and later files go straight to dwgOutAll.
  // The form name is passed on because the same warning also serves DXF, where it is the default.
  if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() < KaDb::kDHL_2007)
  {
    warnValuesNotHeld(pContent, true, L"DWG");
    // Stays true as long as the text of each value in the cells can be held in bytes. One that
    // cannot clears it for good, which again gives a single warning.
    bool bytes = true;
    for (const Row& row : Impl::getImpl(pContent)->m_rows)
      for (const Cell& cell : row.cells)
        for (const Content& content : cell.contents)
          bytes = bytes && (content.type != KaDbTableContent::kValue || content.value.textHeldInBytes());
    if (!bytes)
      kaEntityWarn(pContent, kName, KaString(L"characters of a general value beyond one byte written as '?', DWG "
                                             L"files before 2007 hold its text one byte a character"));
  }
  dwgOutAll(pContent, pFiler);
}

// dwgIn has already read up to the table style by the time the later steps run, so they must take
// nothing from the filer; a read here would use up what comes after this object's values.
KaResult dwgInNothing(KaDbTableContent*, KaDbDwgFiler*)
{
  return eOk;
}

// The counterpart of dwgInNothing: anything written here would never be read back.
void dwgOutNothing(const KaDbTableContent*, KaDbDwgFiler*)
{
}
} // namespace

// DXF: the linked data (name, description), the linked table data (columns, rows and their cells with
// contents, each part between its begin and end tags), the formatted table data (the table's format,
// merged ranges) and the table style; DWG: the same values in that order, in one step.
template <>
struct KaDbClassDescription<KaDbTableContent>
{
  using Base = KaDbObject;
  using Impl = KaDbTableContentImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The order is the order in the file. Moving values from one DXF section to another means
  // changing the pair of functions of both steps, while the DWG order is set by dwgInAll and
  // dwgOutAll alone.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbLinkedData"), kaCustom<KaDbTableContent>("head", dwgIn, dwgOut, dxfInHead, dxfOutHead),
      kaMarker(L"AcDbLinkedTableData"),
      kaCustom<KaDbTableContent>("cells", dwgInNothing, dwgOutNothing, dxfInCells, dxfOutCells),
      kaMarker(L"AcDbFormattedTableData"),
      kaCustom<KaDbTableContent>("formats", dwgInNothing, dwgOutNothing, dxfInFormatted, dxfOutFormatted),
      kaMarker(L"AcDbTableContent"),
      kaCustom<KaDbTableContent>("style", dwgInNothing, dwgOutNothing, dxfInStyle, dxfOutStyle));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbTableContent, KaDbObject, L"AcDbTableContent", L"TABLECONTENT", KaDb::kDHL_2004, 0,
                             1152, L"ObjectDBX Classes")

KaResult KaDbTableContentImpl::dwgInContents(KaDbTableContent* pContent, KaDbDwgFiler* pFiler)
{
  // dwgIn is visible in this unit only, so this is the way in for other code that files a table
  // content's values. It does not open the object or check that it is open for writing;
  // dwgInFields does that check.
  return dwgIn(pContent, pFiler);
}

// The writing side of dwgInContents, with the same warnings for files before 2007 as a normal
// save.
void KaDbTableContentImpl::dwgOutContents(const KaDbTableContent* pContent, KaDbDwgFiler* pFiler)
{
  dwgOut(pContent, pFiler);
}

// The cast is not checked; it holds because the constructor gives each table content an impl of
// this type. A const object still yields an impl that can be changed, so the const writers above
// take it as const themselves.
KaDbTableContentImpl* KaDbTableContentImpl::getImpl(const KaDbTableContent* pObject)
{
  return static_cast<KaDbTableContentImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbTableContentImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbTableContent>(this, pFiler, groupCode, pData);
}

bool KaDbTableContentImpl::dxfReadOwn(KaDbDxfFiler*, int)
{
  return false;
}

// A merged range outside the cells is taken out; negative sizes are made 0.
void KaDbTableContentImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  // The upper end of the allowed range, so high that for ordinary sizes only the lower end of 0
  // matters.
  constexpr double kBig = 1e300;
  for (Column& column : m_columns)
    kaEntityAuditReal(pAudit, m_id, kName, L"column width", column.width, 0.0, kBig, 0.0);
  for (Row& row : m_rows)
    kaEntityAuditReal(pAudit, m_id, kName, L"row height", row.height, 0.0, kBig, 0.0);
  // Good ranges are gathered here while the bad ones are reported, so m_merged is not changed
  // during the loop over it.
  std::vector<Range> kept;
  // The sizes are made signed to compare properly with the signed indices of a range.
  const KaInt32 rows = static_cast<KaInt32>(m_rows.size()), columns = static_cast<KaInt32>(m_columns.size());
  for (const Range& r : m_merged)
  {
    // Indices start at 0 and both corners are included. With 3 rows and 2 columns, 0,0 to 2,1
    // covers the whole table and is kept, while 0,0 to 3,1 is taken out because the last row is 2.
    if (r.topRow >= 0 && r.leftColumn >= 0 && r.topRow <= r.bottomRow && r.leftColumn <= r.rightColumn &&
        r.bottomRow < rows && r.rightColumn < columns)
    {
      kept.push_back(r);
      continue;
    }
    kaEntityAuditFinding(pAudit, m_id, kName,
                         KaString().format(L"merged range %d,%d to %d,%d", int(r.topRow), int(r.leftColumn),
                                           int(r.bottomRow), int(r.rightColumn)),
                         KaString(L"outside the cells"), KaString(L"removed"));
  }
  // Without fixErrors the findings are only reported and the ranges stay. When nothing was
  // dropped, the list is left untouched.
  if (pAudit->fixErrors() && kept.size() != m_merged.size())
    m_merged = kept;
}

KaDbTableContent::KaDbTableContent() : KaDbObject(new KaDbTableContentImpl) {}

KaString KaDbTableContent::name() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_name;
}

void KaDbTableContent::setName(const KaString& name)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_name = name;
}

KaString KaDbTableContent::description() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_description;
}

void KaDbTableContent::setDescription(const KaString& description)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_description = description;
}

// Gives a copy, as do the other list getters. Changes to it reach the object only through
// setCells, together with the rows.
std::vector<KaDbTableContent::Column> KaDbTableContent::columns() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columns;
}

std::vector<KaDbTableContent::Row> KaDbTableContent::rows() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_rows;
}

// Columns and rows are set together because they must fit: with 3 columns, a row of 2 cells gives
// eInvalidInput. The test comes before any change, so a refused call leaves the object as it was.
// The merged ranges are not touched, so after a change of size they have to be set anew.
KaResult KaDbTableContent::setCells(const std::vector<Column>& columns, const std::vector<Row>& rows)
{
  for (const Row& row : rows)
    if (row.cells.size() != columns.size())
      return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_columns = columns;
  Impl::getImpl(this)->m_rows = rows;
  return eOk;
}

KaDbTableCellStyle KaDbTableContent::tableFormat() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_tableFormat;
}

// The table's format is filed without identity and read back with named false, so named is cleared
// here to have the object in memory agree with the one read from a file.
void KaDbTableContent::setTableFormat(const KaDbTableCellStyle& format)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_tableFormat = format;
  Impl::getImpl(this)->m_tableFormat.named = false;
}

std::vector<KaDbTableContent::Range> KaDbTableContent::mergedRanges() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_merged;
}

// The ranges are tested against the rows and columns held now, so setCells has to come first. With
// 4 rows the highest bottomRow is 3. One bad range refuses the whole list and changes nothing; an
// empty list removes all merges.
KaResult KaDbTableContent::setMergedRanges(const std::vector<Range>& ranges)
{
  const Impl* p = Impl::getImpl(this);
  for (const Range& r : ranges)
    if (r.topRow < 0 || r.leftColumn < 0 || r.topRow > r.bottomRow || r.leftColumn > r.rightColumn ||
        r.bottomRow >= static_cast<KaInt32>(p->m_rows.size()) || r.rightColumn >= static_cast<KaInt32>(p->m_columns.size()))
      return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_merged = ranges;
  return eOk;
}

KaDbObjectId KaDbTableContent::tableStyle() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_tableStyle;
}

void KaDbTableContent::setTableStyle(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_tableStyle = id;
}

// Runs the steps of the class description; for DWG the first of them does all the reading of this
// class's own values.
KaResult KaDbTableContent::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbTableContent::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

// Runs the same steps through their DXF functions. A malformed sequence shows as a KaError thrown
// from a step, not as a result returned by it.
KaResult KaDbTableContent::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbTableContent::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
