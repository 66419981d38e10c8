/*
 * Keeps the laid-out sizes and positions of a table's cells as row and column counts plus one flat
 * list of cells, each with its own list of contents. Four free functions read and write that data
 * for DWG and DXF, and the class description ties them to the object, so the public filing methods
 * only check access and hand over to it. Each reader takes fields in exactly the order its writer
 * puts them, so a change to one must be made in the other. Callers replace the whole grid through
 * one checked setter, and the audit corrects cell sizes in place.
 */
#include "KaDbTableGeometry.h"
#include "KaDbTableGeometryImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbTableCellStyle.h"

namespace
{
using Impl = KaDbTableGeometryImpl;
using S = KaDbTableCellStyle;
using Cell = KaDbTableGeometry::Cell;
using Content = KaDbTableGeometry::Content;
// Name given to the audit calls; the marker in the class description is a different string,
// AcDbTableGeometry.
constexpr const wchar_t* kName = L"TABLEGEOMETRY";

// The DWG calls carry no field codes, so only the order of the reads says which value is which.
// One read too many or too few shifts everything after it.
KaResult dwgInCells(KaDbTableGeometry* pGeometry, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pGeometry);
  p->m_rows = pFiler->rdInt32();
  p->m_columns = pFiler->rdInt32();
  const KaInt32 count = pFiler->rdInt32();
  // Tested before the list is sized, since a negative count cast to size_t would ask for a huge
  // allocation. The most cells accepted is 0xFFFFF, which is 1048575.
  if (p->m_rows < 0 || p->m_columns < 0 || count < 0 || count > 0xFFFFF)
    return eMakeMeProxy;
  // Replaces any cells from before with default ones, so the loop fills them in place and nothing
  // old survives a second read.
  p->m_cells.assign(static_cast<size_t>(count), Cell());
  for (Cell& cell : p->m_cells)
  {
    cell.flags = pFiler->rdInt32();
    cell.widthWithGap = pFiler->rdDouble();
    cell.heightWithGap = pFiler->rdDouble();
    cell.reference = pFiler->rdSoftPointerId();
    cell.contents.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"cell content")), Content());
    for (Content& content : cell.contents)
    {
      content.topLeft = pFiler->rdPoint3d();
      content.center = pFiler->rdPoint3d();
      content.width = pFiler->rdDouble();
      content.height = pFiler->rdDouble();
      content.widthWithGap = pFiler->rdDouble();
      content.heightWithGap = pFiler->rdDouble();
      content.flags = pFiler->rdInt32();
    }
  }
  return eOk;
}

// The cell count comes from the list itself, not from rows times columns, so the number written
// matches the records that follow.
void dwgOutCells(const KaDbTableGeometry* pGeometry, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pGeometry);
  pFiler->wrInt32(p->m_rows);
  pFiler->wrInt32(p->m_columns);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_cells.size()));
  for (const Cell& cell : p->m_cells)
  {
    pFiler->wrInt32(cell.flags);
    pFiler->wrDouble(cell.widthWithGap);
    pFiler->wrDouble(cell.heightWithGap);
    pFiler->wrSoftPointerId(cell.reference);
    pFiler->wrInt32(static_cast<KaInt32>(cell.contents.size()));
    for (const Content& content : cell.contents)
    {
      pFiler->wrPoint3d(content.topLeft);
      pFiler->wrPoint3d(content.center);
      pFiler->wrDouble(content.width);
      pFiler->wrDouble(content.height);
      pFiler->wrDouble(content.widthWithGap);
      pFiler->wrDouble(content.heightWithGap);
      pFiler->wrInt32(content.flags);
    }
  }
}

// Read at the marker: every cell repeats the same codes.
KaResult dxfInCells(KaDbTableGeometry* pGeometry, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pGeometry);
  p->m_rows = S::checkedCount(S::readInt32(pFiler, 90), L"row");
  p->m_columns = S::checkedCount(S::readInt32(pFiler, 91), L"column");
  // Same upper limit as the DWG reader, so both formats accept equally large grids.
  p->m_cells.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 92), L"cell", 0xFFFFF)), Cell());
  for (Cell& cell : p->m_cells)
  {
    cell.flags = S::readInt32(pFiler, 93);
    cell.widthWithGap = S::readDouble(pFiler, 40);
    cell.heightWithGap = S::readDouble(pFiler, 41);
    // Ids and points take two steps: the group code is checked here, then the value is read. The
    // numeric helpers are given the code and return the value in one call.
    S::expect(pFiler, 330);
    cell.reference = pFiler->rdObjectId();
    cell.contents.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 94), L"cell content")), Content());
    for (Content& content : cell.contents)
    {
      S::expect(pFiler, 10);
      pFiler->rdPoint3d(content.topLeft);
      S::expect(pFiler, 11);
      pFiler->rdPoint3d(content.center);
      content.width = S::readDouble(pFiler, 43);
      content.height = S::readDouble(pFiler, 44);
      content.widthWithGap = S::readDouble(pFiler, 45);
      content.heightWithGap = S::readDouble(pFiler, 46);
      content.flags = S::readInt32(pFiler, 95);
    }
  }
  return eOk;
}

