#ifndef KA_DB_XREF_ATTACH_EVENT_H
#define KA_DB_XREF_ATTACH_EVENT_H

#include "KaDbAbortEvent.h"
#include "KaString.h"

class KaDbDatabase;

// The notices around the attaching of one read drawing to its host: begin, then other and end once
// finalized, else abort.
class KA_EXPORT KaDbXrefAttachEvent : public KaDbAbortEvent
{
public:
  KaDbXrefAttachEvent(KaDbDatabase* pHost, const KaString& path, KaDbDatabase* pXrefDb);
  ~KaDbXrefAttachEvent();
  KaDbXrefAttachEvent(const KaDbXrefAttachEvent&) = delete;
  KaDbXrefAttachEvent& operator=(const KaDbXrefAttachEvent&) = delete;

private:
  KaDbDatabase* m_pHost;
  KaDbDatabase* m_pXrefDb;
};

#endif
