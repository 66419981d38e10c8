#ifndef KA_DB_RADIAL_DIMENSION_LARGE_OBJECT_CONTEXT_DATA_H
#define KA_DB_RADIAL_DIMENSION_LARGE_OBJECT_CONTEXT_DATA_H

#include "KaDbDimensionObjectContextData.h"

// The context data of an annotative jogged radial dimension: its chord point, the centre it shows and its jog point.
class KaDbRadialDimensionLargeObjectContextData : public KaDbDimensionObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbRadialDimensionLargeObjectContextData);

  KaDbRadialDimensionLargeObjectContextData();
};

using KaDbRadialDimensionLargeObjectContextDataPtr = KaSmartPtr<KaDbRadialDimensionLargeObjectContextData>;

#endif
