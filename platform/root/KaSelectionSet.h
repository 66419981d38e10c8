#ifndef KA_SELECTION_SET_H
#define KA_SELECTION_SET_H

#include "KaError.h"
#include "KaRxClassList.h"

class KaDbStub;

// Interface of the run-time library; its operations arrive with the subsystem that first uses them.
class KA_EXPORT KaSelectionSet : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaSelectionSet);

public:
  // Whether the object is in the set; a set that cannot tell answers not implemented.
  virtual bool isMember(KaDbStub* /*pId*/) const
  {
    throw KaError(eNotImplementedYet, KaString(L"membership waits for the selection sets of the drawing"));
  }
};

#endif
