/*
 * Announces the stages of a write-block clone to event reactors, tied to the lifetime of a guard
 * object. A constructor announces the beginning of the deep clone and then of the write-block; the
 * overloads differ only in whether a block id or a base point goes along. beginXlation() is called
 * in between, and the destructor closes with either the abort pair or the end pair, as aborted()
 * decides.
 */
#include "KaDbWblockCloneEvent.h"

#include "KaDbEventAnnouncer.h"

namespace
{
using A = KaDbEventAnnouncer;
} // namespace

KaDbWblockCloneEvent::KaDbWblockCloneEvent(KaDbDatabase* pTo, KaDbDatabase* pFrom, KaDbIdMapping* pMapping)
    : m_pTo(pTo), m_pFrom(pFrom), m_pMapping(pMapping)
{
  A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(m_pTo, *m_pMapping); });
  A::announce([&](KaRxEventImpl* p) { p->fire_beginWblock(m_pTo, m_pFrom); });
}

KaDbWblockCloneEvent::KaDbWblockCloneEvent(KaDbDatabase* pTo, KaDbDatabase* pFrom, KaDbIdMapping* pMapping,
                                           const KaDbObjectId& blockId)
    : m_pTo(pTo), m_pFrom(pFrom), m_pMapping(pMapping)
{
  A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(m_pTo, *m_pMapping); });
  A::announce([&](KaRxEventImpl* p) { p->fire_beginWblock(m_pTo, m_pFrom, blockId); });
}

KaDbWblockCloneEvent::KaDbWblockCloneEvent(KaDbDatabase* pTo, KaDbDatabase* pFrom, KaDbIdMapping* pMapping,
                                           const KaGePoint3d& basePoint)
    : m_pTo(pTo), m_pFrom(pFrom), m_pMapping(pMapping)
{
  A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(m_pTo, *m_pMapping); });
  A::announce([&](KaRxEventImpl* p) { p->fire_beginWblock(m_pTo, m_pFrom, basePoint); });
}

void KaDbWblockCloneEvent::beginXlation()
{
  A::announce([&](KaRxEventImpl* p) { p->fire_otherWblock(m_pTo, *m_pMapping, m_pFrom); });
  A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepCloneXlation(*m_pMapping); });
}

KaDbWblockCloneEvent::~KaDbWblockCloneEvent()
{
  // A destructor is noexcept by default, so an exception leaving it would terminate the program;
  // the closing announcements go through announceQuietly() instead of announce().
  if (aborted())
  {
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortDeepClone(*m_pMapping); });
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortWblock(m_pTo); });
  }
  else
  {
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_endDeepClone(*m_pMapping); });
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_endWblock(m_pTo); });
  }
}
