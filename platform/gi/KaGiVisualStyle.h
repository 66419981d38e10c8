#ifndef KA_GI_VISUAL_STYLE_H
#define KA_GI_VISUAL_STYLE_H

#include "KaRxClassList.h"

// A visual style's settings; values arrive with visual styles.
class KA_EXPORT KaGiVisualStyle : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiVisualStyle);
};

#endif
