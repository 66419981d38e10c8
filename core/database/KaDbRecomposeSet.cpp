/*
 * Carries the recompose set through a drawing as one xrecord in the named-objects dictionary.
 * Saving turns the ids into a result buffer chain that replaces the entry's data, while loading
 * resolves the stored handles back to ids and consumes the entry. Both go through the same two
 * helpers, which open for write because either direction may remove the entry.
 */
#include "KaDbRecomposeSet.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaHandleTree.h"
#include "KaDbXrecord.h"
#include "KaDbXrecordIterator.h"
#include "KaResBuf.h"

const wchar_t ACDB_RECOMPOSE_DATA[] = L"ACDB_RECOMPOSE_DATA";

namespace
{
KaSmartPtr<KaDbDictionary> openNamedObjects(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbObjectPtr pObject = pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForWrite);
  return KaDbDictionary::cast(pObject.get());
}

// The entry as an xrecord; an entry of another kind is not ours to change.
KaSmartPtr<KaDbXrecord> entryOf(KaDbDictionary* pDict)
{
  if (!pDict->has(KaString(ACDB_RECOMPOSE_DATA)))
    return KaSmartPtr<KaDbXrecord>();
  KaDbObjectPtr pEntry = pDict->getAt(ACDB_RECOMPOSE_DATA, KaDb::kForWrite);
  KaSmartPtr<KaDbXrecord> pXrec = KaDbXrecord::cast(pEntry.get());
  if (pXrec.isNull())
    throw KaError(eWrongObjectType, KaString(ACDB_RECOMPOSE_DATA));
  return pXrec;
}
} // namespace

void KaDbRecomposeSet::save(KaDbDatabase* pDb) const
{
  KaSmartPtr<KaDbDictionary> pDict = openNamedObjects(pDb);
  if (pDict.isNull())
  {
    // With no ids there is nothing to lose, so a missing dictionary is an error only for a
    // non-empty set.
    if (m_ids.empty())
      return;
    throw KaError(eNullObjectId, KaString(L"named objects dictionary"));
  }
  KaSmartPtr<KaDbXrecord> pXrec = entryOf(pDict.get());
  if (pXrec.isNull())
  {
    if (m_ids.empty())
      return;
    pXrec = KaDbXrecord::createObject();
    pDict->setAt(KaString(ACDB_RECOMPOSE_DATA), pXrec.get());
  }
  else if (m_ids.empty())
  {
    pDict->remove(KaString(ACDB_RECOMPOSE_DATA));
    pXrec->erase();
    return;
  }
  KaResBufPtr pHead = KaResBuf::newRb(90, static_cast<KaInt32>(1));
  // pHead stays on the group 90 item while pLast moves on: two ids give 90, 330, 330, in the set's
  // order.
  KaResBufPtr pLast = pHead;
  for (const KaDbObjectId& id : m_ids)
  {
    KaResBufPtr pItem = KaResBuf::newRb(330, id);
    pLast->setNext(pItem.get());
    pLast = pItem;
  }
  const KaResult result = pXrec->setFromRbChain(pHead.get(), pDb);
  if (result != eOk)
    throw KaError(result, KaString(ACDB_RECOMPOSE_DATA));
  pDict->downgradeOpen();
}

// Merges into the ids already held, without clearing them first.
void KaDbRecomposeSet::load(KaDbDatabase* pDb)
{
  KaSmartPtr<KaDbDictionary> pDict = openNamedObjects(pDb);
  if (pDict.isNull())
    return;
  KaSmartPtr<KaDbXrecord> pXrec = entryOf(pDict.get());
  if (pXrec.isNull())
    return;
  // Handles, not ids: the chain is read without a database so that unknown handles stay visible.
  KaHandleTree* pTree = kadbGetHandleTree(pDb);
  for (KaResBufPtr p = pXrec->rbChain(); !p.isNull(); p = p->next())
  {
    // Passes over the leading group 90 item.
    if (p->restype() != 330)
      continue;
    // A handle the tree doesn't know gives null and is dropped.
    if (KaDbStub* pStub = pTree->getObjectId(p->getHandle()))
      add(KaDbObjectId(pStub));
  }
  pDict->remove(KaString(ACDB_RECOMPOSE_DATA));
  pXrec->erase();
}
