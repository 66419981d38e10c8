#ifndef KA_DB_TABLE_STYLE_H
#define KA_DB_TABLE_STYLE_H

#include "KaCmColor.h"
#include "KaDbObject.h"

// The style of tables, kept in the ACAD_TABLESTYLE dictionary under its name: flow direction, cell
// margins, whether title and header rows are shown, and for each kind of row (data, title, header) its
// text (style, height, alignment, colour), fill, value format and the six borders of its cells.
// Drawings before 2004 cannot hold it (a proxy, or left out for R12). DWG files of 2010 on give it as
// cell styles, which the rows follow; older files saved by newer programs give the form of 2004 with
// colours in full.
class KaDbTableStyle : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbTableStyle);

  enum RowType : int
  {
    kDataRow = 1,
    kTitleRow = 2,
    kHeaderRow = 4
  };
  enum FlowDirection : int
  {
    kTopToBottom = 0,
    kBottomToTop = 1
  };
  // Top, inside horizontal, bottom, left, inside vertical, right: the DXF order.
  enum GridLineType : int
  {
    kHorzTop = 0,
    kHorzInside = 1,
    kHorzBottom = 2,
    kVertLeft = 3,
    kVertInside = 4,
    kVertRight = 5
  };
  // Top left (1) to bottom right (9).
  enum CellAlignment : int
  {
    kTopLeft = 1,
    kTopCenter,
    kTopRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
  };

  KaDbTableStyle();

  // The drawing's "Standard" style in the units of the measurement value (0 imperial, 1 metric); text
  // style "Standard" of the database it belongs to, when there is one.
  void initTableStyle(int measurement);

  KaString description() const;
  void setDescription(const KaString& description);
  FlowDirection flowDirection() const;
  KaResult setFlowDirection(FlowDirection direction);
  int bitFlags() const;
  void setBitFlags(int flags);
  double horzCellMargin() const;
  KaResult setHorzCellMargin(double margin);
  double vertCellMargin() const;
  KaResult setVertCellMargin(double margin);
  bool isTitleSuppressed() const;
  void suppressTitleRow(bool suppress);
  bool isHeaderSuppressed() const;
  void suppressHeaderRow(bool suppress);

  // Per kind of row; an unknown kind answers eInvalidInput (setters) or the data row's value (getters).
  KaDbObjectId textStyle(RowType row) const;
  KaResult setTextStyle(const KaDbObjectId& id, RowType row);
  // The text style's name as filed (also while the drawing's text styles are not known).
  KaString textStyleName(RowType row) const;
  double textHeight(RowType row) const;
  KaResult setTextHeight(double height, RowType row);
  CellAlignment alignment(RowType row) const;
  KaResult setAlignment(CellAlignment alignment, RowType row);
  KaCmColor color(RowType row) const;
  KaResult setColor(const KaCmColor& color, RowType row);
  KaCmColor backgroundColor(RowType row) const;
  KaResult setBackgroundColor(const KaCmColor& color, RowType row);
  bool isBackgroundColorNone(RowType row) const;
  KaResult setBackgroundColorNone(bool none, RowType row);
  // The value's data type and unit type, and its format string (2007 and later).
  KaResult getDataType(int& dataType, int& unitType, RowType row) const;
  KaResult setDataType(int dataType, int unitType, RowType row);
  KaString format(RowType row) const;
  KaResult setFormat(const KaString& format, RowType row);

  int gridLineWeight(GridLineType line, RowType row) const;
  KaResult setGridLineWeight(int weight, GridLineType line, RowType row);
  KaCmColor gridColor(GridLineType line, RowType row) const;
  KaResult setGridColor(const KaCmColor& color, GridLineType line, RowType row);
  bool gridVisibility(GridLineType line, RowType row) const;
  KaResult setGridVisibility(bool visible, GridLineType line, RowType row);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbTableStylePtr = KaSmartPtr<KaDbTableStyle>;

#endif
