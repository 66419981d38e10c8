#ifndef KA_DB_ALIGNED_DIMENSION_OBJECT_CONTEXT_DATA_H
#define KA_DB_ALIGNED_DIMENSION_OBJECT_CONTEXT_DATA_H

#include "KaDbDimensionObjectContextData.h"

// The context data of an annotative aligned and rotated dimension: the point its dimension line passes.
class KaDbAlignedDimensionObjectContextData : public KaDbDimensionObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbAlignedDimensionObjectContextData);

  KaDbAlignedDimensionObjectContextData();
};

using KaDbAlignedDimensionObjectContextDataPtr = KaSmartPtr<KaDbAlignedDimensionObjectContextData>;

#endif
