/*
 * Stores indexes with block records and filters with block references, each kind in its own
 * sub-dictionary of the owner's extension dictionary, and brings a drawing's indexes up to date.
 * The add, find, count and remove calls are thin, as one template does the work for both kinds.
 * updateIndexes() first gives model space its layer index or takes it away, as INDEXCTL asks, then
 * goes through the blocks and rebuilds their indexes, fully or from a block's change list.
 */
#include "KaDbIndexFilterManager.h"
#include "KaDbBlockChangeIteratorImpl.h"
#include "KaDbBlockChangeIterator.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbIndexUpdateDataImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaError.h"

const wchar_t* const KaDbIndexFilterManager::indexDictName = L"ACAD_INDEX";
const wchar_t* const KaDbIndexFilterManager::filterDictName = L"ACAD_FILTER";

namespace
{
// The items of one kind kept in one sub-dictionary of an owner's extension dictionary.
template <class Item>
struct Container
{
  const wchar_t* subName;

  // Gives null when the owner has no extension dictionary or that has no such entry, which the
  // callers take as no items. The mode applies to the sub-dictionary; the extension dictionary is
  // only read.
  KaDbDictionaryPtr subDictionary(const KaDbObject* pOwner, KaDb::OpenMode mode) const
  {
    KaDbDictionaryPtr pExt = KaDbDictionary::cast(pOwner->extensionDictionary().openObject(KaDb::kForRead).get());
    if (pExt.isNull())
      return KaDbDictionaryPtr();
    return KaDbDictionary::cast(pExt->getAt(subName, mode).get());
  }

