/*
 * Joins two fixed stops, ByBlock and ByLayer, and a separate walk over the named records into one
 * sequence. m_position tells which part is current, and m_named is asked for an id only in the
 * named part. The direction last given to start() or step() decides which end done() tests for.
 */
#include "KaDbLinetypeTableIteratorImpl.h"

void KaDbLinetypeTableIteratorImpl::start(bool atBeginning, bool skipDeleted)
{
  m_forward = atBeginning;
  m_position = atBeginning ? kOnByBlock : kOnNamed;
  m_named.start(atBeginning, skipDeleted);
  // Going backwards with no named record to show, the walk begins at ByLayer.
  if (!atBeginning && m_named.done())
    m_position = kOnByLayer;
}

bool KaDbLinetypeTableIteratorImpl::done() const
{
  if (m_forward)
    return m_position == kOnNamed && m_named.done();
  return m_position == kBeforeByBlock;
}

KaDbObjectId KaDbLinetypeTableIteratorImpl::getRecordId() const
{
  switch (m_position)
  {
  case kOnByBlock:
    return m_byBlock;
  case kOnByLayer:
    return m_byLayer;
  case kOnNamed:
    return m_named.getRecordId();
  default:
    return KaDbObjectId();
  }
}

void KaDbLinetypeTableIteratorImpl::step(bool forward, bool skipDeleted)
{
  m_forward = forward;
  if (forward)
  {
    if (m_position == kOnByBlock)
      m_position = kOnByLayer;
    else if (m_position == kOnByLayer)
    {
      m_position = kOnNamed;
      m_named.start(true, skipDeleted);
    }
    else if (m_position == kOnNamed)
      m_named.step(true, skipDeleted);
    return;
  }
  if (m_position == kOnNamed)
  {
    m_named.step(false, skipDeleted);
    if (m_named.done())
      m_position = kOnByLayer;
  }
  else if (m_position == kOnByLayer)
    m_position = kOnByBlock;
  else if (m_position == kOnByBlock)
    m_position = kBeforeByBlock;
}

bool KaDbLinetypeTableIteratorImpl::seek(const KaDbObjectId& id)
{
  if (!id.isNull() && id == m_byLayer)
    m_position = kOnByLayer;
  else if (!id.isNull() && id == m_byBlock)
    m_position = kOnByBlock;
  else
  {
    // An id found nowhere leaves m_position as it was.
    if (!m_named.seek(id))
      return false;
    m_position = kOnNamed;
  }
  return true;
}
