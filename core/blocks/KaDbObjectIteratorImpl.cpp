/*
 * Walks a container's slots by index in either direction and opens an entity from its id on
 * request. A new iterator stands at -1 and counts as done, so start or a successful seek has to
 * come first. The slot count is asked for anew at each test, which lets done() guard slotAt after
 * the list has shrunk.
 */
#include "KaDbObjectIteratorImpl.h"
#include "KaDbStub.h"
#include "KaObjectContainer.h"
#include "KaRxObjectImpl.h"

namespace
{
// An id without a stub is passed over like an erased one.
bool isSkipped(const KaDbObjectId& id)
{
  const KaDbStub* pStub = id;
  return !pStub || pStub->isSet(kStubErased | kStubPermanentlyErased);
}
} // namespace

KaDbObjectIteratorPtr KaDbObjectIteratorImpl::createObject(const KaObjectContainer* pList, const KaDbObject* pOwner)
{
  if (!pList)
    throw KaError(eNullObjectPointer);
  return KaRxObjectImpl<KaDbObjectIteratorImpl, KaDbObjectIterator>::createObject(pList, pOwner);
}

KaDbObjectIteratorImpl::KaDbObjectIteratorImpl(const KaObjectContainer* pList, const KaDbObject* pOwner)
    : m_pList(pList), m_pOwner(const_cast<KaDbObject*>(pOwner))
{
}

std::size_t KaDbObjectIteratorImpl::count() const
{
  return m_pList->slotCount();
}

void KaDbObjectIteratorImpl::start(bool atBeginning, bool skipErased)
{
  if (count() == 0)
  {
    m_at = -1;
    return;
  }
  // With 5 slots a backward walk starts at index 4.
  m_at = atBeginning ? 0 : static_cast<std::ptrdiff_t>(count()) - 1;
  if (skipErased)
    skipDeleted(atBeginning);
}

bool KaDbObjectIteratorImpl::done() const
{
  return m_at < 0 || static_cast<std::size_t>(m_at) >= count();
}

KaDbObjectId KaDbObjectIteratorImpl::objectId() const
{
  return done() ? KaDbObjectId() : m_pList->slotAt(static_cast<std::size_t>(m_at)).id();
}

KaDbObjectPtr KaDbObjectIteratorImpl::entity(KaDb::OpenMode mode, bool openErasedEntity)
{
  const KaDbObjectId id = objectId();
  return id.isNull() ? KaDbObjectPtr() : id.openObject(mode, openErasedEntity);
}

// Once done, a step does nothing: only start or seek takes the walk up again.
void KaDbObjectIteratorImpl::step(bool forward, bool skipErased)
{
  if (done())
    return;
  m_at += forward ? 1 : -1;
  if (skipErased)
    skipDeleted(forward);
}

void KaDbObjectIteratorImpl::skipDeleted(bool forward)
{
  while (!done() && isSkipped(m_pList->slotAt(static_cast<std::size_t>(m_at)).id()))
    m_at += forward ? 1 : -1;
}

// No slot is skipped here, so an erased entity is found too. A miss leaves the position at
// count(), where done() is true.
bool KaDbObjectIteratorImpl::seek(const KaDbObjectId& id)
{
  for (std::size_t i = 0; i < count(); ++i)
    if (!id.isNull() && m_pList->slotAt(i).id() == id)
    {
      m_at = static_cast<std::ptrdiff_t>(i);
      return true;
    }
  m_at = static_cast<std::ptrdiff_t>(count());
  return false;
}

bool KaDbObjectIteratorImpl::seek(const KaDbObject* pEntity)
{
  return seek(pEntity ? pEntity->objectId() : KaDbObjectId());
}
