#include "KaDbMissingLayerDxfLoadResolver.h"

#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectNames.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbMissingLayerDxfLoadResolver> KaDbMissingLayerDxfLoadResolver::createObject(KaDbObject* pEntity,
                                                                                          const KaDbObjectId& entityId,
                                                                                          const KaString& layerName)
{
  KaSmartPtr<KaDbMissingLayerDxfLoadResolver> p = KaRxObjectImpl<KaDbMissingLayerDxfLoadResolver>::createObject();
  p->m_entityId = entityId;
  if (entityId.isNull() && pEntity)
    p->m_pPending = pEntity;
  p->m_name = layerName;
  return p;
}

namespace
{
void warn(KaDbDatabase* pDb, const KaDbEntity* pEntity, const KaString& what)
{
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(pEntity->warningName() + L": " + what);
}

// A new layer of the name, or of its repaired form; null when neither can be a layer name.
KaDbObjectId addLayer(KaDbDatabase* pDb, KaDbSymbolTable* pTable, const KaString& name, KaString& taken)
{
  KaString candidate = name;
  if (KaDbSymUtil::verifyRecordName(name, true) >= 0)
  {
    KaString repaired;
    if (KaDbSymUtil::repairSymbolName(repaired, name, pDb, false, L'_', false) != eOk || repaired.isEmpty())
      return KaDbObjectId();
    candidate = repaired;
    const KaDbObjectId existing = pTable->getAt(candidate);
    if (!existing.isNull())
    {
      taken = candidate;
      return existing;
    }
  }
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  try
  {
    pLayer->setName(candidate);
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
  pTable->upgradeOpen();
  taken = candidate;
  return pTable->add(pLayer.get());
}
} // namespace

void KaDbMissingLayerDxfLoadResolver::resolve()
{
  if (!m_pPending.isNull())
  {
    m_entityId = m_pPending->objectId();
    m_pPending.release();
  }
  if (m_entityId.isNull() || m_entityId.isErased())
    return;
  KaDbEntityPtr pEntity = KaDbEntity::cast(m_entityId.safeOpenObject(KaDb::kForWrite).get());
  if (pEntity.isNull())
    return;
  KaDbDatabase* pDb = pEntity->database();
  KaSmartPtr<KaDbSymbolTable> pTable =
      pDb ? KaDbSymbolTable::cast(pDb->getLayerTableId().openObject(KaDb::kForRead).get()) : KaSmartPtr<KaDbSymbolTable>();
  if (pTable.isNull())
    return;
  KaDbObjectId id = pTable->getAt(m_name);
  if (id.isNull())
  {
    KaString taken;
    id = addLayer(pDb, pTable.get(), m_name, taken);
    if (id.isNull())
    {
      id = pDb->getLayerZeroId();
      warn(pDb, pEntity.get(), L"layer \"" + m_name + L"\" is not in the drawing and cannot be made, layer \"0\" taken");
    }
    else if (taken == m_name)
      warn(pDb, pEntity.get(), L"layer \"" + m_name + L"\" is not in the drawing, added");
    else
      warn(pDb, pEntity.get(), L"layer \"" + m_name + L"\" is not in the drawing, added as \"" + taken + L"\"");
  }
  // A file's entity keeps the layer it names, hidden or not.
  KaDbEntityImpl::getImpl(pEntity.get())->setLayer(id);
}
