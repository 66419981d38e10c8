/*
 * Queues a resolver that holds an entity and a message with the DXF loader; resolving it sends the
 * host the text under the entity's name.
 */
#include "KaDbEntityDxfWarning.h"

#include "KaDbDatabase.h"
#include "KaDbDxfLoader.h"
#include "KaDbEntity.h"
#include "KaDbHostAppServices.h"
#include "KaRxObjectImpl.h"

void KaDbEntityDxfWarning::warn(KaDbObject* pEntity, KaDbDxfFiler* pFiler, const KaString& what)
{
  KaSmartPtr<KaDbEntityDxfWarning> p = KaRxObjectImpl<KaDbEntityDxfWarning>::createObject();
  p->m_pEntity = pEntity;
  p->m_what = what;
  KaDbDxfLoader::addResolver(p.get(), pFiler);
}

void KaDbEntityDxfWarning::resolve()
{
  // The local reference keeps the object alive once the member lets go.
  KaSmartPtr<KaDbObject> pObject = m_pEntity;
  m_pEntity.release();
  auto* pEntity = dynamic_cast<KaDbEntity*>(pObject.get());
  KaDbDatabase* pDb = pObject.isNull() ? nullptr : pObject->database();
  // No database means no host to tell: the message is dropped.
  if (!pEntity || !pDb)
    return;
  if (KaDbHostAppServices* pHost = pDb->appServices())
    pHost->warning(pEntity->warningName() + L": " + m_what);
}
