/*
 * Carries changes between a drawing's run-time scale contexts and the scale objects they stand
 * for: adding a context for an object, renaming both together and moving the unit-scale mark. The
 * work goes through the collection's record, which finds contexts by name. The rename reports
 * refusals as results where the other calls throw, but it too throws when the id opens as
 * something other than a scale.
 */
#include "KaDbRuntimeScales.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleCollection.h"
#include "KaDbAnnotationScaleViewCollection.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbScale.h"

namespace
{
KaDbScalePtr openScale(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  KaDbScalePtr p = KaDbScale::cast(id.safeOpenObject(mode).get());
  if (p.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"no scale"));
  return p;
}
} // namespace

void kadbAddRuntimeScale(KaDbAnnotationScaleCollection* pCollection, const KaDbObjectId& scaleId)
{
  if (!pCollection)
    throw KaError(eInvalidInput);
  pCollection->record().addForScale(openScale(scaleId, KaDb::kForRead).get());
}

void kadbAddRuntimeScale(KaDbAnnotationScaleViewCollection* pCollection, const KaDbObjectId& scaleId)
{
  if (!pCollection)
    throw KaError(eInvalidInput);
  pCollection->record().addForScale(openScale(scaleId, KaDb::kForRead).get());
}

KaResult kadbChangeNameRuntimeScale(KaDbAnnotationScaleCollection* pCollection, const KaString& oldName,
                                    const KaString& newName)
{
  if (!pCollection || oldName.isEmpty() || newName.isEmpty())
    return eInvalidInput;
  KaDbAnnotationScaleCollectionImpl& record = pCollection->record();
  // Both names are looked up before anything is written, so a refused rename leaves scale, context
  // and collection as they were. Giving a known scale its present name again counts as taken.
  if (!record.get(newName).isNull())
    return eDuplicateKey;
  KaDbObjectContextPtr pContext = record.get(oldName);
  if (pContext.isNull())
    return eKeyNotFound;
  KaDbAnnotationScale* pScaleContext = static_cast<KaDbAnnotationScale*>(pContext.get());
  const KaDbObjectId scaleId = pScaleContext->record().m_scaleId;
  if (scaleId.isNull() || !scaleId.isValid())
    return eNullObjectId;
  openScale(scaleId, KaDb::kForWrite)->setScaleName(newName);
  pScaleContext->record().m_name = newName;
  record.unfile(oldName);
  record.file(newName, pContext);
  return eOk;
}

void kadbAddUnitScale(KaDbAnnotationScaleCollection* pCollection, KaDbAnnotationScale* pContext)
{
  if (!pCollection || !pContext)
    throw KaError(eInvalidInput);
  KaDbDatabase* pDb = pCollection->record().database();
  if (!pDb)
    return;
  KaDbDictionaryPtr pList = KaDbDictionary::cast(KaDbAnnotationScaleCollectionImpl::openScaleList(pDb).get());
  for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
    openScale(it->objectId(), KaDb::kForWrite)->setIsUnitScale(false);
  // The list is let go before add, which may have to put a newly made scale into it.
  pList.release();
  // Set before add, the one remaining step that can take the mark on to the scale object.
  pContext->record().m_unitScale = true;
  pCollection->record().add(pContext, true);
}
