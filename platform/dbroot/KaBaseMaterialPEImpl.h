#ifndef KA_BASE_MATERIAL_P_E_IMPL_H
#define KA_BASE_MATERIAL_P_E_IMPL_H

#include "KaDbBaseMaterialPE.h"

// Where the material extensions of every database kind derive from; the kinds supply the operations.
class KA_EXPORT KaBaseMaterialPEImpl : public KaDbBaseMaterialPE
{
};

#endif
