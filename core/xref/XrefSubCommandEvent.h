#ifndef XREF_SUB_COMMAND_EVENT_H
#define XREF_SUB_COMMAND_EVENT_H

#include "KaDbAbortEvent.h"
#include "KaXrefSubCommand.h"

// The start of one external-reference operation and exactly one end or abort. A reactor's veto is the
// aborted notice and then KaError 219; the operation then does not start. The lists are held by
// reference and outlive the guard.
class KA_EXPORT XrefSubCommandEvent : public KaDbAbortEvent
{
public:
  XrefSubCommandEvent(KaDbDatabase* pHost, KaXrefSubCommand subCommand, const KaDbObjectIdArray& blockIds,
                      const KaStringArray& names, const KaStringArray& paths);
  ~XrefSubCommandEvent();
  XrefSubCommandEvent(const XrefSubCommandEvent&) = delete;
  XrefSubCommandEvent& operator=(const XrefSubCommandEvent&) = delete;

private:
  KaDbDatabase* m_pHost;
  KaXrefSubCommand m_subCommand;
  const KaDbObjectIdArray& m_blockIds;
  const KaStringArray& m_names;
  const KaStringArray& m_paths;
};

#endif
