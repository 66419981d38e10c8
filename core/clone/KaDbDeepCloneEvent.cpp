/*
 * Announces a deep clone to the application's event source: begin from the constructor,
 * translation when the caller asks for it, then abort or end from the destructor as aborted()
 * says.
 */
#include "KaDbDeepCloneEvent.h"

#include "KaDbEventAnnouncer.h"

namespace
{
using A = KaDbEventAnnouncer;
} // namespace

KaDbDeepCloneEvent::KaDbDeepCloneEvent(KaDbDatabase* pTo, KaDbIdMapping* pMapping) : m_pMapping(pMapping)
{
  // Every notification dereferences the mapping, so it must not be null.
  A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(pTo, *m_pMapping); });
}

void KaDbDeepCloneEvent::beginXlation()
{
  A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepCloneXlation(*m_pMapping); });
}

KaDbDeepCloneEvent::~KaDbDeepCloneEvent()
{
  if (aborted())
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortDeepClone(*m_pMapping); });
  else
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_endDeepClone(*m_pMapping); });
}
