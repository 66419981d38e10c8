/*
 * Keeps two forms of an annotative object's context data in step: working copies held in
 * sub-managers by collection name, and persistent copies in dictionaries below the object's
 * extension dictionary. An entry pairs the id of its stored copy, null when it has none, with the
 * working copy. Loading goes from the dictionaries to the sub-managers; saving first validates the
 * dictionaries and the remembered ids, then overwrites, adds or erases stored copies to match. The
 * filer methods carry the working copies inline, so writer and reader must keep the same field
 * order.
 */
#include "KaDbObjectContextDataManager.h"

#include "KaDbCurrentAnnotationScale.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDwgFiler.h"
#include "KaDbObjectContextManager.h"
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

#include <set>

namespace
{
// Suppresses undo recording of an object while it lives (counted by the object, so nesting is safe).
class UndoOff
{
public:
  explicit UndoOff(KaDbObject* pObject) : m_pObject(pObject)
  {
    if (m_pObject)
      m_pObject->disableUndoRecording(true);
  }
  ~UndoOff()
  {
    if (m_pObject)
      m_pObject->disableUndoRecording(false);
  }
  // A copy would switch recording back on a second time when destroyed, ending a suppression it
  // never started.
  UndoOff(const UndoOff&) = delete;
  UndoOff& operator=(const UndoOff&) = delete;

private:
  KaDbObject* m_pObject;
};

// The dictionary at id opened as asked; KaError 63 for an object of another class, null when it does not open.
KaDbDictionaryPtr openDictionary(const KaDbObjectId& id, KaDb::OpenMode mode, const wchar_t* what)
{
  KaDbObjectPtr pObject = id.openObject(mode);
  if (pObject.isNull())
    return KaDbDictionaryPtr();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject.get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass, KaString(what));
  return pDict;
}

// The dictionary under key, made and set there when missing.
KaDbDictionaryPtr subDictionary(KaDbDictionary* pParent, const KaString& key, const wchar_t* what)
{
  KaDbObjectId id = pParent->getAt(key);
  if (id.isNull())
  {
    KaDbDictionaryPtr pNew = KaDbDictionary::createObject();
    pParent->setAt(key, pNew.get());
    return pNew;
  }
  // A key that is present but whose dictionary does not open raises eWasErased; a replacement is
  // made only when the key has no id.
  KaDbDictionaryPtr pDict = openDictionary(id, KaDb::kForWrite, what);
  if (pDict.isNull())
    throw KaError(eWasErased, KaString(what));
  return pDict;
}
} // namespace

KaDbContextDataSubManager* KaDbObjectContextDataManager::getSubManager(const KaString& collectionName) const
{
  const auto it = m_subManagers.find(collectionName);
  return it == m_subManagers.end() ? nullptr : it->second.get();
}

KaResult KaDbObjectContextDataManager::addSubManager(std::unique_ptr<KaDbContextDataSubManager> pSubManager)
{
  if (!pSubManager)
    return eInvalidInput;
  // The name is taken out first because the pointer is given away in the emplace call below.
  const KaString name = pSubManager->collectionName();
  if (m_subManagers.count(name))
    return eDuplicateKey;
  m_subManagers.emplace(name, std::move(pSubManager));
  return eOk;
}

// Walks the manager dictionary and refills one sub-manager per key. Without an extension
// dictionary the working copies stay as they are; with one that lacks the manager dictionary they
// are all dropped. A collection that has working copies but no key in the dictionary is left
// untouched.
void KaDbObjectContextDataManager::updateFromExtensionDictionary(const KaDbObject* pObject)
{
  if (!pObject)
    return;
  KaDbObjectPtr pExtObject = pObject->extensionDictionary().openObject(KaDb::kForRead);
  KaDbDictionaryPtr pExt = KaDbDictionary::cast(pExtObject.get());
  if (pExt.isNull())
    return;
  m_dictionaryId = pExt->getAt(KaString(ACDBCONTEXTDATAMANAGER));
  KaDbDictionaryPtr pManager = openDictionary(m_dictionaryId, KaDb::kForRead, ACDBCONTEXTDATAMANAGER);
  if (pManager.isNull())
  {
    m_subManagers.clear();
    return;
  }
  // A drawing without a scale list has no scale a context could come from.
  if (KaDbDatabase* pDb = pObject->database(); pDb && !pDb->getScaleListDictionaryId(false).isNull())
    kadbInitializeRuntimeAnnotationCollection(pDb, pDb->getScaleListDictionaryId(false));
  for (KaDbDictionaryIteratorPtr it = pManager->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    const KaString name = it->name();
    std::unique_ptr<KaDbContextDataSubManager> pOwn;
    // A sub-manager already in the map is emptied and reused, so pointers to it stay good. A new
    // one is held in pOwn until it is filled, so an exception on the way leaves no half-read
    // collection in the map.
    KaDbContextDataSubManager* pSub = getSubManager(name);
    if (pSub)
      pSub->m_entries.clear();
    else
    {
      pOwn = std::make_unique<KaDbContextDataSubManager>(name);
      pSub = pOwn.get();
    }
    pSub->m_dictionaryId = it->objectId();
    KaDbObjectPtr pEntry = it->objectId().safeOpenObject(KaDb::kForRead);
    // The key may lead to a dictionary of context data or directly to a single context data
    // object; both fill the same sub-manager.
    if (KaDbDictionaryPtr pCollection = KaDbDictionary::cast(pEntry.get()); !pCollection.isNull())
    {
      // Data whose scale no longer leads to a context cannot be placed: it leaves the dictionary.
      std::vector<KaDbObjectId> invalid;
      for (KaDbDictionaryIteratorPtr d = pCollection->newIterator(KaRx::kDictCollated); !d->done(); d->next())
      {
        KaDbObjectContextDataPtr pData = KaDbObjectContextData::cast(d->objectId().openObject(KaDb::kForRead).get());
        if (!pData.isNull() && !pData->context().isNull())
          pSub->addContextData(pData.get());
        else
          invalid.push_back(d->objectId());
      }
      // Removal waits until the walk is over, so the dictionary does not change under its
      // iterator. The collection was opened for read and has to be upgraded first.
      if (!invalid.empty())
      {
        pCollection->upgradeOpen();
        for (const KaDbObjectId& id : invalid)
          pCollection->remove(id);
      }
    }
    else if (KaDbObjectContextDataPtr pData = KaDbObjectContextData::cast(pEntry.get());
             !pData.isNull() && !pData->context().isNull())
      pSub->addContextData(pData.get());
    if (pOwn)
      m_subManagers.emplace(name, std::move(pOwn));
  }
}

