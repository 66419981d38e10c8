/*
 * Walks pairs of object id and flag byte, stopping only at entries the filter accepts. start sets
 * the filter and must precede the walk; start and step both end in skipRejected, so the position
 * is an accepted entry or the end.
 */
#include "KaDbLongTransWorkSetIteratorImpl.h"

namespace
{
constexpr KaUInt8 kPrimary = 0x01;
constexpr KaUInt8 kRemoved = 0x02;
} // namespace

bool KaDbLongTransWorkSetIteratorImpl::accepted(KaUInt8 flags) const
{
  // Both conditions must hold: flags 0x03 pass only with m_includeRemoved, while 0x02 needs
  // m_includeSecondary as well.
  return ((flags & kPrimary) || m_includeSecondary) && (!(flags & kRemoved) || m_includeRemoved);
}

void KaDbLongTransWorkSetIteratorImpl::skipRejected()
{
  while (m_pos != m_pWorkSet->end() && !accepted(m_pos->second))
    ++m_pos;
}

void KaDbLongTransWorkSetIteratorImpl::start(bool includeRemoved, bool includeSecondary)
{
  m_includeRemoved = includeRemoved;
  m_includeSecondary = includeSecondary;
  m_pos = m_pWorkSet->begin();
  skipRejected();
}

bool KaDbLongTransWorkSetIteratorImpl::done()
{
  return m_pos == m_pWorkSet->end();
}

void KaDbLongTransWorkSetIteratorImpl::step()
{
  // Incrementing the end iterator would be undefined, so a step there does nothing.
  if (m_pos == m_pWorkSet->end())
    return;
  ++m_pos;
  skipRejected();
}

KaDbObjectId KaDbLongTransWorkSetIteratorImpl::objectId() const
{
  return m_pos == m_pWorkSet->end() ? KaDbObjectId() : m_pos->first;
}

bool KaDbLongTransWorkSetIteratorImpl::curObjectIsErased() const
{
  return objectId().isErased();
}

bool KaDbLongTransWorkSetIteratorImpl::curObjectIsRemoved() const
{
  return m_pos != m_pWorkSet->end() && (m_pos->second & kRemoved);
}

bool KaDbLongTransWorkSetIteratorImpl::curObjectIsPrimary() const
{
  return m_pos != m_pWorkSet->end() && (m_pos->second & kPrimary);
}
