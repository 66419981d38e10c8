/*
 * Answers queries about what a drawing carries from the programs that wrote it. The record sets
 * and the saved-by text come from data held by the implementation object, while the
 * previous-product strings are read from the drawing's xrecord on each call. The free functions
 * throw eNullObjectPointer for a null database.
 */
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbAppInfoRecordSet.h"
#include "KaDbXrecord.h"

KaSharedPtr<KaDbAppInfoRecordSet> KaDbDatabase::getAppInfo() const
{
  const auto& pData = m_pDbImpl->m_pAppInfo;
  return pData.isNull() ? KaSharedPtr<KaDbAppInfoRecordSet>() : pData->getRecordSet();
}

KaSharedPtr<KaDbAppInfoRecordSet> KaDbDatabase::getAppInfoHistory() const
{
  const auto& pData = m_pDbImpl->m_pAppInfoHistory;
  return pData.isNull() ? KaSharedPtr<KaDbAppInfoRecordSet>() : pData->getRecordSet();
}

KaString kaFileWasSavedByZevSoftware(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  return KaDwgWatermark::savedByText(KaDbDatabaseImpl::getImpl(pDb)->getDwgFileWasSavedByZevSoftware());
}

KaString kaPreviousProductInfo(KaDbDatabase* pDb, KaString* pSecond, KaString* pThird)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  KaString result;
  // Cleared before the lookup, so that an early return cannot leave the caller's old text in them.
  if (pSecond)
    pSecond->empty();
  if (pThird)
    pThird->empty();
  KaDbDictionaryPtr pRoot(KaDbDatabaseImpl::getImpl(pDb)->m_namedObjectsDictId.safeOpenObject(KaDb::kForRead));
  const KaDbObjectId entryId = pRoot->getAt(KaString(L"ACAD_CIP_PREVIOUS_PRODUCT_INFO"));
  if (entryId.isNull())
    return result;
  KaSmartPtr<KaDbXrecord> pXrec = KaDbXrecord::cast(entryId.openObject(KaDb::kForRead).get());
  if (pXrec.isNull())
    return result;
  KaResBufPtr pItem = pXrec->rbChain();
  if (pItem.isNull() || pItem->restype() != 300)
    return result;
  result = pItem->getString();
  pItem = pItem->next();
  if (!pItem.isNull() && pSecond)
  {
    if (pItem->restype() != 300)
      return result;
    *pSecond = pItem->getString();
  }
  if (!pItem.isNull())
    pItem = pItem->next();
  // Strings found before a mismatch are kept: items typed 300, 300, 70 fill the result and pSecond
  // and leave pThird empty.
  if (!pItem.isNull() && pThird && pItem->restype() == 300)
    *pThird = pItem->getString();
  return result;
}
