#ifndef KA_DB_DIAMETRIC_DIMENSION_IMPL_H
#define KA_DB_DIAMETRIC_DIMENSION_IMPL_H

#include "KaDbChordDimensionImpl.h"

class KaDbDiametricDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbDiametricDimension> says (KaDbDiametricDimension.cpp).
class KaDbDiametricDimensionImpl : public KaDbChordDimensionImpl<KaDbDiametricDimension, KaDbDiametricDimensionImpl, 3>
{
};

#endif
