/*
 * Hands out, replaces, records and replays the document summary a database keeps. A caller gets a
 * detached copy, edits it and puts it back; the put first writes the old contents to the undo
 * filer, then copies the new ones into the object the database keeps, creating that object on
 * first use. Replay rebuilds a summary from the record and goes through the same put. The undo
 * writer and the replay must therefore name the fields in the same order.
 */
#include "KaDbDatabaseSummaryInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbSummaryInfoImpl.h"
#include "KaDbUndoFiler.h"
#include "KaRxObjectImpl.h"

namespace
{
using KaSummaryInfoObject = KaRxObjectImpl<KaDbSummaryInfoImpl, KaDbDatabaseSummaryInfo>;
} // namespace

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDatabaseSummaryInfo, KaRxObject, {
  KaSmartPtr<KaDbDatabaseSummaryInfo> p = KaSummaryInfoObject::createObject();
  return KaRxObjectPtr(p.get());
});

namespace
{
// The database-level undo record of the summary information.
constexpr KaInt16 kSummaryInfoUndoOpcode = 14;
} // namespace

KaDbDatabaseSummaryInfoPtr kadbGetSummaryInfo(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  KaDbDatabaseSummaryInfoPtr pInfo = KaDbDatabaseSummaryInfo::createObject();
  pInfo->setDatabase(pDb);
  const KaDbDatabaseSummaryInfoPtr& pKept = KaDbDatabaseFiling(pDb).summaryInfo();
  if (!pKept.isNull())
    pInfo->copyFrom(pKept.get());
  return pInfo;
}

void kadbPutSummaryInfo(const KaDbDatabaseSummaryInfo* pInfo)
{
  if (!pInfo)
    throw KaError(eNullObjectPointer);
  KaDbDatabase* pDb = pInfo->database();
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDatabaseSummaryInfoPtr& pKept = KaDbDatabaseFiling(pDb).summaryInfo();
  if (pKept.isNull())
  {
    KaDbDatabaseSummaryInfoPtr pNew = KaDbDatabaseSummaryInfo::createObject();
    pNew->setDatabase(pDb);
    pKept = pNew;
  }
  // Keep the object being put alive while it is copied: it may be the kept one's only other holder.
  KaDbDatabaseSummaryInfoPtr pTarget = pKept;
  // Has to precede the copy, because it records what pTarget still holds; afterwards the old
  // contents are gone.
  writeSumminfoUndo(pDb, pTarget.get());
  pTarget->copyFrom(pInfo);
}

void writeSumminfoUndo(KaDbDatabase* pDb, const KaDbDatabaseSummaryInfo* pInfo)
{
  if (!pDb || !pInfo)
    throw KaError(eNullObjectPointer);
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(kSummaryInfoUndoOpcode);
  pFiler->wrString(pInfo->getTitle());
  pFiler->wrString(pInfo->getSubject());
  pFiler->wrString(pInfo->getAuthor());
  pFiler->wrString(pInfo->getKeywords());
  pFiler->wrString(pInfo->getComments());
  pFiler->wrString(pInfo->getLastSavedBy());
  pFiler->wrString(pInfo->getRevisionNumber());
  pFiler->wrString(pInfo->getHyperlinkBase());
  const int count = pInfo->numCustomInfo();
  // The count goes ahead of the pairs, since the replay has nothing else to tell it how many to
  // read.
  pFiler->wrInt32(count);
  for (int i = 0; i < count; ++i)
  {
    KaString key;
    KaString value;
    pInfo->getCustomSummaryInfo(i, key, value);
    pFiler->wrString(key);
    pFiler->wrString(value);
  }
}

void restoreSumminfo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler)
{
  if (!pDb || !pFiler)
    throw KaError(eNullObjectPointer);
  KaDbDatabaseSummaryInfoPtr pInfo = KaDbDatabaseSummaryInfo::createObject();
  pInfo->setDatabase(pDb);
  pInfo->setTitle(pFiler->rdString());
  pInfo->setSubject(pFiler->rdString());
  pInfo->setAuthor(pFiler->rdString());
  pInfo->setKeywords(pFiler->rdString());
  pInfo->setComments(pFiler->rdString());
  pInfo->setLastSavedBy(pFiler->rdString());
  pInfo->setRevisionNumber(pFiler->rdString());
  pInfo->setHyperlinkBase(pFiler->rdString());
  const KaInt32 count = pFiler->rdInt32();
  for (KaInt32 i = 0; i < count; ++i)
  {
    KaString key = pFiler->rdString();
    KaString value = pFiler->rdString();
    // Appending keeps the recorded order and any repeated keys; setting by key would fold pairs
    // with matching keys into one.
    pInfo->addCustomSummaryInfo(key, value);
  }
  // The put records the contents being replaced when an undo filer is present, so a replay can
  // itself be reversed.
  kadbPutSummaryInfo(pInfo.get());
}
