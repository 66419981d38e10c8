/*
 * Chooses how the entities of a block are walked: plainly, or through an index that answers a
 * filter. newFilteredIterator takes the block's stored index or builds a temporary one, then has
 * that index make the iterator; newCompositeIterator hands a single filter on to it.
 */
#include "KaDbBlockIterator.h"
#include "KaDbBlockIteratorImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbFilter.h"
#include "KaDbFilteredBlockIterator.h"
#include "KaDbIndex.h"
#include "KaDbIndexFilterManager.h"
#include "KaDbIndexUpdateDataImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbBlockIterator, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaDbBlockIteratorPtr KaDbBlockIterator::newBlockIterator(const KaDbBlockTableRecord* pBlock)
{
  return KaRxObjectImpl<KaDbBlockIteratorImpl, KaDbBlockIterator>::createObject(pBlock);
}

KaDbBlockIteratorPtr KaDbBlockIterator::newFilteredIterator(const KaDbBlockTableRecord* pBlock, const KaDbFilter* pFilter)
{
  if (!pBlock || !pFilter)
    throw KaError(eNullObjectPointer);
  KaRxClass* pClass = pFilter->indexClass();
  KaDbIndexPtr pIndex = KaDbIndexFilterManager::getIndex(pBlock, pClass, KaDb::kForRead);
  if (pIndex.isNull())
  {
    // A temporary index, rebuilt for this walk and never added to the drawing.
    pIndex = KaDbIndex::cast(pClass ? pClass->create().get() : nullptr);
    // Covers both a filter that names no index class and a class whose objects are not indexes.
    if (pIndex.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the filter's index class"));
    KaDbIndexUpdateDataImpl data;
    data.setObjectBeingIndexedId(pBlock->objectId());
    pIndex->rebuildFull(data.publicObject());
  }
  // The index decides whether it can serve the filter; one that keeps the base newIterator()
  // throws here.
  KaDbFilteredBlockIteratorPtr pIter = pIndex->newIterator(pFilter);
  return KaDbBlockIteratorPtr(pIter.get());
}

KaDbBlockIteratorPtr KaDbBlockIterator::newCompositeIterator(const KaDbBlockTableRecord* pBlock,
                                                             const KaArray<KaSmartPtr<KaDbFilter>>& filters)
{
  if (!pBlock)
    throw KaError(eNullObjectPointer);
  if (filters.isEmpty())
    throw KaError(eInvalidInput, KaString(L"no filters"));
  if (filters.length() == 1)
    return newFilteredIterator(pBlock, filters.at(0).get());
  return KaDbBlockIteratorPtr();
}
