#ifndef KA_DB_TABLE_CONTENT_H
#define KA_DB_TABLE_CONTENT_H

#include "KaDbFieldValue.h"
#include "KaDbObject.h"
#include "KaDbTableCellStyle.h"
#include "KaGePoint3d.h"

#include <utility>
#include <vector>

// The contents of a table (class "AcDbTableContent"): its columns and rows with their formats, styles and
// sizes, each cell's contents (a value, a field or a block) with their formats, the table's own format,
// its merged ranges and its table style. Drawings before 2004 cannot hold it (a proxy, or left out for R12).
class KaDbTableContent : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbTableContent);

  enum ContentType : KaInt32
  {
    kValue = 1,
    kField = 2,
    kBlock = 4
  };
  // Data applications keep with a column, row or cell: a number and values by key.
  struct CustomData
  {
    KaInt32 data = 0;
    std::vector<std::pair<KaString, KaDbFieldValue>> map;
    bool operator==(const CustomData&) const = default;
  };
  struct Content
  {
    KaInt32 type = kValue;
    KaDbFieldValue value;
    KaDbObjectId object; // the field or the block
    bool hasFormat = false;
    KaDbTableCellStyle::ContentFormat format;
    bool operator==(const Content&) const = default;
  };
  // Where a table of 2010 and later laid out a cell and its contents (DWG only; DXF keeps it in TABLEGEOMETRY).
  struct Geometry
  {
    struct Part
    {
      KaGePoint3d topLeft, center;
      double contentWidth = 0.0, contentHeight = 0.0, width = 0.0, height = 0.0;
      KaInt32 flags = 0;
      bool operator==(const Part&) const = default;
    };
    KaInt32 flags = 0;
    double width = 0.0, height = 0.0;
    KaDbObjectId unknown;
    std::vector<Part> parts;
    bool operator==(const Geometry&) const = default;
  };
  struct Cell
  {
    KaInt32 flags = 0;
    KaString tooltip;
    CustomData custom;
    std::vector<Content> contents;
    KaDbTableCellStyle format;
    KaInt32 styleId = 0;
    bool hasGeometry = false;
    Geometry geometry;
    bool operator==(const Cell&) const = default;
  };
  struct Column
  {
    KaString name;
    CustomData custom;
    KaDbTableCellStyle format;
    KaInt32 styleId = 0;
    double width = 0.0;
    bool operator==(const Column&) const = default;
  };
  struct Row
  {
    std::vector<Cell> cells;
    CustomData custom;
    KaDbTableCellStyle format;
    KaInt32 styleId = 0;
    double height = 0.0;
    bool operator==(const Row&) const = default;
  };
  struct Range
  {
    KaInt32 topRow = 0, leftColumn = 0, bottomRow = 0, rightColumn = 0;
    bool operator==(const Range&) const = default;
  };

  KaDbTableContent();

  KaString name() const;
  void setName(const KaString& name);
  KaString description() const;
  void setDescription(const KaString& description);
  std::vector<Column> columns() const;
  std::vector<Row> rows() const;
  // eInvalidInput when a row has not one cell per column.
  KaResult setCells(const std::vector<Column>& columns, const std::vector<Row>& rows);
  KaDbTableCellStyle tableFormat() const;
  void setTableFormat(const KaDbTableCellStyle& format);
  std::vector<Range> mergedRanges() const;
  // eInvalidInput for a range outside the cells or turned round.
  KaResult setMergedRanges(const std::vector<Range>& ranges);
  KaDbObjectId tableStyle() const;
  void setTableStyle(const KaDbObjectId& id);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbTableContentPtr = KaSmartPtr<KaDbTableContent>;

#endif
