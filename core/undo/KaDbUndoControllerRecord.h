#ifndef KA_DB_UNDO_CONTROLLER_RECORD_H
#define KA_DB_UNDO_CONTROLLER_RECORD_H

#include "KaRxObject.h"

// One top-level undo step as a host's undo controller keeps it, seen by the undo filer only through
// what the step contained: 0 plain, 1 a group was started, 2 a group was ended, 3 a mark.
class KA_EXPORT KaDbUndoControllerRecord : public KaRxObject
{
public:
  virtual KaUInt32 blockingOption() const = 0;
};

#endif
