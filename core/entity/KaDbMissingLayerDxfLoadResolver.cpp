/*
 * Gives entities their layer once a DXF load has read the whole file. add gathers the entities
 * while reading, under one resolver per valid name and carry state, kept with the loader; resolve
 * then opens each entity and looks the name up, adding the layer or falling back to layer "0". The
 * first entity that finds the layer spares the later ones the lookup and the warning.
 * layerForCarried uses the same lookup outside a load.
 */
#include "KaDbMissingLayerDxfLoadResolver.h"

#include "KaDbDatabase.h"
#include "KaDbDxfFiler.h"
#include "KaDbDxfLoader.h"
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
  // The object itself is held only while it has no id; resolveEntity asks it for one later.
  p->m_entities.push_back({entityId, entityId.isNull() ? KaSmartPtr<KaDbObject>(pEntity) : KaSmartPtr<KaDbObject>()});
  p->m_name = layerName;
  return p;
}

void KaDbMissingLayerDxfLoadResolver::add(KaDbObject* pEntity, const KaDbObjectId& entityId, const KaString& layerName,
                                          KaDbDxfFiler* pFiler, bool carry)
{
  // Without a filer or its controller there is no loader to share through, and the entity gets a
  // resolver of its own.
  KaDbDxfLoader* pLoader = pFiler && pFiler->controller() ? KaDbDxfLoader::of(pFiler) : nullptr;
  // A read names a layer per entity: the key's buffer is kept from one to the next.
  thread_local std::wstring key;
  key.clear();
  if (pLoader)
  {
    // The two prefixes keep carried and other entities of one name apart, because m_carry holds
    // for a whole resolver.
    key += carry ? L"LAYER\n" : L"LAYER\t";
    key += layerName.str();
    if (auto* pShared = static_cast<KaDbMissingLayerDxfLoadResolver*>(pLoader->sharedResolver(key)))
    {
      pShared->m_entities.push_back(
          {entityId, entityId.isNull() ? KaSmartPtr<KaDbObject>(pEntity) : KaSmartPtr<KaDbObject>()});
      return;
    }
  }
  // A name that is no valid layer name is repaired for each entity, each told: those keep their own.
  KaSmartPtr<KaDbMissingLayerDxfLoadResolver> pNew = createObject(pEntity, entityId, layerName);
  pNew->m_carry = carry;
  // verifyRecordName gives 0 or more for a name that is not valid, so only a negative result goes
  // on to be shared.
  if (!pLoader || KaDbSymUtil::verifyRecordName(layerName, true) >= 0)
  {
    KaDbDxfLoader::addResolver(pNew.get(), pFiler);
    return;
  }
  pLoader->keepSharedResolver(key, pNew.get());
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
  // A valid name skips the repair and the second lookup: the caller has already found that the
  // table lacks it.
  if (KaDbSymUtil::verifyRecordName(name, true) >= 0)
  {
    KaString repaired;
    if (KaDbSymUtil::repairSymbolName(repaired, name, pDb, false, L'_', false) != eOk || repaired.isEmpty())
      return KaDbObjectId();
    candidate = repaired;
    // The repaired name may already be a layer, for instance one added for an earlier entity with
    // the same bad name; it is then used as it is.
    const KaDbObjectId existing = pTable->getAt(candidate);
    if (!existing.isNull())
    {
      taken = candidate;
      return existing;
    }
  }
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  // A name the record still refuses yields a null id, which lookUp turns into layer "0", so the
  // error does not leave the load.
  try
  {
    pLayer->setName(candidate);
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
  // The table comes in open for read and is raised to write only here, when a record is really
  // added.
  pTable->upgradeOpen();
  taken = candidate;
  return pTable->add(pLayer.get());
}
} // namespace

void KaDbMissingLayerDxfLoadResolver::resolve()
{
  // Stays null until a lookup reports found, so after a fallback to layer "0" the next entity
  // searches, and warns, again.
  KaDbObjectId known;
  for (Entity& entity : m_entities)
  {
    bool found = false;
    const KaDbObjectId id = resolveEntity(entity, known, found);
    // Once the name finds its layer, the later entities would find the same one.
    if (found)
      known = id;
  }
  m_entities.clear();
}

