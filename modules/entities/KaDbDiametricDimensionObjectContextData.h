#ifndef KA_DB_DIAMETRIC_DIMENSION_OBJECT_CONTEXT_DATA_H
#define KA_DB_DIAMETRIC_DIMENSION_OBJECT_CONTEXT_DATA_H

#include "KaDbDimensionObjectContextData.h"

// The context data of an annotative diametric dimension: its chord point and far chord point.
class KaDbDiametricDimensionObjectContextData : public KaDbDimensionObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbDiametricDimensionObjectContextData);

  KaDbDiametricDimensionObjectContextData();
};

using KaDbDiametricDimensionObjectContextDataPtr = KaSmartPtr<KaDbDiametricDimensionObjectContextData>;

#endif
