/*
 * Gives one entity its linetype by name after a DXF load. createObject notes the entity by id, or
 * by pointer while it has none, and resolve turns the pointer into an id, looks the name up and
 * sets the result, with ByLayer and a warning when the table lacks the name. Each resolver serves
 * a single entity.
 */
#include "KaDbMissingLinetypeDxfLoadResolver.h"

#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbSymbolTable.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbMissingLinetypeDxfLoadResolver>
KaDbMissingLinetypeDxfLoadResolver::createObject(KaDbObject* pEntity, const KaDbObjectId& entityId,
                                                 const KaString& linetypeName)
{
  KaSmartPtr<KaDbMissingLinetypeDxfLoadResolver> p = KaRxObjectImpl<KaDbMissingLinetypeDxfLoadResolver>::createObject();
  p->m_entityId = entityId;
  if (entityId.isNull() && pEntity)
    p->m_pPending = pEntity;
  p->m_name = linetypeName;
  return p;
}

void KaDbMissingLinetypeDxfLoadResolver::resolve()
{
  if (!m_pPending.isNull())
  {
    m_entityId = m_pPending->objectId();
    m_pPending.release();
  }
  // An entity that never got an id, or was erased during the load, has no linetype to set.
  if (m_entityId.isNull() || m_entityId.isErased())
    return;
  KaDbEntityPtr pEntity = KaDbEntity::cast(m_entityId.safeOpenObject(KaDb::kForWrite).get());
  if (pEntity.isNull())
    return;
  KaDbDatabase* pDb = pEntity->database();
  KaSmartPtr<KaDbSymbolTable> pTable =
      pDb ? KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get()) : KaSmartPtr<KaDbSymbolTable>();
  // A drawing whose linetypes are carried as read keeps the entity as read: nothing to name.
  if (pTable.isNull())
    return;
  KaDbObjectId id = pTable->getAt(m_name);
  // Only a failed lookup warns; the linetype is set below in both cases.
  if (id.isNull())
  {
    id = kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeByLayerId);
    if (KaDbHostAppServices* pHost = pDb->appServices())
      pHost->warning(kaDbGetWarningName(m_entityId) + L": linetype \"" + m_name +
                     L"\" is not in the drawing, ByLayer taken");
  }
  KaDbEntityImpl::getImpl(pEntity.get())->setLinetype(id);
}