// Leaves m_dictionaryId set in the manager and in every sub-manager, which
// saveToExtensionDictionary depends on. The object is const for the caller, yet it is opened for
// write here when it still needs an extension dictionary.
void KaDbObjectContextDataManager::validateCachedPointers(const KaDbObject* pObject)
{
  KaDbObject* pWritable = const_cast<KaDbObject*>(pObject);
  if (pObject->extensionDictionary().isNull())
  {
    if (!pWritable->isWriteEnabled())
      pWritable->upgradeOpen();
    pWritable->createExtensionDictionary();
  }
  KaDbDictionaryPtr pExt = openDictionary(pObject->extensionDictionary(), KaDb::kForWrite, L"extension dictionary");
  if (pExt.isNull())
    throw KaError(eWasErased, KaString(L"extension dictionary"));
  KaDbDictionaryPtr pManager = subDictionary(pExt.get(), KaString(ACDBCONTEXTDATAMANAGER), ACDBCONTEXTDATAMANAGER);
  m_dictionaryId = pManager->objectId();
  for (auto& [name, pSub] : m_subManagers)
  {
    KaDbDictionaryPtr pCollection = subDictionary(pManager.get(), name, L"context data collection");
    pSub->m_dictionaryId = pCollection->objectId();
    for (KaDbContextDataSubManager::Entry& entry : pSub->m_entries)
    {
      if (entry.first.isNull())
        continue;
      // Erased objects are opened too, so that they can be recognised here. A copy owned by
      // another dictionary, such as one belonging to a different object, is also forgotten; with a
      // null id the next save stores a fresh clone instead of writing into it.
      KaDbObjectPtr pStored = entry.first.openObject(KaDb::kForWrite, true);
      if (pStored.isNull() || pStored->isErased() || pStored->ownerId() != pSub->m_dictionaryId)
        entry.first = KaDbObjectId();
    }
  }
}

