/*
 * Ties an entity to the colour object its colour-book key names. A resolver stores the key with
 * either the entity's id or, while there is none, the entity itself; resolve() later settles the
 * id, opens the entity for write and hands it to the static resolve. That one gets the object from
 * colorId and keeps its id if both colours agree.
 */
#include "KaDbColorNameDxfLoadResolver.h"

#include "KaDbColor.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbColorNameDxfLoadResolver> KaDbColorNameDxfLoadResolver::createObject(const KaDbObjectId& entityId,
                                                                                    const KaString& key)
{
  KaSmartPtr<KaDbColorNameDxfLoadResolver> p = KaRxObjectImpl<KaDbColorNameDxfLoadResolver>::createObject();
  p->m_entityId = entityId;
  p->m_key = key;
  return p;
}

KaSmartPtr<KaDbColorNameDxfLoadResolver> KaDbColorNameDxfLoadResolver::createObject(KaDbObject* pEntity,
                                                                                    const KaDbObjectId& entityId,
                                                                                    const KaString& key)
{
  KaSmartPtr<KaDbColorNameDxfLoadResolver> p = createObject(entityId, key);
  // The smart pointer keeps an entity without an id alive until resolve() can ask it for one.
  if (entityId.isNull() && pEntity)
    p->m_pPending = pEntity;
  return p;
}

KaDbObjectId KaDbColorNameDxfLoadResolver::colorId(KaDbDatabase* pDb, const KaString& key, const KaCmEntityColor* pColor)
{
  if (!pDb)
    return KaDbObjectId();
  KaDbDictionaryPtr pDict;
  try
  {
    pDict = KaDbDictionary::cast(pDb->getColorDictionaryId(pColor != nullptr).openObject(KaDb::kForRead).get());
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
  if (pDict.isNull())
    return KaDbObjectId();
  KaDbObjectId id = pDict->getAt(key);
  // A missing key leads to a new object only for a true colour; with an indexed colour the result
  // stays null.
  if (!id.isNull() || !pColor || pColor->colorMethod() != KaCmEntityColor::kByColor)
    return id;
  // The dictionary was opened for read, and setAt below changes it.
  pDict->upgradeOpen();
  KaDbColorPtr pObject = KaDbColor::createObject();
  KaCmColor color;
  color.setColor(pColor->color());
  color.setNamesFromDictionaryKey(key);
  pObject->setColor(color);
  return pDict->setAt(key, pObject.get());
}

void KaDbColorNameDxfLoadResolver::resolve(KaDbEntityImpl* pEntity, const KaString& key)
{
  // A key without "$" leaves the entity's colour object id as it is, whereas a key that finds no
  // object clears it.
  if (key.find(L'$') < 0)
    return;
  const KaDbObjectId id = colorId(pEntity->database(), key, &pEntity->m_color);
  KaDbColorPtr pColor = KaDbColor::cast(id.openObject(KaDb::kForRead).get());
  // The entity's own colour wins: an object under the right key but with a different colour value
  // is not bound.
  pEntity->setColorObjectId(!pColor.isNull() && pColor->entityColor() == pEntity->m_color ? id : KaDbObjectId());
}

void KaDbColorNameDxfLoadResolver::resolve()
{
  if (!m_pPending.isNull())
  {
    m_entityId = m_pPending->objectId();
    m_pPending.release();
  }
  if (m_entityId.isNull() || m_entityId.isErased())
    return;
  KaDbEntityPtr pEntity = KaDbEntity::cast(m_entityId.safeOpenObject(KaDb::kForWrite).get());
  if (!pEntity.isNull())
    resolve(KaDbEntityImpl::getImpl(pEntity.get()), m_key);
}
