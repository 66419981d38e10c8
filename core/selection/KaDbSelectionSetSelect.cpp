/*
 * Fills a set by walking the layouts of a database and, in each, the entities of its block,
 * keeping those the filter accepts. No geometry is involved. The order of layouts, then of
 * entities, becomes the order of the set.
 */
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbLayout.h"
#include "KaDbParametrizedSFilter.h"
#include "KaDbSelectionSet.h"

KaDbSelectionSetPtr KaDbSelectionSet::select(KaDbDatabase* pDb, const KaRxObject* pFilter)
{
  // Comes first because it rejects a null database, which the lines below use unchecked.
  KaDbSelectionSetPtr pSet = createObject(pDb);
  int space = 0;
  const KaDbSelectionFilterPtr pSelection = KaDbParametrizedSFilter::selectionFilter(pDb, pFilter, &space);
  KaDbObjectPtr pDictObject = pDb->getLayoutDictionaryId(true).safeOpenObject(KaDb::kForRead);
  KaDbDictionaryPtr pLayouts = KaDbDictionary::cast(pDictObject.get());
  if (pLayouts.isNull())
    throw KaError_NotThatKindOfClass(pDictObject->isA(), KaDbDictionary::desc());
  for (KaDbDictionaryIteratorPtr it = pLayouts->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    KaDbObjectPtr pObject = it->getObject(KaDb::kForRead);
    KaDbLayoutPtr pLayout = KaDbLayout::cast(pObject.get());
    if (pLayout.isNull())
      throw KaError_NotThatKindOfClass(pObject.isNull() ? nullptr : pObject->isA(), KaDbLayout::desc());
    const bool model = pLayout->modelType();
    // The filter sets space: 1 keeps model space alone, 2 the paper-space layouts alone, and the
    // initial 0 searches both.
    if ((space == 2 && model) || (space == 1 && !model))
      continue;
    KaDbObjectPtr pBlockObject = pLayout->getBlockTableRecordId().safeOpenObject(KaDb::kForRead);
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pBlockObject.get());
    if (pBlock.isNull())
      throw KaError_NotThatKindOfClass(pBlockObject->isA(), KaDbBlockTableRecord::desc());
    for (KaDbObjectIteratorPtr entities = pBlock->newIterator(true, true, false); !entities->done(); entities->step())
    {
      const KaDbObjectId id = entities->objectId();
      // The method is null since no pick or window brought the entity in.
      if (pSelection.isNull() || pSelection->accept(id))
        pSet->append(id, nullptr);
    }
  }
  return pSet;
}
