/*
 * Files and edits a table whose columns keep one value per row in the vector of their type. Both
 * readers take flags, counts and name, then for each column check the type, size its vectors with
 * sizeColumn and fill the one that is not empty. The writers put out the same sequence by walking
 * all three vectors. The step list in the class description hands these four functions to the DWG
 * and DXF field methods, while the accessors and setColumns work on the same record through
 * getImpl.
 */
#include "KaDbDataTable.h"
#include "KaDbDataTableImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbTableCellStyle.h"

namespace
{
using Impl = KaDbDataTableImpl;
using Column = KaDbDataTable::Column;
using S = KaDbTableCellStyle;

// Both readers and setColumns ask this, so a further data type needs a vector in Column, a line in
// sizeColumn, a loop in each of the four filing functions and a case in setColumns as well.
bool typeRead(KaInt32 type)
{
  return type == KaDbDataTable::kInteger || type == KaDbDataTable::kReal || type == KaDbDataTable::kOwnedObject;
}

KaError unreadType(KaInt32 type)
{
  return KaError(eInvalidInput, KaString().format(L"a column of data type %d, which is not read", int(type)));
}

// Gives the vector of the column's type one zero value per row and empties the other two: for
// kReal and 3 rows, reals becomes three 0.0 while integers and objects have size 0. The readers
// can then loop over all three and fill just the right one.
void sizeColumn(Column& column, KaInt32 rows)
{
  column.integers.assign(column.type == KaDbDataTable::kInteger ? static_cast<size_t>(rows) : 0, 0);
  column.reals.assign(column.type == KaDbDataTable::kReal ? static_cast<size_t>(rows) : 0, 0.0);
  column.objects.assign(column.type == KaDbDataTable::kOwnedObject ? static_cast<size_t>(rows) : 0, KaDbObjectId());
}

// DXF: flags, counts and name, then each column's type and name and its values, one group a row.
KaResult dxfInData(KaDbDataTable* pTable, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pTable);
  p->m_flags = S::readInt16(pFiler, 70);
  const KaInt32 columns = S::checkedCount(S::readInt32(pFiler, 90), L"column");
  p->m_rows = S::checkedCount(S::readInt32(pFiler, 91), L"row", 0xFFFFFF);
  p->m_name = S::readText(pFiler, 1);
  p->m_columns.assign(static_cast<size_t>(columns), Column());
  for (Column& column : p->m_columns)
  {
    column.type = S::readInt32(pFiler, 92);
    // An unread type would leave all three vectors empty and its values still in the file, so the
    // next column would start at the wrong group.
    if (!typeRead(column.type))
      throw unreadType(column.type);
    column.name = S::readText(pFiler, 2);
    sizeColumn(column, p->m_rows);
    for (KaInt32& v : column.integers)
      v = S::readInt32(pFiler, 93);
    for (double& v : column.reals)
      v = S::readDouble(pFiler, 40);
    for (KaDbObjectId& id : column.objects)
    {
      S::expect(pFiler, 360);
      id = pFiler->rdObjectId();
    }
  }
  return eOk;
}

// Writes the row count once and each vector whole, so the data reads back only if every column
// holds m_rows values, the rule setColumns enforces.
void dxfOutData(const KaDbDataTable* pTable, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pTable);
  pFiler->wrInt16(70, p->m_flags);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_columns.size()));
  pFiler->wrInt32(91, p->m_rows);
  pFiler->wrString(1, p->m_name);
  for (const Column& column : p->m_columns)
  {
    pFiler->wrInt32(92, column.type);
    pFiler->wrString(2, column.name);
    for (KaInt32 v : column.integers)
      pFiler->wrInt32(93, v);
    for (double v : column.reals)
      pFiler->wrDouble(40, v);
    for (const KaDbObjectId& id : column.objects)
      pFiler->wrObjectId(360, id);
  }
}

