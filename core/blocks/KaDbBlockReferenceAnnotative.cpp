// What annotative objects keep of the older versions they were saved to: the decomposition data and the
// scale a layer stands for.

#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbObjectContextManager.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextPE.h"
#include "KaDbEntityImpl.h"

#include <memory>
#include <set>
#include "KaDbRecomposeSet.h"
#include "KaDbSymUtil.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbDictionary.h"
#include "KaDbObjectImpl.h"
#include "KaDbXrecord.h"
#include "KaDxfCode.h"

// Puts annotative objects back together after an older save spread their per-scale forms over
// layers. A drawing-wide pass takes each id of the recompose set, opens the object for write and
// hands it to the single-object step, which makes sure an entity has a place for annotation scales
// before the context protocol composes it. The block reference's own overrides choose which
// scale's placement the insert takes and keep its sequence end on the restored layer. Separate
// lookups read the decomposition data and turn a layer into the scale recorded in its extension
// dictionary.
KaResBufPtr kadbGetDecompositionXdata(const KaDbObjectImpl* pImpl)
{
  if (!pImpl)
    return KaResBufPtr();
  // The order of the names is the priority: the first application with data wins and the rest are
  // not looked at.
  for (const wchar_t* app : {L"AcadAnnotativeDecomposition", L"AcadAnnotativeMTextDecomposition", L"AcadNonAnnoHatchDecomposition"})
    if (KaResBufPtr pData = pImpl->xData(app, false); !pData.isNull())
      return pData;
  return KaResBufPtr();
}

// The record's chain is read by position: the first item is the scale, the one after it the second
// id. On a null return pSecondId is left untouched, so a caller must set it beforehand.
KaDbObjectId kadbGetScaleFromLayer(const KaDbObjectId& layerId, KaDbObjectId* pSecondId)
{
  // Opened for write, even if erased, because the lookup may have to clear the layer's erased
  // state below.
  KaDbObjectPtr pLayer = layerId.safeOpenObject(KaDb::kForWrite, true);
  const KaDbObjectId xdict = pLayer->extensionDictionary();
  if (xdict.isNull() || !xdict.isValid())
    return KaDbObjectId();
  KaDbDictionaryPtr pDictionary = KaDbDictionary::cast(xdict.openObject(KaDb::kForRead).get());
  KaSmartPtr<KaDbXrecord> pInfo =
      pDictionary.isNull() ? KaSmartPtr<KaDbXrecord>()
                           : KaDbXrecord::cast(pDictionary->getAt(L"ASDK_XREC_ANNO_SCALE_INFO", KaDb::kForRead).get());
  if (pInfo.isNull())
    return KaDbObjectId();
  KaResBufPtr pItem = pInfo->rbChain(pLayer->database());
  // A record of another form names no scale.
  auto isReference = [](const KaResBufPtr& p) { return !p.isNull() && KaDxfCode::isId(KaDxfCode::_getType(p->restype())); };
  if (!isReference(pItem))
    return KaDbObjectId();
  const KaDbObjectId scale = pItem->getObjectId(pLayer->database());
  if (scale.isNull())
  {
    // The layer was made for a scale that is gone: it is a layer like any other again.
    pLayer->erase(false);
    return KaDbObjectId();
  }
  if (pSecondId)
  {
    KaResBufPtr pSecond = pItem->next();
    *pSecondId = isReference(pSecond) ? pSecond->getObjectId(pLayer->database()) : KaDbObjectId();
  }
  return scale;
}

KaSmartPtr<KaDbAnnotationScale> kadbGetAnnotationScaleFromLayer(const KaDbObjectId& layerId, KaDbObjectId* pSecondId)
{
  const KaDbObjectId scale = kadbGetScaleFromLayer(layerId, pSecondId);
  if (scale.isNull())
    return KaSmartPtr<KaDbAnnotationScale>();
  // Only the id goes into the new context; the scale object itself is not opened here.
  KaSmartPtr<KaDbAnnotationScale> pContext = KaDbAnnotationScale::createObject();
  pContext->record().m_scaleId = scale;
  pContext->record().m_temporary = false;
  return pContext;
}

// Without addContext nothing changes, not even through the base. Otherwise the base runs first, so
// the sequence end receives m_layerId as it stands afterwards.
void KaDbBlockReferenceImpl::restoreAnnotativeLayer(KaDbObject* pObject, bool addContext)
{
  if (!addContext)
    return;
  KaDbEntityImpl::restoreAnnotativeLayer(pObject, true);
  if (m_seqEndId.isNull())
    return;
  if (KaDbEntityPtr pEnd = KaDbEntity::cast(m_seqEndId.openObject(KaDb::kForWrite).get()); !pEnd.isNull())
    pEnd->setLayer(m_layerId, true, false);
}

