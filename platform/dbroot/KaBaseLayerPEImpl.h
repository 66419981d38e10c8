#ifndef KA_BASE_LAYER_P_E_IMPL_H
#define KA_BASE_LAYER_P_E_IMPL_H

#include "KaDbBaseLayerPE.h"

// Where the layer extensions of every database kind derive from; the kinds supply the operations.
class KA_EXPORT KaBaseLayerPEImpl : public KaDbBaseLayerPE
{
};

#endif
