#ifndef KA_GI_DRAWABLE_H
#define KA_GI_DRAWABLE_H

#include "KaRxClassList.h"

// Base of everything that can be drawn, persistent objects included; drawing operations arrive with the graphics helpers.
class KA_EXPORT KaGiDrawable : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiDrawable);
};

#endif
