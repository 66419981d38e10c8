/*
 * Keeps a block insert that repeats on a grid: two counts and two spacings on top of the base
 * insert's data. The accessors work on fields in the implementation object, which the DXF and DWG
 * methods fill and write back as they stand. Counts from a file are therefore not checked on
 * reading; the extents and drawing code takes a count below 1 as 1 instead. Both place the copies
 * by shifting the base insert along the axes of its block transform, with cell (0, 0) at the
 * insert itself.
 */
#include "KaDbMInsertBlock.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbMInsertBlockImpl.h"
#include "KaGiGeometry.h"
#include "KaGiWorldDraw.h"

#include <algorithm>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbMInsertBlock, KaDbBlockReference, 8);

namespace
{
using Impl = KaDbMInsertBlockImpl;

} // namespace

KaDbMInsertBlockImpl* KaDbMInsertBlockImpl::getImpl(const KaDbMInsertBlock* pInsert)
{
  return static_cast<KaDbMInsertBlockImpl*>(KaDbObjectImpl::getImpl(pInsert));
}

// Returns false for a group that is not one of the four and leaves its value unread, so the caller
// can tell it was not taken.
bool KaDbMInsertBlockImpl::readOwnGroup(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 70:
    m_columns = pFiler->rdInt16();
    return true;
  case 71:
    m_rows = pFiler->rdInt16();
    return true;
  case 44:
    m_columnSpacing = pFiler->rdDouble();
    return true;
  case 45:
    m_rowSpacing = pFiler->rdDouble();
    return true;
  default:
    return false;
  }
}

// A value equal to its default is left out; a new object already holds that 1 or 0.0 when the
// group is missing on reading. The r12 form leaves defaults out even when the filer asks for them.
void KaDbMInsertBlockImpl::writeOwnGroups(KaDbDxfFiler* pFiler, bool r12) const
{
  const bool all = !r12 && pFiler->includesDefaultValues();
  if (m_columns != 1 || all)
    pFiler->wrInt16(70, m_columns);
  if (m_rows != 1 || all)
    pFiler->wrInt16(71, m_rows);
  if (m_columnSpacing != 0.0 || all)
    pFiler->wrDouble(44, m_columnSpacing);
  if (m_rowSpacing != 0.0 || all)
    pFiler->wrDouble(45, m_rowSpacing);
}

// The values carry no tags, so the order and types have to match dwgOutOwn exactly.
void KaDbMInsertBlockImpl::dwgInOwn(KaDbDwgFiler* pFiler)
{
  m_columns = pFiler->rdInt16();
  m_rows = pFiler->rdInt16();
  m_columnSpacing = pFiler->rdDouble();
  m_rowSpacing = pFiler->rdDouble();
}

void KaDbMInsertBlockImpl::dwgOutOwn(KaDbDwgFiler* pFiler) const
{
  pFiler->wrInt16(m_columns);
  pFiler->wrInt16(m_rows);
  pFiler->wrDouble(m_columnSpacing);
  pFiler->wrDouble(m_rowSpacing);
}

KaDbMInsertBlock::KaDbMInsertBlock() : KaDbBlockReference(new KaDbMInsertBlockImpl) {}

KaInt16 KaDbMInsertBlock::columns() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columns;
}

void KaDbMInsertBlock::setColumns(KaInt16 columns)
{
  // Checked first, so a refused count leaves the insert as it was.
  if (columns < 1)
    throw KaError(eInvalidInput, KaString(L"no column"));
  assertWriteEnabled();
  Impl::getImpl(this)->m_columns = columns;
}

KaInt16 KaDbMInsertBlock::rows() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_rows;
}

void KaDbMInsertBlock::setRows(KaInt16 rows)
{
  if (rows < 1)
    throw KaError(eInvalidInput, KaString(L"no row"));
  assertWriteEnabled();
  Impl::getImpl(this)->m_rows = rows;
}

double KaDbMInsertBlock::columnSpacing() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columnSpacing;
}

void KaDbMInsertBlock::setColumnSpacing(double spacing)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_columnSpacing = spacing;
}

