#ifndef KA_GI_EDGE_STYLE_H
#define KA_GI_EDGE_STYLE_H

#include "KaRxClassList.h"

// Edge settings of a visual style; values arrive with visual styles.
class KA_EXPORT KaGiEdgeStyle : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiEdgeStyle);
};

#endif
