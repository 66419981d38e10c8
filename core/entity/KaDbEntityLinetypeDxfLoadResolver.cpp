/*
 * Carries an entity and a linetype name from reading to resolve(), which assigns the linetype if
 * the entity is still usable.
 */
#include "KaDbEntityLinetypeDxfLoadResolver.h"

#include "KaDbEntity.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityImpl.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbEntityLinetypeDxfLoadResolver> KaDbEntityLinetypeDxfLoadResolver::createObject(KaDbObject* pEntity,
                                                                                              const KaString& name)
{
  KaSmartPtr<KaDbEntityLinetypeDxfLoadResolver> p = KaRxObjectImpl<KaDbEntityLinetypeDxfLoadResolver>::createObject();
  p->m_pEntity = pEntity;
  p->m_name = name;
  return p;
}

void KaDbEntityLinetypeDxfLoadResolver::resolve()
{
  // The local pointer keeps the entity alive once the member has let go, so the resolver holds
  // nothing after any of the returns.
  KaSmartPtr<KaDbObject> pObject = m_pEntity;
  m_pEntity.release();
  auto* pEntity = dynamic_cast<KaDbEntity*>(pObject.get());
  if (!pEntity || pObject->objectId().isNull() || pObject->isErased())
    return;
  KaDbEntityImpl* p = KaDbEntityImpl::getImpl(pEntity);
  // The linetype is set under a read state naming this entity; the empty state afterwards ends
  // that.
  p->setDxfReadState(KaDbDxfReadState{0, pEntity});
  p->setLinetypeWithCheck(filer(), m_name);
  p->setDxfReadState(KaDbDxfReadState());
}
