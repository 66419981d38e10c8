#ifndef KA_DB_TABLE_GEOMETRY_H
#define KA_DB_TABLE_GEOMETRY_H

#include "KaDbObject.h"
#include "KaGePoint3d.h"

#include <vector>

// The laid-out sizes of a table's cells (class "AcDbTableGeometry"): rows, columns, and for each cell its
// flags, width and height with the gaps, a reference, and the places and sizes of its contents. Drawings
// before 2004 cannot hold it (a proxy, or left out for R12).
class KaDbTableGeometry : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbTableGeometry);

  struct Content
  {
    KaGePoint3d topLeft;
    KaGePoint3d center;
    double width = 0.0;
    double height = 0.0;
    double widthWithGap = 0.0;
    double heightWithGap = 0.0;
    KaInt32 flags = 0;
    bool operator==(const Content&) const = default;
  };
  struct Cell
  {
    KaInt32 flags = 0;
    double widthWithGap = 0.0;
    double heightWithGap = 0.0;
    KaDbObjectId reference;
    std::vector<Content> contents;
    bool operator==(const Cell&) const = default;
  };

  KaDbTableGeometry();

  int numRows() const;
  int numColumns() const;
  std::vector<Cell> cells() const;
  // The cells row by row; eInvalidInput when their number is not rows times columns or a size is negative.
  KaResult set(int rows, int columns, const std::vector<Cell>& cells);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbTableGeometryPtr = KaSmartPtr<KaDbTableGeometry>;

#endif
