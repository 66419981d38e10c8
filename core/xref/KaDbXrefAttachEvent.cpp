/*
 * Announces the start of an attach on construction and its outcome on destruction, so the object
 * must live as long as the attach.
 */
#include "KaDbXrefAttachEvent.h"

#include "KaDbEventAnnouncer.h"

KaDbXrefAttachEvent::KaDbXrefAttachEvent(KaDbDatabase* pHost, const KaString& path, KaDbDatabase* pXrefDb)
    : m_pHost(pHost), m_pXrefDb(pXrefDb)
{
  KaDbEventAnnouncer::announce([&](KaRxEventImpl* p) { p->fire_beginAttach(m_pHost, path, m_pXrefDb); });
}

KaDbXrefAttachEvent::~KaDbXrefAttachEvent()
{
  // Still aborted here means that the attach was left early.
  if (aborted())
  {
    KaDbEventAnnouncer::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortAttach(m_pHost); });
    return;
  }
  KaDbEventAnnouncer::announceQuietly([&](KaRxEventImpl* p) {
    p->fire_otherAttach(m_pHost, m_pXrefDb);
    p->fire_endAttach(m_pHost);
  });
}