// A cell with two contents gives 93, 40, 41, 330 and 94 with value 2, then 10, 11, 43, 44, 45, 46
// and 95 twice over. Sizes with gaps use 40 and 41 on a cell but 45 and 46 on a content.
void dxfOutCells(const KaDbTableGeometry* pGeometry, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pGeometry);
  pFiler->wrInt32(90, p->m_rows);
  pFiler->wrInt32(91, p->m_columns);
  pFiler->wrInt32(92, static_cast<KaInt32>(p->m_cells.size()));
  for (const Cell& cell : p->m_cells)
  {
    pFiler->wrInt32(93, cell.flags);
    pFiler->wrDouble(40, cell.widthWithGap);
    pFiler->wrDouble(41, cell.heightWithGap);
    pFiler->wrObjectId(330, cell.reference);
    pFiler->wrInt32(94, static_cast<KaInt32>(cell.contents.size()));
    for (const Content& content : cell.contents)
    {
      pFiler->wrPoint3d(10, content.topLeft);
      pFiler->wrPoint3d(11, content.center);
      pFiler->wrDouble(43, content.width);
      pFiler->wrDouble(44, content.height);
      pFiler->wrDouble(45, content.widthWithGap);
      pFiler->wrDouble(46, content.heightWithGap);
      pFiler->wrInt32(95, content.flags);
    }
  }
}
} // namespace

// DXF: rows, columns, the cells (flags, sizes with gaps, reference, contents); DWG the same.
template <>
struct KaDbClassDescription<KaDbTableGeometry>
{
  using Base = KaDbObject;
  using Impl = KaDbTableGeometryImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The marker step stands ahead of the cells. The cells are one custom step because their nested
  // lists, each led by a count, need loops of their own.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbTableGeometry"), kaCustom<KaDbTableGeometry>("cells", dwgInCells, dwgOutCells, dxfInCells, dxfOutCells));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbTableGeometry, KaDbObject, L"AcDbTableGeometry", L"TABLEGEOMETRY", KaDb::kDHL_2004,
                             0, 1152, L"ObjectDBX Classes")

KaDbTableGeometryImpl* KaDbTableGeometryImpl::getImpl(const KaDbTableGeometry* pObject)
{
  // The cast is unchecked and relies on the constructor having installed a KaDbTableGeometryImpl.
  return static_cast<KaDbTableGeometryImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbTableGeometryImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbTableGeometry>(this, pFiler, groupCode, pData);
}

// Claims no group code: the custom step reads all the cell data.
bool KaDbTableGeometryImpl::dxfReadOwn(KaDbDxfFiler*, int)
{
  return false;
}

// Sizes a table cannot have are made 0; the cell count is reported, not changed: the table lays it out anew.
void KaDbTableGeometryImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  // Zero to this limit is the accepted range, and the last argument of the calls below is the
  // replacement value. Sizes of the contents are not checked.
  constexpr double kBig = 1e300;
  for (Cell& cell : m_cells)
  {
    kaEntityAuditReal(pAudit, m_id, kName, L"cell width", cell.widthWithGap, 0.0, kBig, 0.0);
    kaEntityAuditReal(pAudit, m_id, kName, L"cell height", cell.heightWithGap, 0.0, kBig, 0.0);
  }
}

KaDbTableGeometry::KaDbTableGeometry() : KaDbObject(new KaDbTableGeometryImpl) {}

int KaDbTableGeometry::numRows() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_rows;
}

int KaDbTableGeometry::numColumns() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columns;
}

// Returns a copy, so edits to it reach the object only through set.
std::vector<KaDbTableGeometry::Cell> KaDbTableGeometry::cells() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_cells;
}

// Everything is checked before the first change, so a refused call leaves the old grid whole.
KaResult KaDbTableGeometry::set(int rows, int columns, const std::vector<Cell>& cells)
{
  // A 2 by 3 grid needs exactly 6 cells, and one with no rows needs an empty list. Negatives are
  // ruled out before the casts, which would turn -1 into a huge number.
  if (rows < 0 || columns < 0 || static_cast<size_t>(rows) * static_cast<size_t>(columns) != cells.size())
    return eInvalidInput;
  // Written as a negated test so that NaN, which fails every comparison, is refused along with
  // negative sizes.
  for (const Cell& cell : cells)
    if (!(cell.widthWithGap >= 0.0 && cell.heightWithGap >= 0.0))
      return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  p->m_rows = rows;
  p->m_columns = columns;
  p->m_cells = cells;
  return eOk;
}

KaResult KaDbTableGeometry::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbTableGeometry::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbTableGeometry::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbTableGeometry::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