double KaDbMInsertBlock::rowSpacing() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_rowSpacing;
}

void KaDbMInsertBlock::setRowSpacing(double spacing)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_rowSpacing = spacing;
}

KaResult KaDbMInsertBlock::subTransformBy(const KaGeMatrix3d& xform)
{
  // The base goes first: if it refuses the matrix, the spacings stay in step with the
  // untransformed insert.
  const KaResult res = KaDbBlockReference::subTransformBy(xform);
  if (res != eOk)
    return res;
  // The spacings are lengths in the insert's plane: they take the matrix's one scale.
  const double scale = KaGeVector3d(xform(0, 0), xform(1, 0), xform(2, 0)).length();
  Impl* p = Impl::getImpl(this);
  // A first column of (0, 2, 0) has length 2, so a spacing of 10 becomes 20; a pure translation
  // has length 1 and changes nothing.
  p->m_columnSpacing *= scale;
  p->m_rowSpacing *= scale;
  return eOk;
}

KaResult KaDbMInsertBlock::subGetGeomExtents(KaGeExtents3d& extents) const
{
  const KaResult res = KaDbBlockReference::subGetGeomExtents(extents);
  const Impl* p = Impl::getImpl(this);
  if (res != eOk || (p->m_columns <= 1 && p->m_rows <= 1))
    return res;
  // The copies lie on a grid along the insert's rotated axes: its far corners bound them all.
  const KaGeMatrix3d placement = p->blockTransform();
  // Dividing by the signed scale takes the size out but keeps the axis direction of a mirrored
  // insert: column (-2, 0, 0) with sx -2 gives (1, 0, 0).
  const KaGeVector3d x = KaGeVector3d(placement(0, 0), placement(1, 0), placement(2, 0)) / p->scale().sx;
  const KaGeVector3d y = KaGeVector3d(placement(0, 1), placement(1, 1), placement(2, 1)) / p->scale().sy;
  // From the first column to the last there are count - 1 steps: 3 columns at spacing 10 reach 20.
  const KaGeVector3d across = x * (p->m_columnSpacing * (std::max<int>(p->m_columns, 1) - 1));
  const KaGeVector3d up = y * (p->m_rowSpacing * (std::max<int>(p->m_rows, 1) - 1));
  // A copy, because the loop grows extents while each shift has to start from the first cell's
  // box.
  const KaGeExtents3d one = extents;
  for (const KaGeVector3d& shift : {across, up, across + up})
    extents.addExt(KaGeExtents3d(one.minPoint() + shift, one.maxPoint() + shift));
  return eOk;
}

bool KaDbMInsertBlock::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  const int columns = std::max<int>(p->m_columns, 1);
  const int rows = std::max<int>(p->m_rows, 1);
  if (columns == 1 && rows == 1)
    return KaDbBlockReference::subWorldDraw(pWd);
  // A cell is the first one moved along the insert's rotated axes in its plane.
  const KaGeMatrix3d placement = p->blockTransform();
  // A zero scale (before the audit mends it) leaves no axis: the cells then lie on one another.
  const KaGeVector3d x = p->scale().sx == 0.0 ? KaGeVector3d()
                         : KaGeVector3d(placement(0, 0), placement(1, 0), placement(2, 0)) / p->scale().sx;
  const KaGeVector3d y = p->scale().sy == 0.0 ? KaGeVector3d()
                         : KaGeVector3d(placement(0, 1), placement(1, 1), placement(2, 1)) / p->scale().sy;
  KaGiGeometry& geometry = pWd->geometry();
  for (int row = 0; row < rows; ++row)
  {
    for (int column = 0; column < columns; ++column)
    {
      // With spacings 10 and 5, column 2 of row 1 is shifted by 20 along x and 5 along y.
      const KaGeVector3d shift = x * (p->m_columnSpacing * column) + y * (p->m_rowSpacing * row);
      // Pushed and popped within one pass, so the shifts do not add up from cell to cell.
      geometry.pushModelTransform(KaGeMatrix3d::translation(shift));
      KaDbBlockReference::subWorldDraw(pWd);
      geometry.popModelTransform();
    }
  }
  return true;
}
