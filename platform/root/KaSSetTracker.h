#ifndef KA_S_SET_TRACKER_H
#define KA_S_SET_TRACKER_H

#include "KaRxClassList.h"

// Interface of the run-time library; its operations arrive with the subsystem that first uses them.
class KA_EXPORT KaSSetTracker : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaSSetTracker);
};

#endif
