/*
 * Walks a list of viewport ids in either direction, passing over erased ones on request.
 * newIterator sets the starting place; the caller then tests done, reads objectId or entity, and
 * steps. The position is an index, not a vector iterator, so a list rebuilt meanwhile does not
 * invalidate it, and done compares it with the size the list has at that moment.
 */
#include "LayoutVpIter.h"
#include "KaDbEntity.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

#include <algorithm>

KaDbObjectIteratorPtr LayoutVpIter::newIterator(const KaDbLayout* pLayout, const std::vector<KaDbObjectId>* pList,
                                                bool atBeginning, bool skipErased)
{
  if (!pLayout || !pList)
    throw KaError(eNullObjectPointer);
  KaSmartPtr<LayoutVpIter> pIter = KaRxObjectImpl<LayoutVpIter>::createObject(pLayout, pList);
  // front and back are undefined on an empty list; left unstarted, the index 0 already equals the
  // size 0, so the walk is done.
  if (!pList->empty())
    pIter->start(atBeginning ? pList->front() : pList->back(), atBeginning, skipErased);
  return KaDbObjectIteratorPtr(pIter.get());
}

LayoutVpIter::LayoutVpIter(const KaDbLayout* pLayout, const std::vector<KaDbObjectId>* pList)
    : m_pLayout(const_cast<KaDbLayout*>(pLayout)), m_pList(pList)
{
}

void LayoutVpIter::start(bool atBeginning, bool skipErased)
{
  // Four ids give 3 for a backward start; an empty list gives 4294967295, which done reports as
  // the end.
  m_at = atBeginning ? 0u : static_cast<KaUInt32>(m_pList->size() - 1);
  if (skipErased && !done() && (*m_pList)[m_at].isErased())
    step(atBeginning, true);
}

void LayoutVpIter::start(const KaDbObjectId& id, bool forward, bool skipErased)
{
  // An id the list lacks leaves the position alone, so the walk goes on from where it stood, which
  // is 0 in a new iterator.
  seek(id);
  if (skipErased && !done() && (*m_pList)[m_at].isErased())
    step(forward, true);
}

bool LayoutVpIter::done() const
{
  return m_at >= m_pList->size();
}

KaDbObjectId LayoutVpIter::objectId() const
{
  if (done())
    throw KaError(eInvalidIndex);
  return (*m_pList)[m_at];
}

KaDbObjectPtr LayoutVpIter::entity(KaDb::OpenMode mode, bool openErasedEntity)
{
  KaDbObjectPtr pObject = objectId().openObject(mode, openErasedEntity);
  if (!pObject.isNull() && !pObject->isKindOf(KaDbEntity::desc()))
    throw KaError(eNotThatKindOfClass);
  return pObject;
}

// Unsigned wrap works both ways: after a step back from 0, a step forward lands on 0 again.
void LayoutVpIter::step(bool forward, bool skipErased)
{
  // Stepping back from 0 wraps past the end, which done() reports as the end of the walk.
  do
    m_at = forward ? m_at + 1 : m_at - 1;
  while (skipErased && !done() && (*m_pList)[m_at].isErased());
}

bool LayoutVpIter::seek(const KaDbObjectId& id)
{
  const auto at = std::find(m_pList->begin(), m_pList->end(), id);
  if (at == m_pList->end())
    return false;
  m_at = static_cast<KaUInt32>(at - m_pList->begin());
  return true;
}

bool LayoutVpIter::seek(const KaDbObject* pEntity)
{
  return pEntity && seek(pEntity->objectId());
}
