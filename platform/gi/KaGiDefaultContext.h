#ifndef KA_GI_DEFAULT_CONTEXT_H
#define KA_GI_DEFAULT_CONTEXT_H

#include "KaGiContext.h"

// The context used when a drawable is drawn without a device of its own.
class KA_EXPORT KaGiDefaultContext : public KaGiContext
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiDefaultContext);
};

#endif
