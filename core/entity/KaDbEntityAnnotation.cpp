// The annotative context data of the entity record: its manager, the data of the scale that applies, and
// the default data kept in step after a load.

#include "KaDbAnnotationScale.h"
#include "KaDbContextDataSubManager.h"
#include "KaDbObjectContextData.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbBlockReference.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectContextInterface.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbObjectContextCollection.h"
#include "KaDbObjectContextManager.h"
#include "KaRxClass.h"

namespace
{
// A null manager gives a null result, so callers need to test only the one pointer.
KaDbContextDataSubManager* scalesOf(const KaDbObjectContextDataManager* pManager)
{
  return pManager ? pManager->getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION)) : nullptr;
}

// MTEXT (a class of the entity module) keeps its values apart from its default data.
bool isMText(const KaDbObject* pObject)
{
  // The walk up the parent classes makes classes derived from MTEXT count too; a null object ends
  // the loop at once and gives false.
  for (const KaRxClass* p = pObject ? pObject->isA() : nullptr; p; p = p->myParent())
    if (p->name() == KaString(L"AcDbMText"))
      return true;
  return false;
}

bool annotativeByClass(const KaDbObject* pObject)
{
  KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pObject);
  return pX && pX->annotative(pObject);
}

// The caller must have checked pSub for null; an empty list gives a null pointer, and the first
// entry may itself hold null data.
KaDbObjectContextDataPtr firstOf(const KaDbContextDataSubManager* pSub)
{
  return pSub->entries().empty() ? KaDbObjectContextDataPtr() : pSub->entries().front().second;
}
} // namespace

// A second call replaces the manager and the data it held, so a pointer taken from
// contextDataManager earlier must not be used afterwards.
void KaDbEntityImpl::createContextDataManager()
{
  extras().contextData = std::make_unique<KaDbObjectContextDataManager>();
}

// The extension dictionary is read only when the manager is first made; later calls answer the
// same manager without reading it again.
KaDbObjectContextDataManager* KaDbEntityImpl::ensureContextDataManager(const KaDbObject* pObject)
{
  if (!contextDataManager())
  {
    createContextDataManager();
    contextDataManager()->updateFromExtensionDictionary(pObject);
  }
  return contextDataManager();
}

// Goes by the stored scale data alone, whereas isAnnotative also demands the extended data mark.
bool KaDbEntityImpl::isAnnotativeForRendering() const
{
  const KaDbObjectContextDataManager* pManager = contextDataManager();
  const KaDbContextDataSubManager* pSub = pManager && !pManager->isEmpty() ? scalesOf(pManager) : nullptr;
  return pSub && pSub->getDataCount() > 0;
}

// Tries the data of the current scale, then the default data, then the first entry. With data for
// 1:1 and 1:50, no default and a current scale of 1:20, the answer is the data stored first. Null
// means there is no database or no data.
KaDbObjectContextDataPtr KaDbEntityImpl::getCurrentContextData(const KaDbObject* pObject) const
{
  KaDbDatabase* pDb = database();
  KaDbContextDataSubManager* pSub = scalesOf(contextDataManager());
  if (!pDb || !pSub || pSub->getDataCount() == 0)
    return KaDbObjectContextDataPtr();
  KaDbObjectContextDataPtr pData;
  if (pDb->getTILEMODE())
  {
    KaDbObjectContextCollection* pScales =
        kadbObjectContextManager(pDb)->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
    const KaDbObjectContextPtr pContext = pScales ? pScales->currentContext(pObject) : KaDbObjectContextPtr();
    if (!pContext.isNull())
      pData = pSub->getContextData(pContext.get());
  }
  else if (!pDb->isDatabaseLoading())
  {
    // While the database is loading this lookup is skipped and the default data answers instead.
    const KaDbObjectContextPtr pContext = KaDbObjectContext::cast(pDb->getCANNOSCALE().get());
    if (!pContext.isNull())
      pData = pSub->getContextData(pContext.get());
  }
  if (pData.isNull())
    pData = pSub->getDefaultContextData();
  if (pData.isNull())
  {
    pData = firstOf(pSub);
    // Although the method is const, the fallback is recorded as the default in the shared manager,
    // so later calls find it one step earlier.
    if (!pData.isNull() && !pData->context().isNull())
      pSub->setDefaultContext(pData->context().get());
  }
  return pData;
}

