#ifndef KA_ED_COMMAND_CONTEXT_H
#define KA_ED_COMMAND_CONTEXT_H

#include "KaRxClassList.h"

// Interface of the run-time library; its operations arrive with the subsystem that first uses them.
class KA_EXPORT KaEdCommandContext : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaEdCommandContext);
};

#endif
