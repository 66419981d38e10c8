/*
 * Announces a database insert: begin in the form of the constructor chosen, by block name or by
 * transform, then abort or end from the destructor.
 */
#include "KaDbInsertEvent.h"

#include "KaDbEventAnnouncer.h"

// Only the target is stored, because the end and abort notifications take nothing else.
KaDbInsertEvent::KaDbInsertEvent(KaDbDatabase* pTo, const KaString& blockName, KaDbDatabase* pFrom) : m_pTo(pTo)
{
  KaDbEventAnnouncer::announce([&](KaRxEventImpl* p) { p->fire_beginInsert(m_pTo, blockName, pFrom); });
}

KaDbInsertEvent::KaDbInsertEvent(KaDbDatabase* pTo, const KaGeMatrix3d& xform, KaDbDatabase* pFrom) : m_pTo(pTo)
{
  KaDbEventAnnouncer::announce([&](KaRxEventImpl* p) { p->fire_beginInsert(m_pTo, xform, pFrom); });
}

KaDbInsertEvent::~KaDbInsertEvent()
{
  if (aborted())
    KaDbEventAnnouncer::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortInsert(m_pTo); });
  else
    KaDbEventAnnouncer::announceQuietly([&](KaRxEventImpl* p) { p->fire_endInsert(m_pTo); });
}
