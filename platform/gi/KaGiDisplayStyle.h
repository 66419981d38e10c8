#ifndef KA_GI_DISPLAY_STYLE_H
#define KA_GI_DISPLAY_STYLE_H

#include "KaRxClassList.h"

// Display settings of a visual style; values arrive with visual styles.
class KA_EXPORT KaGiDisplayStyle : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiDisplayStyle);
};

#endif
