#ifndef KA_DB_RADIAL_DIMENSION_IMPL_H
#define KA_DB_RADIAL_DIMENSION_IMPL_H

#include "KaDbChordDimensionImpl.h"

class KaDbRadialDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbRadialDimension> says (KaDbRadialDimension.cpp).
class KaDbRadialDimensionImpl : public KaDbChordDimensionImpl<KaDbRadialDimension, KaDbRadialDimensionImpl, 4>
{
};

#endif
