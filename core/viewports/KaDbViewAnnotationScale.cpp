#include "KaDbViewAnnotationScale.h"
#include "KaDbAnnotationScaleImpl.h"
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
        record.m_temporary = false;
        return p;
      }
  return KaSmartPtr<KaDbAnnotationScale>();
}
} // namespace

KaSmartPtr<KaDbAnnotationScale> kadbGetViewportAnnoScale(const KaDbObject* pObject, const wchar_t* key)
{
  KaDbDatabase* pDb = pObject ? pObject->database() : nullptr;
  if (!pDb)
    return KaSmartPtr<KaDbAnnotationScale>();
  KaString name;
  if (KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject->extensionDictionary().openObject(KaDb::kForRead).get());
      !pDict.isNull())
    if (KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::cast(pDict->getAt(KaString(key)).openObject(KaDb::kForRead).get());
        !pRecord.isNull())
      for (KaResBufPtr p = pRecord->rbChain(); !p.isNull(); p = p->next())
        if (p->restype() == 340)
          if (KaDbScalePtr pScale = KaDbScale::cast(p->getObjectId(pDb).openObject(KaDb::kForRead).get());
              !pScale.isNull())
            name = pScale->scaleName();
  if (!name.isEmpty())
    return contextNamed(pDb, name);
  if (KaDbDictionaryPtr pList = scaleList(pDb, KaDb::kForRead); !pList.isNull())
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      if (KaDbScalePtr pScale = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
          !pScale.isNull() && pScale->isUnitScale())
      {
        if (KaSmartPtr<KaDbAnnotationScale> pFound = contextNamed(pDb, pScale->scaleName());
            !pFound.isNull())
          return pFound;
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
    if (e.code() != eNotImplementedYet)
      throw;
  }
  return pScale;
}

KaResult kadbSetViewAnnotationScale(KaDbViewTableRecord* pView, const KaDbAnnotationScale* pScale)
{
  pView->assertWriteEnabled();
  KaDbDatabase* pDb = pView->database();
  if (!pScale || pScale->uniqueIdentifier() == 0 || !pDb)
    return eInvalidInput;
  const KaString name = pScale->getName();
  KaDbObjectId entry;
  if (KaDbDictionaryPtr pList = scaleList(pDb, KaDb::kForRead); !pList.isNull())
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done() && entry.isNull(); it->next())
      if (KaDbScalePtr pEntry = KaDbScale::cast(it->objectId().openObject(KaDb::kForRead).get());
          !pEntry.isNull() && pEntry->scaleName() == name)
        entry = it->objectId();
  if (entry.isNull())
    return eInvalidInput;
  KaSmartPtr<KaDbXrecord> pRecord = pView->createXrecord(KaString(kViewKey), KaDb::kDrcIgnore);
  KaResBufPtr pChain = KaResBuf::newRb(340);
  pChain->setObjectId(entry);
  pRecord->setFromRbChain(pChain.get());
  return eOk;
}
