#ifndef KA_DB_TABLE_H
#define KA_DB_TABLE_H

#include "KaDbBlockReference.h"
#include "KaDbFieldValue.h"
#include "KaResBuf.h"

#include <vector>

// A table (ACAD_TABLE): a reference to the anonymous block that draws it, with its style, direction, row
// heights, column widths and cells (text or block, spans, rotation, value, overrides). The block is kept as
// read and never drawn anew here. Saved to R12 the table is the INSERT of its block.
class KaDbTable : public KaDbBlockReference
{
public:
  KA_DECLARE_MEMBERS(KaDbTable);

  enum CellType : KaInt16
  {
    kTextCell = 1,
    kBlockCell = 2
  };
  struct Attribute
  {
    KaDbObjectId definition; // the attribute definition of the cell's block
    KaString text;
    bool operator==(const Attribute&) const = default;
  };
  struct Cell
  {
    KaInt16 type = kTextCell;
    KaInt16 edgeFlags = 0;
    KaInt16 merged = 0;
    KaInt16 autoFit = 0;
    KaInt32 columnSpan = 1;
    KaInt32 rowSpan = 1;
    KaInt32 overrides = 0; // the cell's override flags
    KaInt16 virtualEdge = 0;
    double rotation = 0.0; // radians
    KaDbObjectId field;
    KaInt32 extendedFlags = 0;
    KaDbFieldValue value; // a text cell's text is a string value
    KaDbObjectId block;
    double blockScale = 1.0;
    std::vector<Attribute> attributes;
    // Override groups as a file gives them (text style, height, alignment, colours, borders), in order:
    // before the text, and after it in the form of files before 2007.
    std::vector<KaResBufPtr> extra, extraAfterText;
    bool operator==(const Cell& other) const;
  };

  KaDbTable();

  KaDbObjectId tableStyle() const;
  void setTableStyle(const KaDbObjectId& id);
  KaGeVector3d direction() const;
  // eInvalidInput for a zero vector.
  KaResult setDirection(const KaGeVector3d& direction);
  KaInt32 flags() const;
  void setFlags(KaInt32 flags);
  std::vector<double> rowHeights() const;
  std::vector<double> columnWidths() const;
  // Row by row; eInvalidInput unless there is one cell per row and column.
  std::vector<Cell> cells() const;
  KaResult setCells(const std::vector<double>& rowHeights, const std::vector<double>& columnWidths,
                    const std::vector<Cell>& cells);
  // The table's own override flags (93) and those of its borders' colours, lineweights and visibility (94-96).
  std::vector<KaInt32> overrideFlags() const;
  void setOverrideFlags(const std::vector<KaInt32>& flags);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // R12: the INSERT of its block, named.
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  // The block reference's, the direction turned with it.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
};

using KaDbTablePtr = KaSmartPtr<KaDbTable>;

#endif
