#ifndef KA_BASE_VISUAL_STYLE_P_E_IMPL_H
#define KA_BASE_VISUAL_STYLE_P_E_IMPL_H

#include "KaDbBaseVisualStylePE.h"

// Where the visual-style extensions of every database kind derive from; the kinds supply the operations.
class KA_EXPORT KaBaseVisualStylePEImpl : public KaDbBaseVisualStylePE
{
};

#endif
