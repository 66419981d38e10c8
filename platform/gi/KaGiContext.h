#ifndef KA_GI_CONTEXT_H
#define KA_GI_CONTEXT_H

#include "KaRxClassList.h"

// What a drawable is drawn for; its operations arrive with the graphics helpers.
class KA_EXPORT KaGiContext : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiContext);
};

#endif
