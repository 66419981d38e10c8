#ifndef KA_DB_ANGULAR_DIMENSION_OBJECT_CONTEXT_DATA_H
#define KA_DB_ANGULAR_DIMENSION_OBJECT_CONTEXT_DATA_H

#include "KaDbDimensionObjectContextData.h"

// The context data of an annotative angular and arc-length dimension: the point its arc passes.
class KaDbAngularDimensionObjectContextData : public KaDbDimensionObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbAngularDimensionObjectContextData);

  KaDbAngularDimensionObjectContextData();
};

using KaDbAngularDimensionObjectContextDataPtr = KaSmartPtr<KaDbAngularDimensionObjectContextData>;

#endif
