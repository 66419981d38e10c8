#ifndef KA_ED_BASE_USER_I_O_H
#define KA_ED_BASE_USER_I_O_H

#include "KaRxClassList.h"

// Interface of the run-time library; its operations arrive with the subsystem that first uses them.
class KA_EXPORT KaEdBaseUserIO : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaEdBaseUserIO);
};

#endif