// Works in two stages: first it settles on one default data and counts the candidates, then count,
// saveType and the class decide whether values go from the default to the entity or from the
// entity to the default. The count stays 0 when no default was marked.
void KaDbEntityImpl::syncDefaultAnnotationContextData(KaDbObject* pObject, KaDb::SaveType saveType,
                                                       KaDb::DwgVersion version, bool severalDefaults)
{
  KaDbContextDataSubManager* pSub = scalesOf(contextDataManager());
  if (!pSub || pSub->getDataCount() == 0)
    return;
  KaDbObjectContextDataPtr pDefault = pSub->getDefaultContextData();
  int count = 0;
  if (!pDefault.isNull() && severalDefaults)
  {
    // Only the last marked one stays default.
    KaDbObjectContextDataPtr pPrevious;
    for (const auto& entry : pSub->entries())
    {
      if (entry.second.isNull() || !entry.second->isDefaultContextData())
        continue;
      // Counts the marks as they were found. With A and C marked out of A, B and C, A loses its
      // mark, C becomes the default and count ends at 2.
      ++count;
      if (!pPrevious.isNull())
        pPrevious->setIsDefault(false);
      pPrevious = entry.second;
      pDefault = entry.second;
    }
  }
  else if (!pDefault.isNull())
  {
    // Of the data of the default's context, only the first stays default.
    const KaDbObjectContextPtr pContext = pDefault->context();
    bool first = true;
    for (const auto& entry : pSub->entries())
    {
      // Entries of other contexts keep their marks and are not counted. Two entries for the
      // default's context give a count of 2, and the second loses its mark.
      if (entry.second.isNull() || entry.second->context().get() != pContext.get())
        continue;
      ++count;
      entry.second->setIsDefault(first);
      if (first)
        pDefault = entry.second;
      first = false;
    }
  }
  else
  {
    pDefault = firstOf(pSub);
    if (pDefault.isNull())
      return;
    pDefault->setIsDefault(true);
  }
  KaDbObjectContextDataPtr pCurrent;
  if (KaDbDatabase* pDb = database(); pDb && kadbAnnotationScaleAccess())
  {
    const KaDbObjectContextPtr pScale = KaDbObjectContext::cast(kadbCannoscale(pDb).get());
    if (!pScale.isNull())
      pCurrent = pSub->getContextData(pScale.get());
  }
  const bool mtext = isMText(pObject);
  // Passing null as the second argument tells the class that no data exists for the current scale.
  if (mtext && version > 31 && pCurrent.isNull() && !annotativeByClass(pObject))
    copyFromContextData(pObject, nullptr, pDefault.get());
  else if (saveType == KaDb::kDxf || count != 1)
  {
    // Taken for DXF, or when the default was missing or duplicated. An entity annotative by its
    // extended data, other than MTEXT, gets no copy here unless the save type is DXF.
    if (!isAnnotativeByXdata() || saveType == KaDb::kDxf || mtext)
      copyFromContextData(pObject, pDefault.get(), pDefault.get());
  }
  else if (!preferAnnotationDefaultContext())
    pDefault->copyFrom(pObject);
}

// Unlike getCurrentContextData, this never promotes another entry: without a default the entity
// stays as it is.
void KaDbEntityImpl::copyDefaultContext(KaDbObject* pObject)
{
  KaDbContextDataSubManager* pSub = scalesOf(contextDataManager());
  const KaDbObjectContextDataPtr pDefault = pSub ? pSub->getDefaultContextData() : KaDbObjectContextDataPtr();
  if (!pDefault.isNull())
    copyFromContextData(pObject, pDefault.get(), pDefault.get());
}

namespace
{
// Set while a stand-in is transformed: its own data are a copy, not to be followed again.
thread_local int tFollowing = 0;
} // namespace

