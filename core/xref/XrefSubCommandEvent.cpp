/*
 * Announces an external-reference operation to the event reactors when the guard is constructed,
 * and its end or abort when the guard is destroyed.
 */
#include "XrefSubCommandEvent.h"

#include "KaDbEventAnnouncer.h"

XrefSubCommandEvent::XrefSubCommandEvent(KaDbDatabase* pHost, KaXrefSubCommand subCommand,
                                         const KaDbObjectIdArray& blockIds, const KaStringArray& names,
                                         const KaStringArray& paths)
    : m_pHost(pHost), m_subCommand(subCommand), m_blockIds(blockIds), m_names(names), m_paths(paths)
{
  bool vetoed = false;
  KaDbEventAnnouncer::announce([&](KaRxEventImpl* p) {
    p->fire_xrefSubCommandStart(m_pHost, m_subCommand, m_blockIds, m_names, m_paths, vetoed);
  });
  // The flag is read only after the announcement is over, so a veto does not cut it short here.
  if (!vetoed)
    return;
  KaDbEventAnnouncer::announceQuietly([&](KaRxEventImpl* p) {
    p->fire_xrefSubCommandAborted(m_pHost, m_subCommand, m_blockIds, m_names, m_paths);
  });
  // Told of the abort already: the destructor of a guard that never finished constructing does not run.
  throw KaError(static_cast<KaResult>(219));
}

XrefSubCommandEvent::~XrefSubCommandEvent()
{
  // The base class is destroyed after this body, so aborted() can still be asked which notice is
  // due.
  KaDbEventAnnouncer::announceQuietly([&](KaRxEventImpl* p) {
    if (aborted())
      p->fire_xrefSubCommandAborted(m_pHost, m_subCommand, m_blockIds, m_names, m_paths);
    else
      p->fire_xrefSubCommandEnd(m_pHost, m_subCommand, m_blockIds, m_names, m_paths);
  });
}
