// What annotative objects keep of the older versions they were saved to: the decomposition data and the
// scale a layer stands for.

#include "KaDbAnnotationScale.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbDictionary.h"
#include "KaDbObjectImpl.h"
#include "KaDbXrecord.h"
#include "KaDxfCode.h"

KaResBufPtr kadbGetDecompositionXdata(const KaDbObjectImpl* pImpl)
{
  if (!pImpl)
    return KaResBufPtr();
  for (const wchar_t* app : {L"AcadAnnotativeDecomposition", L"AcadAnnotativeMTextDecomposition", L"AcadNonAnnoHatchDecomposition"})
    if (KaResBufPtr pData = pImpl->xData(app, false); !pData.isNull())
      return pData;
  return KaResBufPtr();
}

KaDbObjectId kadbGetScaleFromLayer(const KaDbObjectId& layerId, KaDbObjectId* pSecondId)
{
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
  KaSmartPtr<KaDbAnnotationScale> pContext = KaDbAnnotationScale::createObject();
  pContext->record().m_scaleId = scale;
  pContext->record().m_temporary = false;
  return pContext;
}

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
