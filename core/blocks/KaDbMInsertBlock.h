#ifndef KA_DB_M_INSERT_BLOCK_H
#define KA_DB_M_INSERT_BLOCK_H

#include "KaDbBlockReference.h"

// An insert repeated in rows and columns (MINSERT): the insert's data, counts and spacings.
class KA_EXPORT KaDbMInsertBlock : public KaDbBlockReference
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbMInsertBlock);

  KaDbMInsertBlock();

  // As read: a file may give a count below 1.
  KaInt16 columns() const;
  // 5 for a count below 1.
  void setColumns(KaInt16 columns);
  KaInt16 rows() const;
  // 5 for a count below 1.
  void setRows(KaInt16 rows);
  double columnSpacing() const;
  void setColumnSpacing(double spacing);
  double rowSpacing() const;
  void setRowSpacing(double spacing);

  // The spacings scale with the insert.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // Every copy of the grid.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  // The block and the attributes once in every cell, row by row.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbMInsertBlockPtr = KaSmartPtr<KaDbMInsertBlock>;

#endif
