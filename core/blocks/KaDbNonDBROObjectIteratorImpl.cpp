/*
 * Walks a list whose slots hold the entity objects themselves, reusing the base iterator's
 * position, stepping and end test. What depends on ids is replaced: objectId throws, entity hands
 * out the held object and seek compares pointers.
 */
#include "KaDbNonDBROObjectIteratorImpl.h"
#include "KaObjectContainer.h"
#include "KaRxObjectImpl.h"

KaDbObjectIteratorPtr KaDbNonDBROObjectIteratorImpl::createObject(const KaObjectContainer* pList,
                                                                   const KaDbObject* pOwner)
{
  if (!pList)
    throw KaError(eNullObjectPointer);
  return KaRxObjectImpl<KaDbNonDBROObjectIteratorImpl, KaDbObjectIterator>::createObject(pList, pOwner);
}

KaDbObjectId KaDbNonDBROObjectIteratorImpl::objectId() const
{
  throw KaError(eNotApplicable, KaString(L"the entities of an owner in no database have no ids"));
}

KaDbObjectPtr KaDbNonDBROObjectIteratorImpl::entity(KaDb::OpenMode, bool)
{
  return done() ? KaDbObjectPtr() : m_pList->slotAt(static_cast<std::size_t>(m_at)).object();
}

// A null or unlisted entity leaves the walk at its end, where done() is true.
bool KaDbNonDBROObjectIteratorImpl::seek(const KaDbObject* pEntity)
{
  for (std::size_t i = 0; i < count(); ++i)
    if (pEntity && m_pList->slotAt(i).heldObject() == pEntity)
    {
      m_at = static_cast<std::ptrdiff_t>(i);
      return true;
    }
  m_at = static_cast<std::ptrdiff_t>(count());
  return false;
}
