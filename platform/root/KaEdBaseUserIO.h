#ifndef KA_ED_BASE_USER_I_O_H
#define KA_ED_BASE_USER_I_O_H

#include "KaRxClassList.h"
#include "KaString.h"

// Interface of the run-time library: where an editor writes its messages.
class KA_EXPORT KaEdBaseUserIO : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaEdBaseUserIO);

public:
  virtual void putString(const KaString& text) = 0;
  virtual void putError(const KaString& text) = 0;
};

#endif
