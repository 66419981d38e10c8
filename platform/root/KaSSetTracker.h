#ifndef KA_S_SET_TRACKER_H
#define KA_S_SET_TRACKER_H

#include "KaRxClassList.h"

// Follows a selection set's members for the editor. Its other operations are the database's tracker's.
class KA_EXPORT KaSSetTracker : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaSSetTracker);

public:
  // Whether the tracker wants the parts of entities picked as well as the entities; a plain tracker
  // follows whole objects only.
  virtual bool trackSubentities() { return false; }
};

#endif