KaDbObjectId KaDbMissingLayerDxfLoadResolver::resolveEntity(Entity& entity, const KaDbObjectId& known, bool& found)
{
  // An entity read before it had an id should have one by now; the held pointer is let go before
  // the entity is opened for write below.
  if (!entity.pPending.isNull())
  {
    entity.id = entity.pPending->objectId();
    entity.pPending.release();
  }
  // Still without an id, the entity has no place in a database and is left alone.
  if (entity.id.isNull())
    return KaDbObjectId();
  if (entity.id.isErased())
  {
    // Its name stays carried, as read.
    if (KaDbEntityPtr pErased = !m_carry ? KaDbEntityPtr() : KaDbEntity::cast(entity.id.openObject(KaDb::kForWrite, true).get());
        !pErased.isNull())
      KaDbEntityImpl::getImpl(pErased.get())->setCarriedLayerName(m_name);
    return KaDbObjectId();
  }
  KaDbEntityPtr pEntity = KaDbEntity::cast(entity.id.safeOpenObject(KaDb::kForWrite).get());
  if (pEntity.isNull())
    return KaDbObjectId();
  // A known layer skips the table and the warning: of five entities naming one missing layer, the
  // first adds it and warns, the other four take its id in silence.
  KaDbObjectId id = known;
  if (id.isNull())
  {
    KaDbDatabase* pDb = pEntity->database();
    KaSmartPtr<KaDbSymbolTable> pTable = pDb ? KaDbSymbolTable::cast(pDb->getLayerTableId().openObject(KaDb::kForRead).get())
                                             : KaSmartPtr<KaDbSymbolTable>();
    if (pTable.isNull())
    {
      if (m_carry)
        KaDbEntityImpl::getImpl(pEntity.get())->setCarriedLayerName(m_name); // written back as read
      return KaDbObjectId();
    }
    id = lookUp(pDb, pTable.get(), pEntity.get(), m_name, found);
  }
  // A file's entity keeps the layer it names, hidden or not.
  KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(pEntity.get());
  pImpl->setLayer(id);
  pImpl->setCarriedLayerName(KaString());
  return id;
}

KaDbObjectId KaDbMissingLayerDxfLoadResolver::lookUp(KaDbDatabase* pDb, KaDbSymbolTable* pTable, const KaDbEntity* pEntity,
                                                     const KaString& name, bool& found)
{
  // found tells whether the name itself now leads to the layer; a repaired name or layer "0"
  // leaves it false.
  KaDbObjectId id = pTable->getAt(name);
  found = !id.isNull();
  if (id.isNull())
  {
    KaString taken;
    id = addLayer(pDb, pTable, name, taken);
    if (id.isNull())
    {
      id = pDb->getLayerZeroId();
      warn(pDb, pEntity, L"layer \"" + name + L"\" is not in the drawing and cannot be made, layer \"0\" taken");
    }
    else if (taken == name)
    {
      // The layer was added under the very name asked for, so the next getAt of that name finds
      // it.
      found = true;
      warn(pDb, pEntity, L"layer \"" + name + L"\" is not in the drawing, added");
    }
    else
      warn(pDb, pEntity, L"layer \"" + name + L"\" is not in the drawing, added as \"" + taken + L"\"");
  }
  return id;
}

KaDbObjectId KaDbMissingLayerDxfLoadResolver::layerForCarried(const KaDbEntity* pEntity, const KaString& name)
{
  KaDbDatabase* pDb = pEntity ? pEntity->database() : nullptr;
  KaSmartPtr<KaDbSymbolTable> pTable =
      pDb ? KaDbSymbolTable::cast(pDb->getLayerTableId().openObject(KaDb::kForRead).get()) : KaSmartPtr<KaDbSymbolTable>();
  if (pTable.isNull())
    return KaDbObjectId();
  // Needed only by lookUp's signature; with a single entity there is no later one to spare.
  bool found = false;
  return lookUp(pDb, pTable.get(), pEntity, name, found);
}
