/*
 * Gives a layer its linetype once the linetype table can be searched by name. One factory takes a
 * layer id; the other takes the layer object and holds it as pending while its id is still null.
 * resolve() reduces both cases to an id, looks the name up and stores the result on the layer. A
 * name that is not found leaves a null linetype and a warning in the log.
 */
#include "KaDbLinetypeDxfLoadResolver.h"

#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbSymbolTable.h"
#include "KaDbObjectNames.h"
#include "KaDbSymUtil.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbLinetypeDxfLoadResolver> KaDbLinetypeDxfLoadResolver::createObject(const KaDbObjectId& layerId,
                                                                                  const KaString& name)
{
  return KaRxObjectImpl<KaDbLinetypeDxfLoadResolver>::createObject(layerId, name);
}

KaSmartPtr<KaDbLinetypeDxfLoadResolver> KaDbLinetypeDxfLoadResolver::createObject(KaDbObject* pLayer,
                                                                                  const KaString& name)
{
  KaSmartPtr<KaDbLinetypeDxfLoadResolver> p = createObject(pLayer->objectId(), name);
  // The object is held only while it has no id; otherwise the id is enough and m_pPending stays
  // null.
  if (p->m_layerId.isNull())
    p->m_pPending = pLayer;
  return p;
}

KaDbObjectId KaDbLinetypeDxfLoadResolver::layerId() const
{
  return m_pPending.isNull() ? m_layerId : m_pPending->objectId();
}

void KaDbLinetypeDxfLoadResolver::resolve()
{
  // The id is taken from the pending layer now and the reference dropped, so layerId() and a
  // repeated call go by m_layerId.
  if (!m_pPending.isNull())
  {
    m_layerId = m_pPending->objectId();
    m_pPending.release();
  }
  if (m_layerId.isNull() || m_layerId.isErased())
    return;
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(m_layerId.safeOpenObject(KaDb::kForWrite).get());
  if (pLayer.isNull())
    throw KaError(eNotThatKindOfClass);
  KaDbDatabase* pDb = pLayer->database();
  KaSmartPtr<KaDbSymbolTable> pTable =
      pDb ? KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get())
          : KaSmartPtr<KaDbSymbolTable>();
  if (pTable.isNull())
  {
    // A linetype table the file module carries: the name goes back to the file as it came.
    pLayer->setLinetypeObjectId(KaDbObjectId());
    KaDbLayerTableRecordImpl::getImpl(pLayer.get())->m_carriedLinetypeName = m_name;
    return;
  }
  const KaDbObjectId id = pTable->getAt(m_name);
  pLayer->setLinetypeObjectId(id);
  if (id.isNull())
    if (KaDbHostAppServices* pHost = pDb->appServices())
      pHost->warning(kaDbGetWarningName(m_layerId) + L": linetype \"" + m_name +
                     L"\" is not in the drawing, Continuous taken");
}
