#ifndef KA_RX_OVERRULE_H
#define KA_RX_OVERRULE_H

#include "KaRxClassList.h"

// Interface of the run-time library; its operations arrive with the subsystem that first uses them.
class KA_EXPORT KaRxOverrule : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaRxOverrule);
};

#endif