void KaDbEntityImpl::transformContextData(KaDbEntity* pEntity, const KaGeMatrix3d& xform)
{
  if (!pEntity || tFollowing > 0)
    return;
  KaDbObjectContextDataManager* pManager = getImpl(pEntity)->contextDataManager();
  KaDbContextDataSubManager* pSub = pManager ? pManager->getSubManager(KADB_ANNOTATIONSCALES_COLLECTION) : nullptr;
  if (!pSub || pSub->entries().empty())
    return;
  ++tFollowing;
  try
  {
    // Each data is placed on a stand-in of the entity, which the entity's own transform moves; the data
    // takes its values back. A data the stand-in cannot take stays as it was.
    for (const KaDbContextDataSubManager::Entry& entry : pSub->entries())
    {
      KaDbObjectContextData* pData = entry.second.get();
      // A fresh clone for each data keeps the values and movement of one scale from carrying over
      // into the next.
      KaDbEntityPtr pStandIn = pData ? KaDbEntity::cast(pEntity->clone().get()) : KaDbEntityPtr();
      if (pStandIn.isNull())
        continue;
      getImpl(pStandIn.get())->copyFromContextData(pStandIn.get(), pData, nullptr);
      if (pStandIn->transformBy(xform) == eOk)
        pData->copyFrom(pStandIn.get());
    }
  }
  catch (...)
  {
    // Without this step an exception would leave the counter raised, and this thread would skip
    // context data in all later transforms.
    --tFollowing;
    throw;
  }
  --tFollowing;
}

// Takes no values, so the copies requested above change nothing for a class without its own
// version.
void KaDbEntityImpl::copyFromContextData(KaDbObject*, KaDbObjectContextData*, KaDbObjectContextData*)
{
}

void kadbCreateContextDataManagerForEntity(KaDbEntity* pEntity)
{
  if (pEntity)
    KaDbEntityImpl::getImpl(pEntity)->createContextDataManager();
}

bool KaDbEntityImpl::isAnnotative() const
{
  const KaDbObjectContextDataManager* pManager = contextDataManager();
  return pManager && !pManager->isEmpty() && isAnnotativeByXdata();
}

void KaDbEntityImpl::restoreAnnotativeLayer(KaDbObject* pObject, bool addContext)
{
  if (m_layerId.isNull())
    return;
  {
    // Erased layers are accepted here, because the layer may have been erased already. The inner
    // scope releases the layer before the scale lookup below uses its id.
    KaDbObjectPtr pLayer = m_layerId.safeOpenObject(KaDb::kForWrite, true);
    if (pLayer->xData(L"AcadAnnotativeDecomposition").isNull())
      return;
  }
  KaDbObjectId cameFrom;
  KaSmartPtr<KaDbAnnotationScale> pScale = kadbGetAnnotationScaleFromLayer(m_layerId, &cameFrom);
  if (!pScale.isNull())
  {
    KaDbObjectContextInterface* pContexts =
        dynamic_cast<KaDbObjectContextInterface*>(pObject->isA()->getX(KaDbObjectContextInterface::desc()).get());
    // A scale the entity already has is not added twice.
    if (pContexts && pContexts->supportsCollection(pObject, KaString(KADB_ANNOTATIONSCALES_COLLECTION)) &&
        !pContexts->hasContext(pObject, pScale.get()))
    {
      // Without a factory of context data of its own, the extension makes the data in both cases.
      (void)addContext;
      pContexts->addContext(pObject, pScale.get());
      if (KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pObject))
        pX->setAnnotative(pObject, true);
    }
    // The entity moves to the layer reported by the lookup even when no context was added.
    if (!cameFrom.isNull())
      m_layerId = cameFrom;
    return;
  }
  // Reached when the layer yields no scale; a layer that still exists is then kept.
  if (!m_layerId.isErased())
    return;
  KaDbObjectPtr pGone = m_layerId.safeOpenObject(KaDb::kForWrite, true);
  // Brings the erased layer record back; an id that opens as something else is replaced by layer
  // zero.
  if (KaDbLayerTableRecord::cast(pGone.get()))
    pGone->erase(false);
  else if (database())
    m_layerId = database()->getLayerZeroId();
}
