#ifndef KA_DB_INSERT_EVENT_H
#define KA_DB_INSERT_EVENT_H

#include "KaDbAbortEvent.h"

class KaDbDatabase;
class KaGeMatrix3d;
class KaString;

// The notifications of inserting a database into another, from begin to exactly one end or abort.
class KA_EXPORT KaDbInsertEvent : public KaDbAbortEvent
{
public:
  KaDbInsertEvent(KaDbDatabase* pTo, const KaString& blockName, KaDbDatabase* pFrom);
  KaDbInsertEvent(KaDbDatabase* pTo, const KaGeMatrix3d& xform, KaDbDatabase* pFrom);
  ~KaDbInsertEvent();
  KaDbInsertEvent(const KaDbInsertEvent&) = delete;
  KaDbInsertEvent& operator=(const KaDbInsertEvent&) = delete;

private:
  KaDbDatabase* m_pTo;
};

#endif