// Data of another kind leave the insert as it was. Rotation, position and scale factors are taken
// over; the normal is not touched.
void KaDbBlockReferenceImpl::copyFromContextData(KaDbObject*, KaDbObjectContextData* pData, KaDbObjectContextData*)
{
  KaDbBlkRefObjectContextDataPtr pPlaced = KaDbBlkRefObjectContextData::cast(pData);
  if (pPlaced.isNull())
    return;
  m_rotation = pPlaced->rotation();
  // The position is kept in the plane's coordinates, as the data keep theirs.
  m_position = pPlaced->positionInEcs();
  setScale(pPlaced->scaleFactors());
}

// An insert of an annotative block syncs from its default context data or, having none, is given
// the current scale. For any other block the data of the current scale, if there are any, are
// copied into the insert, and only in paper space.
void KaDbBlockReferenceImpl::composeAnnotation(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbDatabase* pDb = database();
  const KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pObject);
  if (!pDb || !pContexts || !contextDataManager())
    return;
  const KaString collection(KADB_ANNOTATIONSCALES_COLLECTION);
  const KaRxObjectPtr pCurrent = kadbAnnotationScaleAccess() ? kadbCannoscale(pDb) : KaRxObjectPtr();
  const KaDbObjectContextPtr pContext = KaDbObjectContext::cast(pCurrent.get());
  if (isBlockAnnotative())
  {
    if (!pContexts->getDefaultContextData(pObject, collection).isNull())
      syncDefaultAnnotationContextData(pObject, saveType, version, false);
    else if (!pContext.isNull())
      pContexts->addContext(pObject, pContext.get());
    return;
  }
  KaDbObjectContextDataPtr pData = pContext.isNull() ? KaDbObjectContextDataPtr() : pContexts->getContextData(pObject, pContext.get());
  if (pData.isNull())
    return;
  KaDbObjectPtr pOwner = pObject->ownerId().openObject(KaDb::kForRead);
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(pOwner.get());
  if (!pSpace.isNull() && KaDbSymUtil::isKindOfBlockPaperSpaceName(pSpace->getName(), KaDb::kDHL_CURRENT))
    copyFromContextData(pObject, pData.get(), nullptr);
}

namespace
{
// Scales are added to an entity only through its collection's sub-manager: one is made for the composing,
// and taken away again when the entity got no data in it.
struct ScalesForComposing
{
  explicit ScalesForComposing(KaDbObject* pObject)
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(pObject);
    if (pEntity.isNull())
      return;
    m_pImpl = KaDbEntityImpl::getImpl(pEntity.get());
    // Read before the next call, which may create the manager and so hide that there was none.
    const bool hadManager = m_pImpl->contextDataManager() != nullptr;
    KaDbObjectContextDataManager* pManager = m_pImpl->ensureContextDataManager(pObject);
    if (!pManager || pManager->getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION)))
      return;
    // True when the entity had no manager or an empty one. An early return above leaves it false,
    // so a scales collection that was already there is never taken away.
    m_made = !hadManager || pManager->isEmpty();
    pManager->addSubManager(std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION)));
  }
  ~ScalesForComposing()
  {
    const KaDbObjectContextDataManager* pManager = m_pImpl ? m_pImpl->contextDataManager() : nullptr;
    const KaDbContextDataSubManager* pSub =
        pManager ? pManager->getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION)) : nullptr;
    // For an entity that began without a manager, m_made is true: a count of 0 after composing
    // resets the manager, a count of 2 keeps it.
    if (m_made && pSub && pSub->getDataCount() == 0)
      m_pImpl->createContextDataManager();
  }
  ScalesForComposing(const ScalesForComposing&) = delete;
  ScalesForComposing& operator=(const ScalesForComposing&) = delete;

  KaDbEntityImpl* m_pImpl = nullptr;
  bool m_made = false;
};
} // namespace

void kadbComposeAnnotatively(KaDbObject* pObject)
{
  const KaDbObjectContextPE* pContexts = pObject ? KaDbObjectContextPE::of(pObject) : nullptr;
  if (!pContexts)
    return;
  // Must live until compose returns, since its destructor judges the outcome; it also runs when
  // compose throws. For an object that is no entity it does nothing, and the check below decides.
  const ScalesForComposing scales(pObject);
  if (!KaDbObjectContextPE::managerOf(pObject))
    return;
  pContexts->compose(pObject);
}

void kadbComposeAnnotativeObjects(KaDbDatabase* pDb)
{
  if (!pDb)
    return;
  // A copy: composing may change the set.
  const std::set<KaDbObjectId> ids = KaDbDatabaseFiling(pDb).recomposeSet().ids();
  for (const KaDbObjectId& id : ids)
  {
    KaDbObjectPtr pObject = id.openObject(KaDb::kForWrite);
    if (pObject.isNull())
      continue;
    // The try sits inside the loop so that a KaError ends the work on one object only; other
    // exception types still leave the loop.
    try
    {
      kadbComposeAnnotatively(pObject.get());
    }
    catch (const KaError&)
    {
      // One object that cannot be put together keeps its older form; the others are still composed.
    }
  }
}
