/*
 * Files the dimension style table: the common symbol table data goes through the base class first,
 * then a list of hard pointers where the file version has one. Reading fills the list in the
 * implementation object and writing takes it from there; nothing here rebuilds it from the
 * records. Loading this code also installs the lookup that finds arrow blocks by name.
 */
#include "KaDbDimStyleTable.h"
#include "KaDbDimStyleTableImpl.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbEntitiesModule.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaError.h"
#include "KaDbSymUtil.h"
#include "KaDmUtil.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbDimStyleTable, KaDbSymbolTable, 68);

namespace
{
// Arrow names find their blocks through the block table; the entity module draws the built-in ones.
KaDbObjectId makeArrowBlock(const KaString& name, KaDbDatabase* pDb)
{
  // The entity module is asked for only when an arrow block has to be made, not when the lookup is
  // installed.
  return KaDbEntitiesModule::load()->arrowBlock(pDb, name);
}

// The value is unused; its initializer runs the installation during static initialization.
const bool s_arrowLookup = [] {
  KaDmUtil::setArrowLookup({&KaDbSymUtil::getBlockId, &KaDbSymUtil::getSymbolName, &makeArrowBlock});
  return true;
}();
} // namespace

KaDbDimStyleTableImpl* KaDbDimStyleTableImpl::getImpl(const KaDbDimStyleTable* pTable)
{
  // The cast is unchecked and relies on the constructor, which gives the table an implementation
  // of this type.
  return static_cast<KaDbDimStyleTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbDimStyleTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbDimStyleTableRecord::desc());
}

int KaDbDimStyleTableImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  switch (groupCode)
  {
  case 100:
    // Group 340 belongs to the list only under this marker; any other marker switches that off and
    // leaves 340 to the base class. Clearing keeps a second read from appending to the old ids.
    m_readingOwnGroups = pFiler->rdString() == L"AcDbDimStyleTable";
    if (m_readingOwnGroups)
      m_hardPointers.clear();
    return 0;
  case 340:
    if (m_readingOwnGroups)
    {
      m_hardPointers.push_back(pFiler->rdObjectId());
      return 0;
    }
    break;
  default:
    break;
  }
  // Group 71, the count, follows from the list.
  return KaDbSymbolTableImpl::dxfReadData(pFilerData, groupCode, pData);
}

KaDbDimStyleTable::KaDbDimStyleTable() : KaDbSymbolTable(new KaDbDimStyleTableImpl) {}

KaResult KaDbDimStyleTable::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbSymbolTable::dwgInFields(pFiler);
  if (res != eOk || pFiler->dwgVersion() <= KaDb::kDHL_R14)
    return res;
  std::vector<KaDbObjectId>& ids = KaDbDimStyleTableImpl::getImpl(this)->m_hardPointers;
  // The count is one byte, so at most 255 ids follow; whatever the list held before is replaced.
  ids.resize(pFiler->rdUInt8());
  for (KaDbObjectId& id : ids)
    id = pFiler->rdHardPointerId();
  return eOk;
}

void KaDbDimStyleTable::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTable::dwgOutFields(pFiler);
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
    return;
  const std::vector<KaDbObjectId>& ids = KaDbDimStyleTableImpl::getImpl(this)->m_hardPointers;
  // An 8-bit count: more ids than it holds cannot be filed.
  if (ids.size() > 255)
    throw KaError(eInvalidInput, KaString().format(L"%d hard pointers of a dimension style table, 255 fit",
                                                   static_cast<int>(ids.size())));
  pFiler->wrUInt8(static_cast<KaUInt8>(ids.size()));
  for (const KaDbObjectId& id : ids)
    pFiler->wrHardPointerId(id);
}

void KaDbDimStyleTable::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTable::dxfOutFields(pFiler);
  if (pFiler->dwgVersion() < KaDb::kDHL_2000)
    return;
  const std::vector<KaDbObjectId>& ids = KaDbDimStyleTableImpl::getImpl(this)->m_hardPointers;
  pFiler->wrSubclassMarker(KaString(L"AcDbDimStyleTable"));
  int count = 0;
  // This test must match the one in the writing loop, or group 71 would disagree with the 340
  // groups after it. Five ids, one null and one erased, give a count of 3. DWG output, in
  // contrast, files the whole list.
  for (const KaDbObjectId& id : ids)
    count += id.isNull() || id.isErased() ? 0 : 1;
  pFiler->wrInt16(71, static_cast<KaInt16>(count));
  for (const KaDbObjectId& id : ids)
    if (!id.isNull() && !id.isErased())
      pFiler->wrObjectId(340, id);
}
