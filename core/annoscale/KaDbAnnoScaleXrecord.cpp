/*
 * Stores, reads and finds links from an object to an entry of the drawing's scale list. The writer
 * builds a short chain in an xrecord, and the reader takes the first id from that chain, so it
 * needs no word on which form was written. The lookup by name supplies an id that can be handed to
 * the writer.
 */
#include "KaDbAnnoScaleXrecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbScale.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"

KaDbObjectId kadbAnnoScaleEntryOf(const KaDbObject* pObject, const wchar_t* key)
{
  KaDbDatabase* pDb = pObject ? pObject->database() : nullptr;
  if (!pDb)
    return KaDbObjectId();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject->extensionDictionary().openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return KaDbObjectId();
  KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::cast(pDict->getAt(KaString(key)).openObject(KaDb::kForRead).get());
  if (pRecord.isNull())
    return KaDbObjectId();
  // Items before the 340 are skipped, so the chains 90, 340 and 340 alone give the same id.
  for (KaResBufPtr p = pRecord->rbChain(); !p.isNull(); p = p->next())
    if (p->restype() == 340)
      return p->getObjectId(pDb);
  return KaDbObjectId();
}

void kadbSetAnnoScaleEntry(KaDbObject* pObject, const wchar_t* key, const KaDbObjectId& entry, bool counted)
{
  KaSmartPtr<KaDbXrecord> pRecord = pObject->createXrecord(KaString(key), KaDb::kDrcIgnore);
  KaResBufPtr pId = KaResBuf::newRb(340);
  pId->setObjectId(entry);
  if (!counted)
  {
    pRecord->setFromRbChain(pId.get());
    return;
  }
  // The count has to lead: the chain becomes 90 with the value 1, then 340 with the id.
  KaResBufPtr pChain = KaResBuf::newRb(90, KaInt32(1));
  pChain->setNext(pId);
  pRecord->setFromRbChain(pChain.get());
}

KaDbObjectId kadbScaleListEntryNamed(KaDbDatabase* pDb, const KaString& name)
{
  if (!pDb)
    return KaDbObjectId();
  KaDbDictionaryPtr pList = KaDbDictionary::cast(pDb->getScaleListDictionaryId(true).openObject(KaDb::kForRead).get());
  if (pList.isNull())
    return KaDbObjectId();
  // The name compared is the one in the scale object itself, not its key in the dictionary;
  // entries that are no scale are passed over.
  for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
    if (KaDbScalePtr pEntry = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
        !pEntry.isNull() && pEntry->scaleName() == name)
      return it->objectId();
  return KaDbObjectId();
}
