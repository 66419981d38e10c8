#ifndef KA_DB_ORDINATE_DIMENSION_OBJECT_CONTEXT_DATA_H
#define KA_DB_ORDINATE_DIMENSION_OBJECT_CONTEXT_DATA_H

#include "KaDbDimensionObjectContextData.h"

// The context data of an annotative ordinate dimension: its feature point and the end of its leader.
class KaDbOrdinateDimensionObjectContextData : public KaDbDimensionObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbOrdinateDimensionObjectContextData);

  KaDbOrdinateDimensionObjectContextData();
};

using KaDbOrdinateDimensionObjectContextDataPtr = KaSmartPtr<KaDbOrdinateDimensionObjectContextData>;

#endif