// DWG: the same in the same order; owned objects in the handle stream.
KaResult dwgInData(KaDbDataTable* pTable, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pTable);
  p->m_flags = pFiler->rdInt16();
  const KaInt32 columns = S::checkedCount(pFiler->rdInt32(), L"column");
  p->m_rows = S::checkedCount(pFiler->rdInt32(), L"row", 0xFFFFFF);
  p->m_name = pFiler->rdString();
  p->m_columns.assign(static_cast<size_t>(columns), Column());
  for (Column& column : p->m_columns)
  {
    column.type = pFiler->rdInt32();
    // The DWG reader reports an unread type by return code where the DXF reader throws; flags,
    // counts, name and earlier columns are already stored by then.
    if (!typeRead(column.type))
      return eMakeMeProxy;
    column.name = pFiler->rdString();
    sizeColumn(column, p->m_rows);
    for (KaInt32& v : column.integers)
      v = pFiler->rdInt32();
    for (double& v : column.reals)
      v = pFiler->rdDouble();
    for (KaDbObjectId& id : column.objects)
      id = pFiler->rdHardOwnershipId();
  }
  return eOk;
}

void dwgOutData(const KaDbDataTable* pTable, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pTable);
  pFiler->wrInt16(p->m_flags);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_columns.size()));
  pFiler->wrInt32(p->m_rows);
  pFiler->wrString(p->m_name);
  for (const Column& column : p->m_columns)
  {
    pFiler->wrInt32(column.type);
    pFiler->wrString(column.name);
    for (KaInt32 v : column.integers)
      pFiler->wrInt32(v);
    for (double v : column.reals)
      pFiler->wrDouble(v);
    for (const KaDbObjectId& id : column.objects)
      pFiler->wrHardOwnershipId(id);
  }
}
} // namespace

// Drawings name the subclass as the object.
template <>
struct KaDbClassDescription<KaDbDataTable>
{
  using Base = KaDbObject;
  using Impl = KaDbDataTableImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = std::tuple(kaMarker(L"ACDBDATATABLE"),
                                            kaCustom<KaDbDataTable>("data", dwgInData, dwgOutData, dxfInData, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbDataTable, KaDbObject, L"AcDbDataTable", L"ACDBDATATABLE", KaDb::kDHL_R13, 0, 0,
                             L"ObjectDBX Classes")

KaDbDataTableImpl* KaDbDataTableImpl::getImpl(const KaDbDataTable* pObject)
{
  // The cast is unchecked and relies on the constructor giving each table a KaDbDataTableImpl.
  return static_cast<KaDbDataTableImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbDataTableImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbDataTable>(this, pFiler, groupCode, pData);
}

bool KaDbDataTableImpl::dxfReadOwn(KaDbDxfFiler*, int)
{
  return false;
}

KaDbDataTable::KaDbDataTable() : KaDbObject(new KaDbDataTableImpl) {}

KaString KaDbDataTable::name() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_name;
}

void KaDbDataTable::setName(const KaString& name)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_name = name;
}

KaInt16 KaDbDataTable::flags() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_flags;
}

void KaDbDataTable::setFlags(KaInt16 flags)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_flags = flags;
}

int KaDbDataTable::numRows() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_rows;
}

// Returns a copy, so edits to it reach the table only through setColumns.
std::vector<KaDbDataTable::Column> KaDbDataTable::columns() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columns;
}

// Checks every column before asking for write access, so a refused call leaves the table as it
// was. An empty column list is accepted with any row count from 0 up.
KaResult KaDbDataTable::setColumns(int rows, const std::vector<Column>& columns)
{
  if (rows < 0)
    return eInvalidInput;
  const size_t n = static_cast<size_t>(rows);
  for (const Column& c : columns)
  {
    if (!typeRead(c.type))
      return eInvalidInput;
    const size_t held = c.type == kInteger ? c.integers.size() : c.type == kReal ? c.reals.size() : c.objects.size();
    // The two tests together force the other vectors to be empty: for 2 rows, a kReal column with
    // 2 reals and 1 integer has held 2 but a total of 3, and is refused.
    if (held != n || c.integers.size() + c.reals.size() + c.objects.size() != n)
      return eInvalidInput;
  }
  assertWriteEnabled();
  Impl::getImpl(this)->m_rows = rows;
  Impl::getImpl(this)->m_columns = columns;
  return eOk;
}

KaResult KaDbDataTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbDataTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbDataTable::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbDataTable::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
