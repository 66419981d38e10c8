#ifndef KA_DB_RADIAL_DIMENSION_OBJECT_CONTEXT_DATA_H
#define KA_DB_RADIAL_DIMENSION_OBJECT_CONTEXT_DATA_H

#include "KaDbDimensionObjectContextData.h"

// The context data of an annotative radial dimension: its chord point.
class KaDbRadialDimensionObjectContextData : public KaDbDimensionObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbRadialDimensionObjectContextData);

  KaDbRadialDimensionObjectContextData();
};

using KaDbRadialDimensionObjectContextDataPtr = KaSmartPtr<KaDbRadialDimensionObjectContextData>;

#endif
