#ifndef KA_BASE_LAYOUT_P_E_IMPL_H
#define KA_BASE_LAYOUT_P_E_IMPL_H

#include "KaDbBaseLayoutPE.h"

// Where the layout extensions of every database kind derive from; the kinds supply the operations.
class KA_EXPORT KaBaseLayoutPEImpl : public KaDbBaseLayoutPE
{
};

#endif
