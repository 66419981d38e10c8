/*
 * Gives layer items in extended data their handle once the layers named later in a DXF file are
 * known. defer() hands a resolver to the filer's loader, which calls resolve() after the file is
 * read; resolve() looks the name up again and lets patch() rewrite the item. Whenever that fails,
 * or there is no loader to wait for, the name ends up in a deferred warning.
 */
#include "KaDbDxfXDataLayerResolver.h"

#include "KaDbDatabase.h"
#include "KaDbDxfDeferredWarning.h"
#include "KaDbDxfFiler.h"
#include "KaDbDxfLoader.h"
#include "KaDbObjectImpl.h"
#include "KaDbXDataLayer.h"
#include "KaResBuf.h"
#include "KaRxObjectImpl.h"

namespace
{
KaString unknown(const KaString& app, const KaString& layer)
{
  return KaString(L"extended data of \"") + app + L"\": layer \"" + layer +
         L"\" is not in the layer table, kept as no layer";
}
} // namespace

void KaDbDxfXDataLayerResolver::defer(KaDbObject* pObject, KaDbDxfFiler* pFiler, const KaString& app, int item,
                                      const KaString& layer)
{
  // An object still being read may not be in a database yet, so the filer's database stands in for
  // the later lookup.
  KaDbDatabase* pDb = pObject->database() ? pObject->database() : (pFiler ? pFiler->database() : nullptr);
  if (KaDbDxfLoader* pLoader = KaDbDxfLoader::of(pFiler))
  {
    KaSmartPtr<KaDbDxfXDataLayerResolver> p =
        KaRxObjectImpl<KaDbDxfXDataLayerResolver>::createObject(pObject, pDb, app, item, layer);
    pLoader->keepResolver(p.get());
    return;
  }
  KaDbDxfDeferredWarning::warn(pObject, pFiler, unknown(app, layer));
}

void KaDbDxfXDataLayerResolver::resolve()
{
  const KaDbHandle handle = m_pDb ? KaDbXDataLayer::layerHandle(m_pDb, m_layer) : KaDbHandle();
  if (handle.isNull() || !patch(handle))
    warn();
  m_pObject.release();
}

// m_item counts from the value after the leading 1001 item: with 1001, 1000, 1070, 1003 the item 2
// is the 1003. An object without a live id, a shorter chain, another group code or a value that
// already reads as a handle gives false, and nothing is written.
bool KaDbDxfXDataLayerResolver::patch(const KaDbHandle& handle)
{
  const KaDbObjectId id = m_pObject->objectId();
  if (id.isNull() || id.isErased())
    return false;
  KaDbObjectPtr pObject = id.safeOpenObject(KaDb::kForWrite);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject.get());
  KaResBufPtr pChain = pImpl->xData(m_app.c_str(), true);
  if (pChain.isNull())
    return false;
  KaResBufPtr pItem = pChain->next();
  for (int i = 0; i < m_item && !pItem.isNull(); ++i)
    pItem = pItem->next();
  if (pItem.isNull() || pItem->restype() != 1003 || !KaDbHandle(pItem->getString()).isNull())
    return false;
  pItem->setString(handle.ascii());
  pImpl->setXData(pChain.get(), true, 0xFFFF, false, true);
  return true;
}

void KaDbDxfXDataLayerResolver::warn() const
{
  KaDbDxfDeferredWarning::warn(m_pObject.get(), nullptr, unknown(m_app, m_layer));
}
