#ifndef KA_DB_ABORT_EVENT_H
#define KA_DB_ABORT_EVENT_H

#include "KaRootExport.h"

// Base of the guards of long operations: aborted until the operation says it succeeded, so that an
// exception leaving the operation is announced as an abort by the guard's destructor.
class KA_EXPORT KaDbAbortEvent
{
public:
  bool aborted() const { return m_aborted; }
  void finalize() { m_aborted = false; }

protected:
  KaDbAbortEvent() = default;

private:
  bool m_aborted = true;
};

#endif
