#ifndef KA_DB_SPATIAL_INDEX_IMPL_H
#define KA_DB_SPATIAL_INDEX_IMPL_H

#include "KaArray.h"
#include "KaBitBinaryData.h"
#include "KaDbIndexImpl.h"

class KaDbSpatialIndex;

class KA_EXPORT KaDbSpatialIndexImpl : public KaDbIndexImpl
{
public:
  static KaDbSpatialIndexImpl* getImpl(const KaDbSpatialIndex* pIndex);

  KaDbObjectId m_indexed;
  KaBinaryData m_data;
  KaArray<KaDbObjectId> m_entryIds;
  // The rest of the object's DWG record, kept as read.
  KaBitBinaryData m_endBits;
  double m_values[6] = {};
};

#endif
