#ifndef KA_SELECTION_SET_H
#define KA_SELECTION_SET_H

#include "KaRxClassList.h"

// Interface of the run-time library; its operations arrive with the subsystem that first uses them.
class KA_EXPORT KaSelectionSet : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaSelectionSet);
};

#endif
