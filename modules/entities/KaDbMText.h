#ifndef KA_DB_MTEXT_H
#define KA_DB_MTEXT_H

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

// Text of paragraphs with inline formatting codes, placed by its attachment point at its location in
// the plane of its normal, wrapped in a box of its width (0: no wrapping).
//
// Columns: from 2018 files one MTEXT holds its column data and all its text. Files up to 2013 keep the
// column data in the first column's extended data and each further column as an MTEXT of its own, whose
// handle that data lists. Saved to 2018 the linked columns are written as one MTEXT (the further columns
// are named and left out); saved to an older version the column data of one MTEXT is written as
// extended data again (its text in the first column, named when it had more than one).
// R12 has no MTEXT: it is written as TEXT lines, one a paragraph, formatting codes left out (named).
class KaDbMText : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbMText);

  enum AttachmentPoint : int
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
  enum FlowDirection : int
  {
    kLtoR = 1,
    kTtoB = 3,
    kByStyle = 5
  };
  enum ColumnType : int
  {
    kNoColumns = 0,
    kStaticColumns = 1,
    kDynamicColumns = 2
  };
  enum LineSpacingStyle : int
  {
    kAtLeast = 1,
    kExactly = 2
  };

  KaDbMText();

  KaGePoint3d location() const;
  void setLocation(const KaGePoint3d& point);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  // The world direction of the text's X axis (in the plane).
  KaGeVector3d direction() const;
  KaResult setDirection(const KaGeVector3d& direction);
  // The angle of the direction from the plane's X axis.
  double rotation() const;
  void setRotation(double angle);
  double textHeight() const;
  KaResult setTextHeight(double height);
  double width() const;
  KaResult setWidth(double width);
  // The defined height of the box (0: as the text needs).
  double height() const;
  KaResult setHeight(double height);
  AttachmentPoint attachment() const;
  KaResult setAttachment(AttachmentPoint type);
  FlowDirection flowDirection() const;
  KaResult setFlowDirection(FlowDirection direction);
  KaString contents() const;
  void setContents(const KaString& text);
  // The contents without formatting codes, paragraphs as lines ("\n").
  KaString text() const;
  KaDbObjectId textStyle() const;
  void setTextStyle(const KaDbObjectId& styleId);
  LineSpacingStyle lineSpacingStyle() const;
  void setLineSpacingStyle(LineSpacingStyle style);
  double lineSpacingFactor() const;
  KaResult setLineSpacingFactor(double factor);
  // The extents of the text as last laid out (written by the program that laid it out).
  double actualWidth() const;
  double actualHeight() const;

  // Background fill: on, with its own colour or the drawing window's, grown by the scale factor.
  bool backgroundFillOn() const;
  void setBackgroundFill(bool on);
  bool useBackgroundColorOn() const;
  void setUseBackgroundColor(bool on);
  KaCmColor backgroundFillColor() const;
  void setBackgroundFillColor(const KaCmColor& color);
  double backgroundScaleFactor() const;
  KaResult setBackgroundScaleFactor(double scale);
  KaCmTransparency backgroundTransparency() const;
  void setBackgroundTransparency(const KaCmTransparency& transparency);
  bool showBorders() const;
  void setShowBorders(bool on);

  ColumnType columnType() const;
  void setColumnType(ColumnType type);
  int columnCount() const;
  KaResult setColumnCount(int count);
  double columnWidth() const;
  KaResult setColumnWidth(double width);
  double columnGutterWidth() const;
  KaResult setColumnGutterWidth(double width);
  bool columnAutoHeight() const;
  void setColumnAutoHeight(bool on);
  bool columnFlowReversed() const;
  void setColumnFlowReversed(bool on);
  // The heights of dynamic columns without auto height, one a column.
  std::vector<double> columnHeights() const;
  void setColumnHeights(const std::vector<double>& heights);

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // Without font metrics: the box of its width (or the extents last laid out) and its lines at the
  // text height and line spacing, placed by its attachment point.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

  // The class whose DXF name the R12 form is written under (TEXT; it reads nothing).
  static KaRxClass* r12FormDesc();
  static void rxInitR12Form();
  static void rxUninitR12Form();

  // The paragraphs of MTEXT contents without formatting codes; *pFormatted tells whether any code other
  // than a paragraph break was left out.
  static std::vector<KaString> plainLines(const KaString& contents, bool* pFormatted = nullptr);

protected:
  // One TEXT a paragraph, placed as the lines of the MTEXT stand (formatting codes left out).
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;

private:
  void writeR12Lines(KaDbDxfFiler* pFiler) const;

protected:
  // The outline of the box of its extents (no glyphs are drawn).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbMTextPtr = KaSmartPtr<KaDbMText>;

#endif
