#ifndef KA_DB_ALIGNED_DIMENSION_IMPL_H
#define KA_DB_ALIGNED_DIMENSION_IMPL_H

#include "KaDbLinearDimensionImpl.h"

class KaDbAlignedDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbAlignedDimension> says (KaDbAlignedDimension.cpp).
class KaDbAlignedDimensionImpl : public KaDbLinearDimensionImpl<KaDbAlignedDimension, KaDbAlignedDimensionImpl, 1>
{
};

#endif
