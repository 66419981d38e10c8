#ifndef KA_DB_ROTATED_DIMENSION_IMPL_H
#define KA_DB_ROTATED_DIMENSION_IMPL_H

#include "KaDbLinearDimensionImpl.h"

class KaDbRotatedDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbRotatedDimension> says (KaDbRotatedDimension.cpp).
class KaDbRotatedDimensionImpl : public KaDbLinearDimensionImpl<KaDbRotatedDimension, KaDbRotatedDimensionImpl, 0>
{
};

#endif
