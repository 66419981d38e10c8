#ifndef KA_DB_WBLOCK_CLONE_EVENT_H
#define KA_DB_WBLOCK_CLONE_EVENT_H

#include "KaDbAbortEvent.h"

class KaDbDatabase;
class KaDbIdMapping;
class KaDbObjectId;
class KaGePoint3d;

// The notifications of a write-block from begin to exactly one end or abort. Neither the databases nor
// the mapping are owned; they outlive the guard.
class KA_EXPORT KaDbWblockCloneEvent : public KaDbAbortEvent
{
public:
  KaDbWblockCloneEvent(KaDbDatabase* pTo, KaDbDatabase* pFrom, KaDbIdMapping* pMapping);
  KaDbWblockCloneEvent(KaDbDatabase* pTo, KaDbDatabase* pFrom, KaDbIdMapping* pMapping, const KaDbObjectId& blockId);
  KaDbWblockCloneEvent(KaDbDatabase* pTo, KaDbDatabase* pFrom, KaDbIdMapping* pMapping, const KaGePoint3d& basePoint);
  ~KaDbWblockCloneEvent();
  KaDbWblockCloneEvent(const KaDbWblockCloneEvent&) = delete;
  KaDbWblockCloneEvent& operator=(const KaDbWblockCloneEvent&) = delete;

  // The clone is complete; id translation starts.
  void beginXlation();

private:
  KaDbDatabase* m_pTo;
  KaDbDatabase* m_pFrom;
  KaDbIdMapping* m_pMapping;
};

#endif
