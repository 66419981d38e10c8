/*
 * Turns a scale kept on an object, as the id of a scale-list entry under a key, into an annotation
 * scale and back. Reading goes from the id to the entry's name and from the name to a new scale
 * filled from the list, so the caller gets values and not the list's own record. With nothing
 * stored, the list's first unit scale answers, then a 1:1 scale made on the spot. Storing looks up
 * the entry by name and writes its id. Named views use the same path under their own key and may
 * fall back on the drawing's current scale.
 */
#include "KaDbViewAnnotationScale.h"
#include "KaDbAnnotationScaleImpl.h"
#include "KaDbAnnoScaleXrecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbScale.h"
#include "KaDbViewTableRecord.h"
#include "KaDbXrecord.h"
#include "KaError.h"
#include "KaResBuf.h"

namespace
{
const wchar_t* const kViewKey = L"ZUZO_XREC_VTR_ANNOSCALE_DATA";

KaSmartPtr<KaDbAnnotationScale> asScale(const KaDbObjectContextPtr& pContext)
{
  return KaSmartPtr<KaDbAnnotationScale>(dynamic_cast<KaDbAnnotationScale*>(pContext.get()));
}

KaDbDictionaryPtr scaleList(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  return KaDbDictionary::cast(pDb->getScaleListDictionaryId(true).openObject(mode).get());
}

// The context of the scale-list entry of that name (case counts); null when the list has none. The
// object context manager's collection is not built yet: the contexts are made from the list itself.
KaSmartPtr<KaDbAnnotationScale> contextNamed(KaDbDatabase* pDb, const KaString& name)
{
  if (KaDbDictionaryPtr pList = scaleList(pDb, KaDb::kForRead); !pList.isNull())
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      if (KaDbScalePtr pScale = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
          !pScale.isNull() && pScale->scaleName() == name)
      {
        KaSmartPtr<KaDbAnnotationScale> p = KaDbAnnotationScale::cast(KaDbAnnotationScale::desc()->create().get());
        KaDbAnnotationScaleImpl& record = p->record();
        record.m_scaleId = it->objectId();
        record.m_paperUnits = pScale->paperUnits();
        record.m_drawingUnits = pScale->drawingUnits();
        record.m_unitScale = pScale->isUnitScale();
        // kadbViewAnnotationScale passes over a temporary scale in favour of the current one, so a
        // scale built from a list entry has to say that it is not temporary.
        record.m_temporary = false;
        return p;
      }
  return KaSmartPtr<KaDbAnnotationScale>();
}
} // namespace

KaSmartPtr<KaDbAnnotationScale> kadbStoredAnnoScale(const KaDbObject* pObject, const wchar_t* key)
{
  const KaDbObjectId entry = kadbAnnoScaleEntryOf(pObject, key);
  KaDbScalePtr pScale = KaDbScale::cast(entry.openObject(KaDb::kForRead).get());
  // The stored entry serves for its name alone. If two entries share a name, the context comes
  // from the first one in the iterator's order, whichever id was stored.
  return pScale.isNull() ? KaSmartPtr<KaDbAnnotationScale>() : contextNamed(pObject->database(), pScale->scaleName());
}

KaResult kadbStoreAnnoScale(KaDbObject* pObject, const wchar_t* key, const KaDbAnnotationScale* pScale, bool counted)
{
  pObject->assertWriteEnabled();
  KaDbDatabase* pDb = pObject->database();
  // Both refusals come before the write, so a scale that is turned down leaves the one already
  // kept in place.
  if (!pScale || pScale->uniqueIdentifier() == 0 || !pDb)
    return eInvalidInput;
  const KaDbObjectId entry = kadbScaleListEntryNamed(pDb, pScale->getName());
  if (entry.isNull())
    return eInvalidInput;
  kadbSetAnnoScaleEntry(pObject, key, entry, counted);
  return eOk;
}

KaSmartPtr<KaDbAnnotationScale> kadbGetViewportAnnoScale(const KaDbObject* pObject, const wchar_t* key)
{
  KaDbDatabase* pDb = pObject ? pObject->database() : nullptr;
  if (!pDb)
    return KaSmartPtr<KaDbAnnotationScale>();
  if (KaSmartPtr<KaDbAnnotationScale> pStored = kadbStoredAnnoScale(pObject, key); !pStored.isNull())
    return pStored;
  if (KaDbDictionaryPtr pList = scaleList(pDb, KaDb::kForRead); !pList.isNull())
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      if (KaDbScalePtr pScale = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
          !pScale.isNull() && pScale->isUnitScale())
      {
        if (KaSmartPtr<KaDbAnnotationScale> pFound = contextNamed(pDb, pScale->scaleName());
            !pFound.isNull())
          return pFound;
        // One unit scale is tried and no more; if it gave no context, the 1:1 scale below answers.
        break;
      }
  KaSmartPtr<KaDbAnnotationScale> pOne =
      KaDbAnnotationScale::cast(KaDbAnnotationScale::desc()->create().get());
  pOne->setDrawingUnits(1.0);
  pOne->setPaperUnits(1.0);
  return pOne;
}

KaSmartPtr<KaDbAnnotationScale> kadbViewAnnotationScale(const KaDbViewTableRecord* pView)
{
  pView->assertReadEnabled();
  KaDbDatabase* pDb = pView->database();
  if (!pDb)
    return KaSmartPtr<KaDbAnnotationScale>();
  KaSmartPtr<KaDbAnnotationScale> pScale = kadbGetViewportAnnoScale(pView, kViewKey);
  if (!pScale.isNull() && !pScale->getIsTemporaryScale())
    return pScale;
  // The current scale (CANNOSCALE) when the drawing can say it.
  try
  {
    if (KaSmartPtr<KaDbAnnotationScale> pCurrent = asScale(KaDbObjectContextPtr(
            KaDbObjectContext::cast(pDb->getCANNOSCALE().get())));
        !pCurrent.isNull())
      return pCurrent;
  }
  catch (const KaError& e)
  {
    // This one error means that the drawing cannot tell its current scale, and the scale found
    // above is returned even if it is temporary. Other errors go on to the caller.
    if (e.code() != eNotImplementedYet)
      throw;
  }
  return pScale;
}

KaResult kadbSetViewAnnotationScale(KaDbViewTableRecord* pView, const KaDbAnnotationScale* pScale)
{
  return kadbStoreAnnoScale(pView, kViewKey, pScale, false);
}
