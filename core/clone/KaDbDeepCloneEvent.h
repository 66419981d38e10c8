#ifndef KA_DB_DEEP_CLONE_EVENT_H
#define KA_DB_DEEP_CLONE_EVENT_H

#include "KaDbAbortEvent.h"

class KaDbDatabase;
class KaDbIdMapping;

// The notifications of a deep clone (explode, copy) from begin to exactly one end or abort. Neither the
// database nor the mapping is owned; they outlive the guard.
class KA_EXPORT KaDbDeepCloneEvent : public KaDbAbortEvent
{
public:
  KaDbDeepCloneEvent(KaDbDatabase* pTo, KaDbIdMapping* pMapping);
  ~KaDbDeepCloneEvent();
  KaDbDeepCloneEvent(const KaDbDeepCloneEvent&) = delete;
  KaDbDeepCloneEvent& operator=(const KaDbDeepCloneEvent&) = delete;

  // The objects are copied; their ids are translated next.
  void beginXlation();

private:
  KaDbIdMapping* m_pMapping;
};

#endif
