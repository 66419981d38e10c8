/*
 * Keeps the text styles of a drawing together with the shape-file records that share their table.
 * Ordinary styles go through the base table's add, while shape files are matched by font file here
 * and appended to the index unsorted. needNameUnicity draws the same line for the base code. The
 * hard-pointer list passes only through filers other than the file filer, so it never goes into a
 * file.
 */
#include "KaDbTextStyleTable.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbTextStyleTableImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaError_DuplicateRecordName.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbTextStyleTable, KaDbSymbolTable, 52);

KaDbTextStyleTableImpl* KaDbTextStyleTableImpl::getImpl(const KaDbTextStyleTable* pTable)
{
  return static_cast<KaDbTextStyleTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbTextStyleTableImpl::needNameUnicity(const KaDbSymbolTableRecord* pRecord) const
{
  // A record that is not a text style counts as needing a unique name, which is the stricter
  // answer.
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(pRecord);
  return pStyle.isNull() || !KaDbTextStyleTableRecordImpl::getImpl(pStyle.get())->isShape();
}

bool KaDbTextStyleTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbTextStyleTableRecord::desc());
}

KaDbTextStyleTable::KaDbTextStyleTable() : KaDbSymbolTable(new KaDbTextStyleTableImpl) {}

KaDbTextStyleTable::KaDbTextStyleTable(KaDbTextStyleTableImpl* pImpl) : KaDbSymbolTable(pImpl) {}

KaDbObjectId KaDbTextStyleTable::add(KaDbSymbolTableRecord* pRecord)
{
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(pRecord);
  if (pStyle.isNull())
    throw KaError(eNotThatKindOfClass, pRecord && pRecord->isA() ? pRecord->isA()->name() : KaString());
  assertWriteEnabled();
  const KaDbTextStyleTableRecordImpl* pStyleImpl = KaDbTextStyleTableRecordImpl::getImpl(pStyle.get());
  if (!pStyleImpl->isShape())
    return KaDbSymbolTable::add(pRecord);
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbTextStyleTableImpl* pImpl = KaDbTextStyleTableImpl::getImpl(this);
  const KaString& fileName = pStyleImpl->getFont();
  for (const KaDbObjectId& id : pImpl->items())
  {
    // The record itself is passed over, so adding it again does not clash with its own entry. Null
    // and erased entries do not reserve a font file.
    if (id.isNull() || id.isErased() || id == pRecord->objectId())
      continue;
    KaDbTextStyleTableRecordPtr pOther = KaDbTextStyleTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pOther.isNull())
      continue;
    const KaDbTextStyleTableRecordImpl* pOtherImpl = KaDbTextStyleTableRecordImpl::getImpl(pOther.get());
    if (pOtherImpl->isShape() && pOtherImpl->getFont() == fileName)
      throw KaError_DuplicateRecordName(id);
  }
  const KaDbObjectId id = KaDbSymbolTableImpl::adoptRecord(this, pDb, pRecord);
  // Unsorted: the index is sorted again at its next search by name.
  pImpl->pushBack(id);
  // pushBack ignores the name order, so without this mark a later search by name could miss
  // records.
  pImpl->needSorting();
  return id;
}

KaResult KaDbTextStyleTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbSymbolTable::dwgInFields(pFiler);
  // A file's text style table lists its records only.
  if (res != eOk || pFiler->dwgVersion() <= KaDb::kDHL_R14 || pFiler->filerType() == KaDb::kFileFiler)
    return res;
  std::vector<KaDbObjectId>& ids = KaDbTextStyleTableImpl::getImpl(this)->m_hardPointers;
  // The one-byte count comes before the ids. Resizing to it also cuts off ids left from an
  // earlier, longer list.
  ids.resize(pFiler->rdUInt8());
  for (KaDbObjectId& id : ids)
    id = pFiler->rdHardPointerId();
  return eOk;
}

void KaDbTextStyleTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTable::dwgOutFields(pFiler);
  // This test has to match the one in dwgInFields, or the reader would take the count from
  // whatever was filed next.
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14 || pFiler->filerType() == KaDb::kFileFiler)
    return;
  const std::vector<KaDbObjectId>& ids = KaDbTextStyleTableImpl::getImpl(this)->m_hardPointers;
  // An 8-bit count: more ids than it holds cannot be filed.
  if (ids.size() > 255)
    throw KaError(eInvalidInput, KaString().format(L"%d hard pointers of a text style table, 255 fit",
                                                   static_cast<int>(ids.size())));
  pFiler->wrUInt8(static_cast<KaUInt8>(ids.size()));
  for (const KaDbObjectId& id : ids)
    pFiler->wrHardPointerId(id);
}