  void add(KaDbObject* pOwner, Item* pItem, const wchar_t* key) const
  {
    if (pOwner->extensionDictionary().isNull())
      pOwner->createExtensionDictionary();
    KaDbDictionaryPtr pExt = KaDbDictionary::cast(pOwner->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    if (pExt.isNull())
      throw KaError_NotThatKindOfClass(KaDbObject::desc(), KaDbDictionary::desc());
    KaDbDictionaryPtr pSub = KaDbDictionary::cast(pExt->getAt(subName, KaDb::kForWrite).get());
    if (pSub.isNull())
    {
      pSub = KaDbDictionary::createObject();
      pSub->setTreatElementsAsHard(true);
      pExt->setAt(subName, pSub.get());
    }
    pSub->setAt(key, pItem);
  }

  // Each live entry in insertion order, opened in the mode; false from the visitor ends the walk.
  template <class Visit>
  void walk(const KaDbObject* pOwner, KaDb::OpenMode mode, Visit visit) const
  {
    KaDbDictionaryPtr pSub = subDictionary(pOwner, KaDb::kForRead);
    if (pSub.isNull())
      return;
    for (KaDbDictionaryIteratorPtr it = pSub->newIterator(KaRx::kDictCollated); !it->done(); it->next())
    {
      KaDbObjectPtr pObject = it->getObject(mode);
      KaSmartPtr<Item> pItem = Item::cast(pObject.get());
      // A null object fails the cast too, so an entry that does not open ends the walk with this
      // throw, as does one of the wrong class.
      if (pItem.isNull())
        throw KaError_NotThatKindOfClass(pObject.isNull() ? KaDbObject::desc() : pObject->isA(), Item::desc());
      if (!visit(pItem))
        return;
    }
  }

  KaSmartPtr<Item> byClass(const KaDbObject* pOwner, const KaRxClass* pClass, KaDb::OpenMode mode) const
  {
    KaSmartPtr<Item> found;
    walk(pOwner, mode, [&](const KaSmartPtr<Item>& pItem) {
      // The class must match exactly: an item of a class derived from pClass is passed over, and a
      // null pClass matches nothing. Of two items of one class the first in order is found.
      if (pItem->isA() != pClass)
        return true;
      found = pItem;
      return false;
    });
    return found;
  }

  KaSmartPtr<Item> byPosition(const KaDbObject* pOwner, int index, KaDb::OpenMode mode) const
  {
    KaSmartPtr<Item> found;
    int at = 0;
    walk(pOwner, mode, [&](const KaSmartPtr<Item>& pItem) {
      // Positions count from 0: for index 2 the entries at 0 and 1 go by and the walk stops at the
      // third. A negative index, or one past the end, runs the whole walk and gives null.
      if (at++ != index)
        return true;
      found = pItem;
      return false;
    });
    return found;
  }

  int count(const KaDbObject* pOwner) const
  {
    KaDbDictionaryPtr pSub = subDictionary(pOwner, KaDb::kForRead);
    return pSub.isNull() ? 0 : static_cast<int>(pSub->numEntries());
  }

  void remove(KaDbObject* pOwner, const KaRxClass* pClass) const
  {
    // Looked up before the dictionary is opened for write, so asking for a class that is not there
    // changes nothing.
    KaSmartPtr<Item> pItem = byClass(pOwner, pClass, KaDb::kForWrite);
    if (pItem.isNull())
      return;
    KaDbDictionaryPtr pSub = subDictionary(pOwner, KaDb::kForWrite);
    if (!pSub.isNull() && pSub->numEntries() == 1)
    {
      // The last item goes with its dictionary, and the extension dictionary when nothing else is in it.
      pItem.release();
      // The item is let go before its dictionary is erased, and the dictionary before the owner is
      // asked to drop its extension dictionary, so this method holds neither by then.
      pSub->erase(true);
      pSub.release();
      pOwner->releaseExtensionDictionary();
      return;
    }
    pItem->erase(true);
  }
};

const Container<KaDbIndex> kIndexes{KaDbIndexFilterManager::indexDictName};
const Container<KaDbFilter> kFilters{KaDbIndexFilterManager::filterDictName};

const wchar_t* filterKey(const KaDbFilter* pFilter)
{
  // When the lookup by name gives no class, the filter gets the general key, as does a null
  // filter.
  const KaRxClass* pSpatial = KaViVezaClassTable::desc(L"KaDbSpatialFilter");
  return pFilter && pSpatial && pFilter->isA() == pSpatial ? L"SPATIAL" : L"*A";
}
} // namespace

void KaDbIndexFilterManager::addIndex(KaDbBlockTableRecord* pBlock, KaDbIndex* pIndex)
{
  // The key is the same for each index added, so indexes are told apart by class or position.
  // Nothing here looks for one of the same class; updateIndexes() does so before it calls.
  kIndexes.add(pBlock, pIndex, L"*A");
}

void KaDbIndexFilterManager::removeIndex(KaDbBlockTableRecord* pBlock, const KaRxClass* pClass)
{
  kIndexes.remove(pBlock, pClass);
}

KaDbIndexPtr KaDbIndexFilterManager::getIndex(const KaDbBlockTableRecord* pBlock, const KaRxClass* pClass,
                                              KaDb::OpenMode mode)
{
  return kIndexes.byClass(pBlock, pClass, mode);
}

KaDbIndexPtr KaDbIndexFilterManager::getIndex(const KaDbBlockTableRecord* pBlock, int index, KaDb::OpenMode mode)
{
  return kIndexes.byPosition(pBlock, index, mode);
}

int KaDbIndexFilterManager::numIndexes(const KaDbBlockTableRecord* pBlock)
{
  return kIndexes.count(pBlock);
}

void KaDbIndexFilterManager::addFilter(KaDbBlockReference* pReference, KaDbFilter* pFilter)
{
  kFilters.add(pReference, pFilter, filterKey(pFilter));
}

void KaDbIndexFilterManager::removeFilter(KaDbBlockReference* pReference, const KaRxClass* pClass)
{
  kFilters.remove(pReference, pClass);
}

KaDbFilterPtr KaDbIndexFilterManager::getFilter(const KaDbBlockReference* pReference, const KaRxClass* pClass,
                                                KaDb::OpenMode mode)
{
  return kFilters.byClass(pReference, pClass, mode);
}

KaDbFilterPtr KaDbIndexFilterManager::getFilter(const KaDbBlockReference* pReference, int index, KaDb::OpenMode mode)
{
  return kFilters.byPosition(pReference, index, mode);
}

int KaDbIndexFilterManager::numFilters(const KaDbBlockReference* pReference)
{
  return kFilters.count(pReference);
}

void KaDbIndexFilterManager::updateIndexes(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbObjectPtr pTableObject = pDb->getBlockTableId().safeOpenObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pTableObject.get());
  if (pTable.isNull())
    throw KaError_NotThatKindOfClass(pTableObject->isA(), KaDbBlockTable::desc());
  const KaInt16 indexCtl = pDb->getINDEXCTL();
  {
    // The inner scope lets go of model space, opened here for write, before the loop below opens
    // the same record again.
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    if (pModel.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"model space"));
    KaRxClass* pLayerIndex = KaViVezaClassTable::desc(L"KaDbLayerIndex");
    // Only the lowest bit matters here: INDEXCTL 1 or 3 keeps or adds the layer index, 0 or 2
    // removes it.
    if (indexCtl & 1)
    {
      if (getIndex(pModel.get(), pLayerIndex, KaDb::kForRead).isNull())
      {
        // A class that is not registered gets this far because a null class matches no index, so
        // it is reported only when the index is wanted.
        if (!pLayerIndex)
          throw KaError(eNotInitializedYet, KaString(L"KaDbLayerIndex"));
        KaDbIndexPtr pIndex = KaDbIndex::cast(pLayerIndex->create().get());
        addIndex(pModel.get(), pIndex.get());
      }
    }
    else if (pLayerIndex)
      removeIndex(pModel.get(), pLayerIndex);
  }
  KaDbIndexUpdateDataImpl run;
  // Read once, so the indexes rebuilt in this run carry the same stamp, the one isUptoDate()
  // compares with TDUPDATE.
  const KaDbDate stamp = pDb->getTDUPDATE();
  for (KaDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(it->getRecord(KaDb::kForRead).get());
    if (pBlock.isNull())
      continue;
    // A block that recorded its changed entities has its indexes brought up to date with those alone.
    KaDbBlockChangeIterator* pChanges = kaDbGetBlockChangeIterator(pBlock.get(), false);
    if (pChanges)
    {
      // Called for its effect, which is to fill the update data with the changed ids; the returned
      // pointer is not needed.
      pChanges->updateData();
      KaDbBlockChangeIteratorImpl::getImpl(pChanges)->m_updateData.setObjectBeingIndexedId(pBlock->objectId());
    }
    run.setObjectBeingIndexedId(pBlock->objectId());
    for (int i = 0, n = numIndexes(pBlock.get()); i < n; ++i)
    {
      KaDbIndexPtr pIndex = getIndex(pBlock.get(), i, KaDb::kForWrite);
      if (pIndex.isNull())
        continue;
      if (pChanges)
      {
        // The processed marks sit on the entities' stubs, which the block's indexes share, so
        // those left by one index are wiped before the next one reads the list.
        pChanges->clearProcessedFlags();
        pIndex->rebuildModified(pChanges);
      }
      else
        pIndex->rebuildFull(run.publicObject());
      pIndex->setLastUpdatedAt(stamp);
    }
    // Waits until the last index has been served, as they read the same list. If a rebuild throws,
    // this is not reached and the list is kept.
    if (pChanges)
      KaDbBlockChangeIteratorImpl::getImpl(pChanges)->clear();
  }
}