KaResult KaDbObjectContextDataManager::saveToExtensionDictionary(const KaDbObject* pObject)
{
  if (!pObject || !pObject->database())
    return eNotInDatabase;
  UndoOff undoOff(pObject->database());
  // With no sub-managers there is nothing to store, so the manager dictionary is taken out of the
  // extension dictionary if it is there, and no extension dictionary is made just for this.
  if (m_subManagers.empty())
  {
    if (pObject->extensionDictionary().isValid())
      if (KaDbDictionaryPtr pExt = KaDbDictionary::cast(pObject->extensionDictionary().openObject(KaDb::kForWrite).get());
          !pExt.isNull() && pExt->has(KaString(ACDBCONTEXTDATAMANAGER)))
        pExt->remove(KaString(ACDBCONTEXTDATAMANAGER));
    m_dictionaryId = KaDbObjectId();
    return eOk;
  }
  validateCachedPointers(pObject);
  for (auto& [name, pSub] : m_subManagers)
  {
    KaDbDictionaryPtr pCollection = openDictionary(pSub->m_dictionaryId, KaDb::kForWrite, L"context data collection");
    if (pCollection.isNull())
      throw KaError(eWasErased, KaString(L"context data collection ") + name);
    // Starts with every stored id and loses those that get overwritten; what remains is erased at
    // the end. With A and B stored and entries (A, x) and (null, y), x is copied into A, y is
    // cloned under a new id that was never in the set, and B is erased.
    std::set<KaDbObjectId> unused;
    for (KaDbDictionaryIteratorPtr it = pCollection->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      unused.insert(it->objectId());
    for (KaDbContextDataSubManager::Entry& entry : pSub->m_entries)
    {
      if (entry.second.isNull())
        continue;
      KaDbObjectPtr pStored = entry.first.isNull() ? KaDbObjectPtr() : entry.first.openObject(KaDb::kForWrite);
      // copyFrom needs a target of the same class. On a mismatch a clone takes the entry over, and
      // the old object's id stays in unused, so it is erased below.
      if (pStored.isNull() || pStored->isA() != entry.second->isA())
      {
        // A clone is stored so that the working copy itself does not become the dictionary's
        // object.
        KaDbObjectPtr pClone = KaDbObject::cast(entry.second->clone().get());
        if (pClone.isNull())
          throw KaError(eNotThatKindOfClass, KaString(L"a copy of context data"));
        entry.first = pCollection->setAt(KaString(L"*"), pClone.get());
        continue;
      }
      pStored->copyFrom(entry.second.get());
      unused.erase(entry.first);
    }
    for (const KaDbObjectId& id : unused)
    {
      pCollection->remove(id);
      if (KaDbObjectPtr pOld = id.openObject(KaDb::kForWrite); !pOld.isNull())
        pOld->erase();
    }
  }
  return eOk;
}

// Writes the dictionary id and the number of sub-managers, then for each its name, dictionary id,
// entry count and entries. A collection the database has not registered is replaced by an empty
// placeholder; without a database no such check is made.
KaResult KaDbObjectContextDataManager::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  pFiler->wrHardPointerId(m_dictionaryId);
  pFiler->wrInt32(static_cast<KaInt32>(m_subManagers.size()));
  const KaDbObjectContextManager* pContexts =
      pFiler->database() ? kadbObjectContextManager(pFiler->database()) : nullptr;
  for (const auto& [name, pSub] : m_subManagers)
  {
    if (pContexts && !pContexts->contextCollection(name))
    {
      // Keeps the count written ahead right.
      pFiler->wrString(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
      pFiler->wrHardPointerId(KaDbObjectId());
      pFiler->wrInt32(0);
      continue;
    }
    pFiler->wrString(name);
    pFiler->wrHardPointerId(pSub->m_dictionaryId);
    pFiler->wrInt32(static_cast<KaInt32>(pSub->m_entries.size()));
    for (const KaDbContextDataSubManager::Entry& entry : pSub->m_entries)
    {
      pFiler->wrHardPointerId(entry.first);
      // The class name goes ahead of the data because the reader must create an object of that
      // class before it can read the rest.
      pFiler->wrString(entry.second->isA()->name());
      entry.second->dwgOutContextData(pFiler);
    }
  }
  return eOk;
}

KaResult KaDbObjectContextDataManager::dwgInFields(const KaDbObject*, KaDbDwgFiler* pFiler)
{
  m_subManagers.clear();
  const bool copy = pFiler->filerType() == KaDb::kCopyFiler;
  // The ids are read even from a copy filer, where they are then ignored, because skipping them
  // would shift every later read.
  const KaDbObjectId dictionaryId = pFiler->rdHardPointerId();
  if (!copy)
    m_dictionaryId = dictionaryId;
  const KaInt32 count = pFiler->rdInt32();
  for (KaInt32 i = 0; i < count; ++i)
  {
    const KaString name = pFiler->rdString();
    auto pSub = std::make_unique<KaDbContextDataSubManager>(name);
    const KaDbObjectId subId = pFiler->rdHardPointerId();
    if (!copy)
      pSub->m_dictionaryId = subId;
    const KaInt32 entries = pFiler->rdInt32();
    for (KaInt32 e = 0; e < entries; ++e)
    {
      const KaDbObjectId id = pFiler->rdHardPointerId();
      const KaString className = pFiler->rdString();
      KaRxObjectPtr pEntry = karxClassDictionary()->getAt(className);
      KaRxClass* pClass = dynamic_cast<KaRxClass*>(pEntry.get());
      KaDbObjectContextDataPtr pData =
          pClass ? KaDbObjectContextData::cast(pClass->create().get()) : KaDbObjectContextDataPtr();
      if (pData.isNull())
        throw KaError(eNotThatKindOfClass, KaString(L"context data class ") + className);
      // On failure the collections read so far stay in the map, while the one being read is
      // discarded with pSub.
      if (const KaResult res = pData->dwgInContextData(pFiler); res != eOk)
        return res;
      pSub->m_entries.emplace_back(copy ? KaDbObjectId() : id, pData);
    }
    // A placeholder of a collection not registered never displaces data read before under its name.
    if (!getSubManager(name))
      m_subManagers.emplace(name, std::move(pSub));
    else if (!pSub->m_entries.empty())
      m_subManagers[name] = std::move(pSub);
  }
  return eOk;
}

bool KaDbObjectContextDataIterator::next()
{
  if (done())
    return false;
  // The result tells whether the new position holds an entry: with two entries the first call
  // moves to index 1 and returns true, the second moves to 2 and returns false.
  ++m_at;
  return !done();
}

KaDbObjectContextDataPtr KaDbObjectContextDataIterator::contextData() const
{
  return done() ? KaDbObjectContextDataPtr() : m_pSubManager->entries()[m_at].second;
}
